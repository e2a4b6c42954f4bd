// Batch conversion: every document under a tree (-r DIR) or named in a list
// (--files-from FILE|-, or several INPUTs), mirrored under --output-dir.
// The batch keeps a pool of -j worker processes, started once (and again
// only to replace one that died or was stopped); it opens each input and
// its temporary output itself and hands both, open, to an idle worker,
// which reads, hashes, converts and writes, and answers. The batch keeps to
// what must be decided in order: names, directories, --force, renames.
//
// Safety of the output tree: every output lies under the output directory
// whatever the input names hold. Directories are entered one component at a
// time relative to the output directory and never through a symbolic link;
// "." and ".." never reach a name; outputs are written to a temporary file
// in their final directory and renamed into place only when complete, and
// never replace an existing file unless --force is given (nor, even then,
// their own input).
//
// Robustness: each document has a wall-clock limit (--timeout) and a CPU
// limit, each worker an address-space limit; a document that hangs, crashes
// or exhausts memory costs its own report entry and nothing else: its
// worker is stopped or gone, and a new one takes the documents after it. SIGINT or SIGTERM stops the
// batch: running workers are stopped, their temporary files removed, and
// the report lists what was done.
#include "batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/hostfile.h"
#include "host/printable.h"
#include "report.h"

namespace pfsconv {

namespace {

using Clock = std::chrono::steady_clock;
// Names in messages and on standard error are shown in their printable form;
// the report's path and output fields keep them exactly.
using pfshost::PrintableName;

// Room a worker may use: far more than any of these documents needs.
constexpr rlim_t kWorkerAddressSpace = rlim_t{2} << 30;   // 2 GiB
constexpr int kMaxDepth = 200;                            // directory nesting followed by -r
constexpr std::size_t kIdentifyBytes = 652;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::string Errno(int error) { return std::strerror(error); }

// One input of the batch, in the order found.
struct Item {
    std::string path;                   // as opened (relative to the current directory)
    std::vector<std::string> mirror;    // components of its place under the output directory
    std::optional<ReportRecord> done;   // set when the item needs no worker
};

class FdGuard {
public:
    explicit FdGuard(int fd = -1) : fd_(fd) {}
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    FdGuard(FdGuard&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FdGuard& operator=(FdGuard&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    ~FdGuard() { Reset(); }
    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

ReportRecord Skipped(const std::string& path, Outcome outcome, std::string message) {
    ReportRecord r;
    r.path = path;
    r.outcome = outcome;
    r.message = std::move(message);
    return r;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// ---------------------------------------------------------------------------
// Finding the inputs.

struct Walker {
    dev_t outDev = 0;
    ino_t outIno = 0;
    bool haveOut = false;
    std::vector<Item>* items = nullptr;

    void Walk(int dirFd, const std::string& path, std::vector<std::string>& mirror, int depth) {
        const int listFd = dup(dirFd);
        DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (dir == nullptr) {
            if (listFd >= 0) close(listFd);
            items->push_back({path, mirror, Skipped(path, Outcome::InputError,
                "cannot list the directory " + PrintableName(path) + ": " + Errno(errno) + "; check its permissions")});
            return;
        }
        std::vector<std::pair<std::string, unsigned char>> names;   // with the type the listing gives
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name, entry->d_type);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());

        for (const auto& [name, type] : names) {
            const std::string child = JoinPath(path, name);
            struct stat st {};
            if (type == DT_REG || type == DT_LNK) {
                // Known from the listing; what a file holds is examined when it is opened.
                st.st_mode = type == DT_REG ? S_IFREG : S_IFLNK;
            } else if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                    "cannot examine " + PrintableName(child) + ": " + Errno(errno) + "; check its permissions")});
                continue;
            }
            mirror.push_back(name);
            if (S_ISDIR(st.st_mode)) {
                if (haveOut && st.st_dev == outDev && st.st_ino == outIno) {
                    // The output directory lies inside the tree: its files are ours.
                } else if (depth >= kMaxDepth) {
                    items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                        "the directory " + PrintableName(child) + " lies more than " + std::to_string(kMaxDepth) +
                        " levels deep and was not entered; convert it with its own -r")});
                } else {
                    FdGuard sub(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                    if (sub.Get() < 0) {
                        items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                            "cannot enter the directory " + PrintableName(child) + ": " + Errno(errno) +
                            "; check its permissions")});
                    } else {
                        Walk(sub.Get(), child, mirror, depth + 1);
                    }
                }
            } else if (S_ISREG(st.st_mode)) {
                items->push_back({child, mirror, std::nullopt});
            } else {
                const char* what = S_ISLNK(st.st_mode) ? "a symbolic link, which is not followed"
                                                       : "not a regular file";
                items->push_back({child, mirror, Skipped(child, Outcome::NotAFile,
                    PrintableName(child) + " is " + what + "; name its target to convert it")});
            }
            mirror.pop_back();
        }
    }
};

// The place of a listed path under the output directory: its components
// without ".", "" or the root, ".." taking back the component before it
// (and dropped where there is none), so that no name climbs out.
std::vector<std::string> MirrorOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

bool ReadList(const std::string& listPath, std::vector<std::string>& paths, std::string& error) {
    std::istream* in = &std::cin;
    std::ifstream file;
    if (listPath != "-") {
        file.open(listPath, std::ios::binary);
        if (!file) {
            error = "cannot read the list of files " + PrintableName(listPath) + ": " + Errno(errno) +
                    "; check the name given to --files-from";
            return false;
        }
        in = &file;
    }
    std::string line;
    while (std::getline(*in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) paths.push_back(line);
    }
    if (in->bad()) {
        error = "cannot read the list of files " +
                (listPath == "-" ? std::string("from standard input") : PrintableName(listPath)) +
                "; check the name given to --files-from";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The output tree.

// Opens (making where missing) the directory of an output, one component
// at a time below the output directory, never through a symbolic link.
FdGuard OpenOutputDirectory(int rootFd, const std::vector<std::string>& dirs, const std::string& outRoot,
                            std::string& error) {
    FdGuard current(dup(rootFd));
    if (current.Get() < 0) {
        error = "cannot use the output directory " + outRoot + ": " + Errno(errno);
        return FdGuard();
    }
    std::string shown = outRoot;
    for (const std::string& name : dirs) {
        shown = JoinPath(shown, name);
        int fd = openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (mkdirat(current.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                error = "cannot make the directory " + PrintableName(shown) + ": " + Errno(errno) +
                        "; check that the output directory is writable";
                return FdGuard();
            }
            fd = openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            const int e = errno;
            if (e == ELOOP || e == ENOTDIR) {
                error = "the output path " + PrintableName(shown) +
                        " is a symbolic link or not a directory, and outputs are never written through one; "
                        "remove it or choose another --output-dir";
            } else {
                error = "cannot enter the output directory " + PrintableName(shown) + ": " + Errno(e) +
                        "; check its permissions";
            }
            return FdGuard();
        }
        current = FdGuard(fd);
    }
    return current;
}

// The output's file name: the input's name with its extension replaced.
std::string OutputName(const std::string& inputName, pfshost::Format format) {
    const std::size_t dot = inputName.rfind('.');
    const std::string stem = dot != std::string::npos && dot > 0 ? inputName.substr(0, dot) : inputName;
    return stem + std::string(pfshost::FormatExtension(format));
}

// ---------------------------------------------------------------------------
// The worker's answer: on its socket after a tag byte, or, when it is
// longer than fits there, in an anonymous file that the worker and the
// batch share for the worker's life, with only the tag on the socket.

constexpr char kAnswerHere = 'a';
constexpr char kAnswerInFile = 'f';
constexpr std::size_t kMaxInlineAnswer = std::size_t{32} << 10;

void PutString(std::string& out, const std::string& s) {
    out += std::to_string(s.size());
    out += ':';
    out += s;
}

bool GetString(const std::string& in, std::size_t& at, std::string& s) {
    const std::size_t colon = in.find(':', at);
    if (colon == std::string::npos || colon == at || colon - at > 12) return false;
    std::size_t length = 0;
    for (std::size_t i = at; i < colon; ++i) {
        if (in[i] < '0' || in[i] > '9') return false;
        length = length * 10 + static_cast<std::size_t>(in[i] - '0');
    }
    if (length > in.size() - colon - 1) return false;
    s = in.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

struct WorkerAnswer {
    int status = 0;
    std::string message;
    std::vector<std::string> warnings;
    std::string kind;
    int typeId = 0;
    std::vector<std::string> lost;
    std::uint64_t size = 0;       // bytes of the input read
    std::string sha256;           // of the input; "" when it could not be read
    std::string outputSha256;     // of the output written; "" when none
    bool last = false;            // the worker ends after this answer
};

std::string Encode(const WorkerAnswer& a) {
    std::string out;
    PutString(out, std::to_string(a.status));
    PutString(out, a.message);
    PutString(out, std::to_string(a.warnings.size()));
    for (const std::string& w : a.warnings) PutString(out, w);
    PutString(out, a.kind);
    PutString(out, std::to_string(a.typeId));
    PutString(out, std::to_string(a.lost.size()));
    for (const std::string& l : a.lost) PutString(out, l);
    PutString(out, std::to_string(a.size));
    PutString(out, a.sha256);
    PutString(out, a.outputSha256);
    PutString(out, a.last ? "1" : "0");
    return out;
}

bool GetNumber(const std::string& in, std::size_t& at, std::uint64_t& value, std::uint64_t high) {
    std::string s;
    if (!GetString(in, at, s) || s.empty() || s.size() > 19) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > high) return false;
    value = v;
    return true;
}

bool GetNumber(const std::string& in, std::size_t& at, int& value, int high) {
    std::uint64_t v = 0;
    if (!GetNumber(in, at, v, static_cast<std::uint64_t>(high))) return false;
    value = static_cast<int>(v);
    return true;
}

bool Decode(const std::string& in, WorkerAnswer& a) {
    std::size_t at = 0;
    int count = 0;
    if (!GetNumber(in, at, a.status, 100) || !GetString(in, at, a.message) || !GetNumber(in, at, count, 100000)) {
        return false;
    }
    a.warnings.resize(static_cast<std::size_t>(count));
    for (std::string& w : a.warnings) {
        if (!GetString(in, at, w)) return false;
    }
    if (!GetString(in, at, a.kind) || !GetNumber(in, at, a.typeId, 65535) || !GetNumber(in, at, count, 1000)) {
        return false;
    }
    a.lost.resize(static_cast<std::size_t>(count));
    for (std::string& l : a.lost) {
        if (!GetString(in, at, l)) return false;
    }
    int last = 0;
    if (!GetNumber(in, at, a.size, pfshost::kMaxInputSize) || !GetString(in, at, a.sha256) ||
        !GetString(in, at, a.outputSha256) || !GetNumber(in, at, last, 1)) {
        return false;
    }
    a.last = last == 1;
    return at == in.size();
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Replaces the whole of a file with data, leaving its offset alone (the
// batch reads the same open file).
bool ReplaceWhole(int fd, const std::string& data) {
    if (ftruncate(fd, 0) != 0) return false;
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Reads the whole of an open file from its start.
bool ReadFromStart(int fd, std::string& data) {
    data.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(data.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

// ---------------------------------------------------------------------------
// The worker: a process of the pool that converts one document after
// another, each handed to it over its socket as the open input (the file the
// batch examined, not whatever the name leads to by now) and the open
// temporary output.

// The job message: the input's index in the batch (8 bytes) and its path;
// the input and output descriptors ride along.
constexpr std::size_t kIndexBytes = 8;
constexpr std::size_t kMaxJobMessage = kIndexBytes + (std::size_t{1} << 16);

bool SendJob(int socketFd, std::size_t index, const std::string& path, int inFd, int outFd) {
    std::string message(kIndexBytes, '\0');
    std::uint64_t n = index;
    std::memcpy(message.data(), &n, kIndexBytes);
    message += path;
    if (message.size() > kMaxJobMessage) {
        errno = ENAMETOOLONG;
        return false;
    }
    iovec part{message.data(), message.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {inFd, outFd};
    std::memcpy(CMSG_DATA(rights), fds, sizeof fds);
    ssize_t sent = 0;
    do {
        sent = sendmsg(socketFd, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

// Answers false at the end of the batch (the socket closed) or on a
// message that is not a job.
bool ReceiveJob(int socketFd, std::string& path, FdGuard& in, FdGuard& out) {
    std::vector<char> buffer(kMaxJobMessage);
    iovec part{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        got = recvmsg(socketFd, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    int fds[2] = {-1, -1};
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof fds)) {
            std::memcpy(fds, CMSG_DATA(c), sizeof fds);
        }
    }
    in = FdGuard(fds[0]);
    out = FdGuard(fds[1]);
    if ((header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || static_cast<std::size_t>(got) < kIndexBytes ||
        in.Get() < 0 || out.Get() < 0) {
        return false;
    }
    path.assign(buffer.data() + kIndexBytes, static_cast<std::size_t>(got) - kIndexBytes);
    return true;
}

// Converts the document open as inFd into outFd. Sets exhausted when the
// worker ran out of memory, after which it is not trusted with another.
WorkerAnswer ConvertOne(const std::string& path, int inFd, int outFd, const pfshost::ConvertOptions& options,
                        bool& exhausted) {
    WorkerAnswer answer;
    try {
        std::string bytes;
        if (!ReadFromStart(inFd, bytes)) {
            answer.status = static_cast<int>(pfshost::Status::InputError);
            answer.message = "cannot read " + PrintableName(path) + ": cannot read it: " + Errno(errno) +
                             "; check the file and the disk";
            return answer;
        }
        answer.size = bytes.size();
        answer.sha256 = Sha256Bytes(bytes);
        const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                 bytes.size());
        const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        pfshost::ConvertOptions named = options;
        if (named.displayName.empty()) named.displayName = name;

        pfshost::Document document;
        const pfshost::ConvertResult read = pfshost::ReadDocument(view, path, named, document);
        if (read.Ok()) answer.lost = LostFeatures(document, options.format, options);

        std::ostringstream out;
        const pfshost::ConvertResult result = pfshost::ConvertBytes(view, path, out, named);
        answer.status = static_cast<int>(result.status);
        answer.message = result.message;
        answer.warnings = result.warnings;
        if (result.kind) {
            answer.kind = result.kind->kindName;
            answer.typeId = result.kind->typeId;
        }
        if (result.Ok()) {
            const std::string written = std::move(out).str();
            if (!WriteAll(outFd, written)) {
                answer.status = static_cast<int>(pfshost::Status::OutputError);
                answer.message = "cannot write the output of " + PrintableName(path) + ": " + Errno(errno) +
                                 "; free some space in the output directory";
            } else {
                answer.outputSha256 = Sha256Bytes(written);
            }
        }
    } catch (const std::bad_alloc&) {
        exhausted = true;
        answer = WorkerAnswer{};
        answer.status = static_cast<int>(pfshost::Status::InputError);
        answer.message = "converting " + PrintableName(path) + " needed more memory than a worker may use; "
                         "the document is probably damaged";
    } catch (const std::exception& e) {
        answer.status = static_cast<int>(pfshost::Status::InputError);
        answer.message = "cannot convert " + PrintableName(path) + ": " + e.what();
    }
    if (exhausted) {
        // The report still names the input exactly, read in small pieces.
        std::string error;
        if (lseek(inFd, 0, SEEK_SET) == 0) {
            if (auto digest = Sha256File(inFd, answer.size, error)) answer.sha256 = *digest;
        }
    }
    return answer;
}

// Raises the worker's CPU limit to what it has used so far plus the time
// one document may take, so that the limit holds for each document alone.
void LimitCpuForNextDocument(double timeoutSeconds) {
    if (timeoutSeconds <= 0) return;
    rusage used{};
    rlimit limit{};
    if (getrusage(RUSAGE_SELF, &used) != 0 || getrlimit(RLIMIT_CPU, &limit) != 0) return;
    const auto spent = static_cast<rlim_t>(used.ru_utime.tv_sec) + static_cast<rlim_t>(used.ru_stime.tv_sec) + 1;
    const rlim_t wanted = spent + static_cast<rlim_t>(std::ceil(timeoutSeconds)) + 1;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_CPU, &limit);
}

// Sends the answer to a job on the socket, or into answerFd when it is long.
bool SendAnswer(int socketFd, int answerFd, const WorkerAnswer& answer) {
    const std::string encoded = Encode(answer);
    std::string message(1, kAnswerInFile);
    if (encoded.size() <= kMaxInlineAnswer) {
        message[0] = kAnswerHere;
        message += encoded;
    } else if (!ReplaceWhole(answerFd, encoded)) {
        return false;
    }
    ssize_t sent = 0;
    do {
        sent = send(socketFd, message.data(), message.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

// The worker's life: one job after another until the batch closes the
// socket. Never returns.
[[noreturn]] void RunWorker(int socketFd, int answerFd, const pfshost::ConvertOptions& options,
                            double timeoutSeconds) {
    for (;;) {
        std::string path;
        FdGuard in, out;
        if (!ReceiveJob(socketFd, path, in, out)) _exit(0);
        LimitCpuForNextDocument(timeoutSeconds);
        bool exhausted = false;
        WorkerAnswer answer = ConvertOne(path, in.Get(), out.Get(), options, exhausted);
        in.Reset();
        out.Reset();
        answer.last = exhausted;   // a fresh worker takes the next document
        if (!SendAnswer(socketFd, answerFd, answer)) _exit(70);
        if (answer.last) _exit(0);
    }
}

// ---------------------------------------------------------------------------
// The batch.

// A document handed (or about to be handed) to a worker.
struct Running {
    std::size_t index = 0;
    FdGuard inFd;       // the input, for its digest where the worker gives none
    FdGuard outFd;      // until handed over
    FdGuard dirFd;
    std::string tempName;
    std::string finalName;
    std::string outputShown;
    dev_t inputDev = 0;
    ino_t inputIno = 0;
    Clock::time_point started;
    bool timedOut = false;
    ReportRecord record;
};

// A worker process of the pool, and the document it converts now, if any.
struct Worker {
    pid_t pid = -1;
    FdGuard socket;     // the batch's end
    FdGuard answer;     // the anonymous file its answers arrive in
    std::optional<Running> job;
};

class Batch {
public:
    Batch(const CliOptions& options, pfshost::Format format, std::vector<Item> items, int outFd)
        : options_(options), format_(format), convert_(options.Convert(format)), items_(std::move(items)),
          outFd_(outFd), records_(items_.size()) {
        jobs_ = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        progress_ = !options.quiet && isatty(STDERR_FILENO) == 1;
        workers_.reserve(static_cast<std::size_t>(jobs_));
    }

    // Answers the exit status.
    int Run() {
        sigemptyset(&stopping_);
        sigaddset(&stopping_, SIGINT);
        sigaddset(&stopping_, SIGTERM);
        sigprocmask(SIG_BLOCK, &stopping_, &oldMask_);
        signals_ = FdGuard(signalfd(-1, &stopping_, SFD_NONBLOCK | SFD_CLOEXEC));
        start_ = Clock::now();

        std::size_t next = 0;
        while (!interrupted_ && (next < items_.size() || Busy() > 0)) {
            while (!interrupted_ && next < items_.size() && CanTakeJob()) {
                std::optional<Running> job = Prepare(next++);
                if (job) Dispatch(std::move(*job));
                ReadSignals();
            }
            if (Busy() > 0) Gather(50);
            StopLateWorkers();
            Progress(false);
        }
        if (interrupted_) StopAll();
        EndWorkers();
        Progress(true);
        signals_.Reset();
        sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
        return Finish(next);
    }

private:
    std::size_t Busy() const {
        return static_cast<std::size_t>(
            std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return w.job.has_value(); }));
    }

    bool CanTakeJob() const { return Busy() < static_cast<std::size_t>(jobs_); }

    // SIGINT and SIGTERM stop the batch.
    void ReadSignals() {
        if (signals_.Get() < 0) {
            // No descriptor for them: they are still blocked and found here.
            const timespec now{0, 0};
            while (sigtimedwait(&stopping_, nullptr, &now) > 0) interrupted_ = true;
            return;
        }
        signalfd_siginfo info;
        while (read(signals_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            if (info.ssi_signo == SIGINT || info.ssi_signo == SIGTERM) interrupted_ = true;
        }
    }

    void Record(std::size_t index, ReportRecord record) {
        record.format = std::string(pfshost::FormatName(format_));
        switch (record.outcome) {
            case Outcome::Converted: ++converted_; break;
            case Outcome::NotADocument:
            case Outcome::NotAFile: ++skipped_; break;
            case Outcome::Exists: ++existing_; break;
            case Outcome::Interrupted: break;
            default: ++failed_; break;
        }
        if (!record.warnings.empty()) ++warned_;
        if (!options_.quiet) {
            if (!record.warnings.empty()) {
                ClearProgress();
                for (const std::string& w : record.warnings) std::cerr << "pfsconv: warning: " << w << "\n";
            }
        }
        const bool failure = record.outcome != Outcome::Converted && record.outcome != Outcome::NotADocument &&
                             record.outcome != Outcome::NotAFile && record.outcome != Outcome::Interrupted;
        if (failure && (!options_.quiet || record.outcome != Outcome::Exists)) {
            ClearProgress();
            std::cerr << "pfsconv: " << record.message << "\n";
        }
        records_[index] = std::move(record);
        ++finished_;
    }

    // Records an input that no worker converts, with the size and digest of
    // what it holds; an input that cannot be read is an input error.
    void Settle(std::size_t index, ReportRecord r, int inFd) {
        std::string error;
        const std::optional<std::string> digest = Sha256File(inFd, r.size, error);
        if (!digest) {
            r = Skipped(r.path, Outcome::InputError,
                        "cannot read " + PrintableName(r.path) + ": " + error + "; check the file and the disk");
        } else {
            r.sha256 = *digest;
        }
        Record(index, std::move(r));
    }

    // Everything the batch does before a worker: open and identify the
    // input, find its output's place and make its temporary output. Items
    // that need no worker are recorded at once.
    std::optional<Running> Prepare(std::size_t index) {
        Item& item = items_[index];
        if (item.done) {
            Record(index, std::move(*item.done));
            return std::nullopt;
        }
        ReportRecord r;
        r.path = item.path;

        FdGuard in(open(item.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (in.Get() < 0) {
            const int e = errno;
            r.outcome = e == ELOOP ? Outcome::NotAFile : Outcome::InputError;
            r.message = e == ELOOP ? PrintableName(item.path) +
                                         " is a symbolic link, which is not followed; name its target"
                                   : "cannot open " + PrintableName(item.path) + ": " + Errno(e) +
                                         "; check the name and its permissions";
            Record(index, std::move(r));
            return std::nullopt;
        }
        struct stat st;
        if (fstat(in.Get(), &st) != 0) {
            r.outcome = Outcome::InputError;
            r.message = "cannot examine " + PrintableName(item.path) + ": " + Errno(errno) +
                        "; check the file and the disk";
            Record(index, std::move(r));
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) {
            r.outcome = Outcome::NotAFile;
            r.message = PrintableName(item.path) + (S_ISDIR(st.st_mode) ? " is a directory; use -r to convert a tree"
                                                         : " is not a regular file; it was skipped");
            Record(index, std::move(r));
            return std::nullopt;
        }
        // Positions in the module are 32-bit; such a file is neither hashed
        // nor handed to a worker, which could not hold it.
        if (static_cast<std::uint64_t>(st.st_size) > pfshost::kMaxInputSize) {
            r.outcome = Outcome::InputError;
            r.size = static_cast<std::uint64_t>(st.st_size);
            r.message = PrintableName(item.path) +
                        " is larger than 4 GiB; documents of these kinds are far smaller, so it is not one of them";
            Record(index, std::move(r));
            return std::nullopt;
        }
        std::uint8_t head[kIdentifyBytes];
        ssize_t got = 0;
        do {
            got = pread(in.Get(), head, sizeof head, 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            r.outcome = Outcome::InputError;
            r.message = "cannot read " + PrintableName(item.path) + ": " + Errno(errno) +
                        "; check the file and the disk";
            Record(index, std::move(r));
            return std::nullopt;
        }
        const auto kind = pfshost::IdentifyBytes(std::span<const std::uint8_t>(head, static_cast<std::size_t>(got)));
        if (!kind) {
            r.outcome = Outcome::NotADocument;
            r.message = PrintableName(item.path) + " is not a PFS:Write, Professional Write, IBM Writing Assistant or "
                        "First Choice document; it was skipped";
            Settle(index, std::move(r), in.Get());
            return std::nullopt;
        }
        r.kind = kind->kindName;
        r.typeId = kind->typeId;

        // The output's place.
        std::vector<std::string> dirs = item.mirror;
        if (dirs.empty()) {
            r.outcome = Outcome::OutputError;
            r.message = "the name " + PrintableName(item.path) +
                        " leaves no file name for its output; name the file itself";
            Settle(index, std::move(r), in.Get());
            return std::nullopt;
        }
        const std::string inputName = dirs.back();
        dirs.pop_back();
        std::string relDir;
        for (const std::string& d : dirs) relDir = JoinPath(relDir, d);
        std::string name = OutputName(inputName, format_);
        if (claimed_.count(JoinPath(relDir, name)) != 0) {
            // Two inputs that differ only in their extension keep both.
            name = inputName + std::string(pfshost::FormatExtension(format_));
        }
        const std::string rel = JoinPath(relDir, name);
        const std::string shown = JoinPath(options_.outputDir, rel);
        if (!claimed_.insert(rel).second) {
            r.outcome = Outcome::OutputError;
            r.message = "the output " + PrintableName(shown) + " of " + PrintableName(item.path) +
                        " is also the output of an earlier input; rename one of them";
            Settle(index, std::move(r), in.Get());
            return std::nullopt;
        }
        std::string error;
        FdGuard dir = OpenOutputDirectory(outFd_, dirs, options_.outputDir, error);
        if (dir.Get() < 0) {
            r.outcome = Outcome::OutputError;
            r.message = error + " (for " + PrintableName(item.path) + ")";
            Settle(index, std::move(r), in.Get());
            return std::nullopt;
        }
        struct stat existing;
        if (fstatat(dir.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
                r.outcome = Outcome::OutputError;
                r.message = "the output " + PrintableName(shown) +
                            " would replace its own input; choose another --output-dir";
                Settle(index, std::move(r), in.Get());
                return std::nullopt;
            }
            if (!options_.force) {
                r.outcome = Outcome::Exists;
                r.output = shown;
                r.message = PrintableName(shown) + " exists and was left as it is; give --force to overwrite it";
                Settle(index, std::move(r), in.Get());
                return std::nullopt;
            }
            if (S_ISDIR(existing.st_mode)) {
                r.outcome = Outcome::OutputError;
                r.message = "the output " + PrintableName(shown) +
                            " is a directory; remove it or choose another --output-dir";
                Settle(index, std::move(r), in.Get());
                return std::nullopt;
            }
        }

        Running job;
        job.index = index;
        job.finalName = name;
        job.outputShown = shown;
        job.inputDev = st.st_dev;
        job.inputIno = st.st_ino;
        job.tempName = ".pfsconv-" + std::to_string(getpid()) + "-" + std::to_string(index) + ".tmp";
        job.outFd = FdGuard(openat(dir.Get(), job.tempName.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (job.outFd.Get() < 0) {
            r.outcome = Outcome::OutputError;
            r.message = "cannot create a file in the directory of " + PrintableName(shown) + ": " + Errno(errno) +
                        "; check that the output directory is writable";
            Settle(index, std::move(r), in.Get());
            return std::nullopt;
        }
        job.inFd = std::move(in);
        job.dirFd = std::move(dir);
        job.record = std::move(r);
        return job;
    }

    // Hands the job to an idle worker, starting one where the pool has room.
    void Dispatch(Running job) {
        int error = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            Worker* worker = IdleWorker(job, error);
            if (worker == nullptr) {
                Abandon(job, "cannot start a worker for " + PrintableName(job.record.path) + ": " + Errno(error) +
                                 "; lower -j or free some memory");
                return;
            }
            if (SendJob(worker->socket.Get(), job.index, job.record.path, job.inFd.Get(), job.outFd.Get())) {
                job.outFd.Reset();
                job.started = Clock::now();
                worker->job = std::move(job);
                return;
            }
            // The worker died while idle: start another.
            error = errno;
            Retire(static_cast<std::size_t>(worker - workers_.data()));
        }
        Abandon(job, "cannot start a worker for " + PrintableName(job.record.path) + ": " + Errno(error));
    }

    // A job no worker took: its temporary output goes, its input is hashed.
    void Abandon(Running& job, std::string message) {
        job.outFd.Reset();
        unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
        ReportRecord r = std::move(job.record);
        r.outcome = Outcome::OutputError;
        r.message = std::move(message);
        Settle(job.index, std::move(r), job.inFd.Get());
    }

    Worker* IdleWorker(const Running& pending, int& error) {
        for (Worker& w : workers_) {
            if (!w.job) return &w;
        }
        if (workers_.size() >= static_cast<std::size_t>(jobs_)) {
            error = EAGAIN;
            return nullptr;
        }
        return StartWorker(pending, error);
    }

    Worker* StartWorker(const Running& pending, int& error) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            error = errno;
            return nullptr;
        }
        FdGuard mine(pair[0]), theirs(pair[1]);
        FdGuard answer(memfd_create("pfsconv-answer", MFD_CLOEXEC));
        if (answer.Get() < 0) {
            error = errno;
            return nullptr;
        }
        std::cout.flush();
        std::cerr.flush();
        const pid_t pid = fork();
        if (pid == 0) {
            // Nothing of the batch's other workers or jobs stays open here,
            // so that each socket ends when its own worker does.
            close(mine.Release());
            for (Worker& w : workers_) {
                close(w.socket.Release());
                close(w.answer.Release());
                if (w.job) {
                    close(w.job->dirFd.Release());
                    close(w.job->inFd.Release());
                }
            }
            for (int fd : {pending.inFd.Get(), pending.outFd.Get(), pending.dirFd.Get(), signals_.Get()}) {
                if (fd >= 0) close(fd);
            }
            sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
            signal(SIGINT, SIG_IGN);   // the batch decides when a worker stops
            signal(SIGTERM, SIG_DFL);
            signal(SIGPIPE, SIG_DFL);
            signal(SIGXCPU, SIG_DFL);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (!kAddressSanitizer) {
                const rlimit space{kWorkerAddressSpace, kWorkerAddressSpace};
                setrlimit(RLIMIT_AS, &space);
            }
            RunWorker(theirs.Get(), answer.Get(), convert_, options_.timeoutSeconds);
        }
        if (pid < 0) {
            error = errno;
            return nullptr;
        }
        Worker w;
        w.pid = pid;
        w.socket = std::move(mine);
        w.answer = std::move(answer);
        workers_.push_back(std::move(w));
        return &workers_.back();
    }

    // Waits for its end and removes a worker that has ended or is stopped
    // now; answers its wait status.
    int Retire(std::size_t at) {
        Worker& w = workers_[at];
        w.socket.Reset();
        int status = 0;
        while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
        return status;
    }

    // Waits up to ms for answers, ended workers and signals.
    void Gather(int ms) {
        std::vector<pollfd>& fds = polled_;
        fds.clear();
        fds.push_back({signals_.Get(), POLLIN, 0});
        for (const Worker& w : workers_) fds.push_back({w.socket.Get(), POLLIN, 0});
        const int ready = poll(fds.data(), fds.size(), ms);
        if (signals_.Get() < 0 || (ready > 0 && fds[0].revents != 0)) ReadSignals();
        if (ready <= 0) return;
        for (std::size_t i = workers_.size(); i-- > 0;) {
            const short events = fds[i + 1].revents;
            if (events == 0) continue;
            if ((events & POLLIN) != 0) {
                message_.resize(kMaxInlineAnswer + 1);   // once: it keeps that size
                const ssize_t got = recv(workers_[i].socket.Get(), message_.data(), message_.size(),
                                         MSG_DONTWAIT | MSG_TRUNC);
                if (got > 0) {
                    // A datagram longer than the buffer reports its whole length and is no answer.
                    const auto length = static_cast<std::size_t>(got);
                    messageLength_ = length > message_.size() ? 0 : length;
                    if (workers_[i].job && !workers_[i].job->timedOut) Answered(i);
                    continue;
                }
                if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            }
            // The socket ended: so did the worker.
            std::optional<Running> job = std::move(workers_[i].job);
            const int status = Retire(i);
            if (job) Died(*job, status);
        }
    }

    void Answered(std::size_t at) {
        Worker& worker = workers_[at];
        Running job = std::move(*worker.job);
        worker.job.reset();
        ReportRecord r = std::move(job.record);
        r.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
        auto discard = [&] { unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0); };

        WorkerAnswer answer;
        std::string encoded;
        bool read = false;
        if (messageLength_ >= 1 && message_[0] == kAnswerHere) {
            encoded.assign(message_.data() + 1, messageLength_ - 1);
            read = true;
        } else if (messageLength_ == 1 && message_[0] == kAnswerInFile) {
            read = ReadFromStart(worker.answer.Get(), encoded);
        }
        if (!read || !Decode(encoded, answer)) {
            // Not to be trusted with another document.
            kill(worker.pid, SIGKILL);
            Retire(at);
            discard();
            HashInput(job, r);
            r.outcome = Outcome::Crashed;
            r.message = "the conversion of " + PrintableName(r.path) + " ended without an answer that could be read; "
                        "please report it with the file";
            Record(job.index, std::move(r));
            return;
        }
        if (answer.last) Retire(at);   // before anything more is handed to it
        r.size = answer.size;
        r.sha256 = answer.sha256;
        if (!answer.kind.empty()) r.kind = answer.kind;
        if (answer.typeId != 0) r.typeId = static_cast<std::uint16_t>(answer.typeId);
        r.warnings = answer.warnings;
        r.lost = answer.lost;
        switch (static_cast<pfshost::Status>(answer.status)) {
            case pfshost::Status::Converted: r.outcome = Outcome::Converted; break;
            case pfshost::Status::NotADocument: r.outcome = Outcome::NotADocument; break;
            case pfshost::Status::InputError: r.outcome = Outcome::InputError; break;
            case pfshost::Status::OutputError: r.outcome = Outcome::OutputError; break;
            case pfshost::Status::ModuleError: r.outcome = Outcome::ModuleError; break;
            default: r.outcome = Outcome::Crashed; break;
        }
        if (r.outcome != Outcome::Converted) {
            discard();
            r.message = answer.message;
            r.lost.clear();
        } else {
            PlaceOutput(job, r);
            if (!r.output.empty()) r.outputSha256 = answer.outputSha256;
        }
        Record(job.index, std::move(r));
    }

    // The digest of a job's input where its worker ended without giving it.
    static void HashInput(Running& job, ReportRecord& r) {
        std::string error;
        if (lseek(job.inFd.Get(), 0, SEEK_SET) != 0) return;
        if (auto digest = Sha256File(job.inFd.Get(), r.size, error)) r.sha256 = *digest;
    }

    // The worker converting job ended (status from waitpid) before it answered.
    void Died(Running& job, int status) {
        ReportRecord r = std::move(job.record);
        HashInput(job, r);
        r.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
        const std::string& path = r.path;
        unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
        if (job.timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
            r.outcome = Outcome::Timeout;
            r.message = "converting " + PrintableName(path) + " took longer than " + TimeoutText() +
                        " and was stopped; the document may be damaged, or give a larger --timeout";
        } else if (WIFSIGNALED(status)) {
            const char* name = strsignal(WTERMSIG(status));
            r.outcome = Outcome::Crashed;
            r.message = "the conversion of " + PrintableName(path) + " died (" + (name != nullptr ? name : "signal") +
                        "); the document is probably damaged — please report it with the file";
        } else {
            r.outcome = Outcome::Crashed;
            r.message = "the conversion of " + PrintableName(path) + " ended without an answer (exit status " +
                        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                        "); please report it with the file";
        }
        Record(job.index, std::move(r));
    }

    // Renames a finished output into place.
    void PlaceOutput(Running& job, ReportRecord& r) {
        const int dirFd = job.dirFd.Get();
        struct stat existing;
        if (fstatat(dirFd, job.finalName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            existing.st_dev == job.inputDev && existing.st_ino == job.inputIno) {
            unlinkat(dirFd, job.tempName.c_str(), 0);
            r.outcome = Outcome::OutputError;
            r.message = "the output " + PrintableName(job.outputShown) +
                        " would replace its own input; choose another --output-dir";
            return;
        }
        int placed = 0;
        if (options_.force) {
            placed = renameat(dirFd, job.tempName.c_str(), dirFd, job.finalName.c_str());
        } else {
            // Appearing meanwhile is still no reason to overwrite.
            placed = linkat(dirFd, job.tempName.c_str(), dirFd, job.finalName.c_str(), 0);
            unlinkat(dirFd, job.tempName.c_str(), 0);
        }
        if (placed != 0) {
            const int e = errno;
            unlinkat(dirFd, job.tempName.c_str(), 0);
            if (e == EEXIST) {
                r.outcome = Outcome::Exists;
                r.message = PrintableName(job.outputShown) + " appeared while " + PrintableName(r.path) +
                            " was converted and was left as it is; give --force to overwrite it";
            } else {
                r.outcome = Outcome::OutputError;
                r.message = "cannot put the output " + PrintableName(job.outputShown) + " in place: " + Errno(e) +
                            "; check the output directory";
            }
            r.lost.clear();
            return;
        }
        r.output = job.outputShown;
    }

    void StopLateWorkers() {
        if (options_.timeoutSeconds <= 0) return;
        const auto now = Clock::now();
        for (Worker& w : workers_) {
            if (w.job && !w.job->timedOut &&
                std::chrono::duration<double>(now - w.job->started).count() > options_.timeoutSeconds) {
                w.job->timedOut = true;
                kill(w.pid, SIGKILL);
            }
        }
    }

    void StopAll() {
        for (Worker& w : workers_) kill(w.pid, SIGKILL);
        while (!workers_.empty()) {
            std::optional<Running> job = std::move(workers_.back().job);
            Retire(workers_.size() - 1);
            if (!job) continue;
            unlinkat(job->dirFd.Get(), job->tempName.c_str(), 0);
            ReportRecord r = std::move(job->record);
            HashInput(*job, r);
            r.outcome = Outcome::Interrupted;
            r.message = "the batch was interrupted before " + PrintableName(r.path) +
                        " was converted; nothing was written for it";
            Record(job->index, std::move(r));
        }
    }

    // Idle workers end when their socket closes.
    void EndWorkers() {
        for (Worker& w : workers_) w.socket.Reset();
        while (!workers_.empty()) Retire(workers_.size() - 1);
    }

    std::string TimeoutText() const {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g s", options_.timeoutSeconds);
        return buffer;
    }

    void ClearProgress() {
        if (progressShown_) std::cerr << "\r\033[K";
        progressShown_ = false;
    }

    void Progress(bool last) {
        if (!progress_) return;
        const auto now = Clock::now();
        if (!last && progressShown_ && now - lastProgress_ < std::chrono::milliseconds(100)) return;
        lastProgress_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const std::size_t total = items_.size();
        constexpr int kBar = 30;
        const int filled = total == 0 ? kBar : static_cast<int>(kBar * finished_ / total);
        char line[160];
        std::snprintf(line, sizeof line, "\r\033[K[%s%s] %zu/%zu  %.1f/s  %zu failed", std::string(filled, '#').c_str(),
                      std::string(kBar - filled, '.').c_str(), finished_, total,
                      elapsed > 0 ? static_cast<double>(finished_) / elapsed : 0.0, failed_);
        std::cerr << line;
        if (last) std::cerr << "\n";
        std::cerr.flush();
        progressShown_ = !last;
    }

    int Finish(std::size_t started) {
        std::vector<ReportRecord> done;
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (i < started && (!records_[i].path.empty())) done.push_back(records_[i]);
        }
        int status = kExitConverted;
        if (failed_ > 0) status = kExitInputOutput;
        else if (options_.failIfWarnings && (warned_ > 0 || existing_ > 0)) status = kExitWarnings;
        if (!options_.reportPath.empty()) {
            std::string error;
            if (!WriteReport(options_.reportPath, done, error)) {
                std::cerr << "pfsconv: " << error << "\n";
                if (status == kExitConverted || status == kExitWarnings) status = kExitInputOutput;
            }
        }
        if (interrupted_) {
            std::cerr << "pfsconv: interrupted after " << finished_ << " of " << items_.size()
                      << " inputs; outputs of finished conversions were kept"
                      << (options_.reportPath.empty() ? "" : ", and the report lists them") << "\n";
            return 130;
        }
        if (!options_.quiet && (progress_ || failed_ > 0)) {
            std::cerr << "pfsconv: " << converted_ << " converted, " << skipped_ << " skipped (not documents), "
                      << existing_ << " left as they were, " << failed_ << " failed\n";
        }
        return status;
    }

    const CliOptions& options_;
    pfshost::Format format_;
    pfshost::ConvertOptions convert_;
    std::vector<Item> items_;
    int outFd_;
    std::vector<ReportRecord> records_;
    std::vector<Worker> workers_;
    std::vector<char> message_;          // the last message from a worker, in its first messageLength_ bytes
    std::size_t messageLength_ = 0;
    std::vector<pollfd> polled_;
    FdGuard signals_;
    std::set<std::string> claimed_;
    sigset_t oldMask_{};
    sigset_t stopping_{};   // SIGINT and SIGTERM, blocked while the batch runs
    int jobs_ = 1;
    bool progress_ = false;
    bool progressShown_ = false;
    bool interrupted_ = false;
    Clock::time_point start_, lastProgress_;
    std::size_t finished_ = 0, converted_ = 0, skipped_ = 0, existing_ = 0, failed_ = 0, warned_ = 0;
};

}  // namespace

int RunBatch(const CliOptions& options) {
    if (options.outputDir.empty()) {
        std::cerr << "pfsconv: batch conversion needs --output-dir DIR to say where the outputs go\n";
        return kExitUsage;
    }
    if (!options.output.empty()) {
        std::cerr << "pfsconv: -o names one output; with -r, --files-from or several inputs use --output-dir\n";
        return kExitUsage;
    }
    const int sources = (options.recurseDir.empty() ? 0 : 1) + (options.filesFrom.empty() ? 0 : 1) +
                        (options.inputs.empty() ? 0 : 1);
    if (sources != 1) {
        std::cerr << "pfsconv: give exactly one of -r DIR, --files-from FILE or INPUT files for a batch\n";
        return kExitUsage;
    }
    if (!options.reportPath.empty()) {
        // Found out now, not after hours of work.
        const std::filesystem::path report(options.reportPath);
        const std::string dir = report.has_parent_path() ? report.parent_path().string() : ".";
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) {
            std::cerr << "pfsconv: cannot write the report " << PrintableName(options.reportPath) << ": its folder "
                      << PrintableName(dir) << " is missing or not writable; make it or choose another --report\n";
            return kExitInputOutput;
        }
        if (stat(options.reportPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::cerr << "pfsconv: cannot write the report " << PrintableName(options.reportPath)
                      << ": it is a directory; give a file name to --report\n";
            return kExitInputOutput;
        }
    }
    const pfshost::Format format = options.format.value_or(pfshost::Format::Text);
    const pfshost::ModuleInfo module = pfshost::DescribeModule(options.modulePath);
    if (!module.found) {
        std::cerr << "pfsconv: " << module.message << "\n";
        return kExitInputOutput;
    }

    // The inputs are found to be there before the output directory is made,
    // so that a mistyped -r or --files-from leaves nothing behind.
    FdGuard root;
    std::vector<std::string> paths = options.inputs;
    if (!options.recurseDir.empty()) {
        root = FdGuard(open(options.recurseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.Get() < 0) {
            std::cerr << "pfsconv: cannot read the directory " << PrintableName(options.recurseDir) << ": "
                      << Errno(errno) << "; -r needs a directory of documents\n";
            return kExitInputOutput;
        }
    } else if (!options.filesFrom.empty()) {
        std::string error;
        if (!ReadList(options.filesFrom, paths, error)) {
            std::cerr << "pfsconv: " << error << "\n";
            return kExitInputOutput;
        }
    }

    // The output directory is made if missing; everything below it is
    // entered without following links.
    std::error_code ec;
    std::filesystem::create_directories(options.outputDir, ec);
    FdGuard outFd(open(options.outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (outFd.Get() < 0) {
        std::cerr << "pfsconv: cannot use the output directory " << PrintableName(options.outputDir) << ": "
                  << Errno(errno) << "; give a directory you can write to with --output-dir\n";
        return kExitInputOutput;
    }

    std::vector<Item> items;
    if (root.Get() >= 0) {
        Walker walker;
        struct stat out;
        if (fstat(outFd.Get(), &out) == 0) {
            walker.haveOut = true;
            walker.outDev = out.st_dev;
            walker.outIno = out.st_ino;
        }
        walker.items = &items;
        std::vector<std::string> mirror;
        walker.Walk(root.Get(), options.recurseDir, mirror, 0);
    } else {
        for (const std::string& p : paths) {
            if (p == "-") {
                items.push_back({p, {}, Skipped(p, Outcome::NotAFile,
                    "standard input cannot be part of a batch; convert it on its own with -o")});
            } else {
                items.push_back({p, MirrorOf(p), std::nullopt});
            }
        }
    }
    return Batch(options, format, std::move(items), outFd.Get()).Run();
}

}  // namespace pfsconv
