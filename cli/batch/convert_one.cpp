#include "convert_one.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fd_stream.h"
#include "pfshost/convert.h"
#include "pfshost/input.h"
#include "pfshost/text.h"
#include "protocol.h"
#include "report.h"

namespace pfsconv {

using pfshost::PrintableName;

namespace {

// The worker's memory limit as it stands (lower than ours when the batch
// was started under a lower one), for messages; "" when there is none.
std::string MemoryLimitText() {
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return "";
    const rlim_t mib = space.rlim_cur >> 20;
    return mib % 1024 == 0 ? std::to_string(mib / 1024) + " GiB" : std::to_string(mib) + " MiB";
}

// Inputs up to this size are read once, whole, and converted from the
// bytes that were hashed; larger ones are hashed in pieces and converted
// from the file, so that no document is held whole in memory.
constexpr std::uint64_t kWholeInput = std::uint64_t{1} << 20;

// Reads the input from its start into whole: at most expected bytes and
// one more, which tells that it grew (Unchanged then says it changed).
bool ReadWhole(int inFd, std::size_t expected, std::vector<std::uint8_t>& whole, std::string& error) {
    whole.resize(expected + 1);
    std::size_t got = 0;
    while (got < whole.size()) {
        const ssize_t n = read(inFd, whole.data() + got, whole.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read it: " + Errno(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    whole.resize(got);
    return true;
}

// Hashes the input open as inFd before it is converted, noting in before
// what fstat said of it; a small input is read into whole (inMemory then
// set).  Answers false with the answer's status and message set.
bool HashFirst(const std::string& path, int inFd, struct stat& before, WorkerAnswer& answer,
               std::vector<std::uint8_t>& whole, bool& inMemory) {
    std::string error;
    std::optional<std::string> digest;
    inMemory = false;
    if (fstat(inFd, &before) != 0 || lseek(inFd, 0, SEEK_SET) != 0) {
        error = "cannot read it: " + Errno(errno);
    } else if (static_cast<std::uint64_t>(before.st_size) <= kWholeInput) {
        if (ReadWhole(inFd, static_cast<std::size_t>(before.st_size), whole, error)) {
            inMemory = true;
            answer.size = whole.size();
            digest = Sha256Bytes(std::string_view(reinterpret_cast<const char*>(whole.data()), whole.size()));
            if (digest->empty()) {
                digest.reset();
                error = kNoDigestMessage;
            }
        }
    } else {
        digest = Sha256File(inFd, answer.size, error);
    }
    if (!digest) {
        answer.status = static_cast<int>(pfshost::Status::InputError);
        answer.message = "cannot read " + PrintableName(path) + ": " + error + "; check the file and the disk";
        return false;
    }
    answer.sha256 = *digest;
    return true;
}

// Whether the input is still what was hashed: size bytes, as before.
bool Unchanged(int inFd, const struct stat& before, std::uint64_t size) {
    struct stat after {};
    return fstat(inFd, &after) == 0 && after.st_size == before.st_size &&
           static_cast<std::uint64_t>(before.st_size) == size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// The digest of the output written to outFd, read back; a write that
// failed (buffer's error) or a read that fails is an output error.
void DigestOutput(const std::string& path, int outFd, FdBuffer& buffer, WorkerAnswer& answer) {
    std::uint64_t written = 0;
    std::string error;
    std::optional<std::string> outputDigest;
    if (std::string asWritten = buffer.WrittenDigest(written); !asWritten.empty()) {
        outputDigest = std::move(asWritten);   // written straight through: no need to read it back
    } else if (buffer.Error() == 0 && lseek(outFd, 0, SEEK_SET) == 0) {
        outputDigest = Sha256File(outFd, written, error);
    }
    if (!outputDigest) {
        answer.status = static_cast<int>(pfshost::Status::OutputError);
        answer.message = "cannot write the output of " + PrintableName(path) + ": " +
                         Errno(buffer.Error() != 0 ? buffer.Error() : errno) +
                         "; free some space in the output directory";
    } else {
        answer.outputSha256 = *outputDigest;
    }
}

// The input to convert: the bytes hashed, when they were read whole, else
// the file, which checks at the end that nothing changed.
std::unique_ptr<pfshost::Input> OpenHashed(const std::string& path, int inFd, std::uint64_t size,
                                           const std::vector<std::uint8_t>* whole) {
    if (whole != nullptr) return std::make_unique<pfshost::BytesInput>(*whole);
    const int own = dup(inFd);
    if (own < 0) throw std::runtime_error("no descriptor is left for the input: " + Errno(errno));
    return std::make_unique<pfshost::DescriptorInput>(own, size, path);
}

// Converts the hashed input (answer's size and digest) into outFd.
void ConvertHashed(const std::string& path, int inFd, int outFd, const pfshost::ConvertOptions& options,
                   const std::vector<std::uint8_t>* whole, WorkerAnswer& answer) {
    const std::unique_ptr<pfshost::Input> in = OpenHashed(path, inFd, answer.size, whole);
    // Without a name of its own the output records the input's base name.
    pfshost::ConvertOptions named = options;
    named.sourceSha256 = answer.sha256;   // hashed once

    FdBuffer buffer(outFd);
    std::ostream out(&buffer);
    const pfshost::ConvertResult result = pfshost::ConvertInput(*in, path, out, named);
    out.flush();
    answer.status = static_cast<int>(result.status);
    answer.message = result.message;
    answer.warnings = result.warnings;
    if (result.kind) {
        answer.kind = result.kind->kindName;
        answer.typeId = result.kind->typeId;
    }
    if (result.Ok()) {
        answer.lost = result.lost;
        DigestOutput(path, outFd, buffer, answer);
    }
}

// The answer for a document that needed more memory than the worker may use.
WorkerAnswer MemoryLimitAnswer(const std::string& path, std::uint64_t size, const std::string& sha256) {
    WorkerAnswer answer;
    answer.size = size;
    answer.sha256 = sha256;
    answer.status = kStatusMemoryLimit;
    const std::string limit = MemoryLimitText();
    answer.message = "converting " + PrintableName(path) + " needed more memory than a batch worker may use" +
                     (limit.empty() ? "" : " (" + limit + ")") +
                     "; the document may be damaged, or convert it on its own (pfsconv FILE -o OUTPUT)";
    return answer;
}

}  // namespace

WorkerAnswer ConvertOne(const std::string& path, int inFd, int outFd, const pfshost::ConvertOptions& options,
                        AnswerReserve& reserve, bool& exhausted, const HashedNote& hashed) {
    WorkerAnswer answer;
    struct stat before {};
    static std::vector<std::uint8_t> whole;   // kept from one document to the next
    bool inMemory = false;
    if (!HashFirst(path, inFd, before, answer, whole, inMemory)) return answer;
    hashed(answer.size, answer.sha256);
    const std::uint64_t size = answer.size;
    const std::string sha256 = answer.sha256;
    try {
        if (!Unchanged(inFd, before, size)) {
            answer.status = static_cast<int>(pfshost::Status::InputError);
            answer.message = PrintableName(path) + " changed while it was read; convert it again once nothing "
                             "writes to it";
            return answer;
        }
        ConvertHashed(path, inFd, outFd, options, inMemory ? &whole : nullptr, answer);
    } catch (const std::bad_alloc&) {
        exhausted = true;
        reserve.Release();
        return MemoryLimitAnswer(path, size, sha256);
    } catch (const std::exception& e) {
        answer.status = static_cast<int>(pfshost::Status::InputError);
        answer.message = "cannot convert " + PrintableName(path) + ": " + e.what();
    }
    return answer;
}

WorkerAnswer DigestOne(const std::string& path, int inFd) {
    WorkerAnswer answer;
    std::string error;
    if (auto digest = Sha256File(inFd, answer.size, error)) {
        answer.sha256 = *digest;
    } else {
        answer.status = static_cast<int>(pfshost::Status::InputError);
        answer.message = "cannot read " + PrintableName(path) + ": " + error + "; check the file and the disk";
    }
    return answer;
}

// Hashing an input is no conversion and has no time limit: the CPU limit
// goes up to the hard one.  The limit is set only when it changes (the worker's time is counted in
// whole seconds, so small documents one after another mostly keep it).
void LimitCpuForNextJob(double timeoutSeconds, bool converting) {
    if (timeoutSeconds <= 0) return;
    static rlimit limit{};   // as this worker last found or set it
    static bool known = false;
    if (!known && getrlimit(RLIMIT_CPU, &limit) != 0) return;
    known = true;
    rlimit next = limit;
    if (!converting) {
        next.rlim_cur = limit.rlim_max;
    } else {
        rusage used{};
        if (getrusage(RUSAGE_SELF, &used) != 0) return;
        const auto spent =
            static_cast<rlim_t>(used.ru_utime.tv_sec) + static_cast<rlim_t>(used.ru_stime.tv_sec) + 1;
        const rlim_t wanted = spent + static_cast<rlim_t>(std::ceil(timeoutSeconds)) + 1;
        next.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    }
    if (next.rlim_cur != limit.rlim_cur && setrlimit(RLIMIT_CPU, &next) == 0) limit = next;
}

}  // namespace pfsconv
