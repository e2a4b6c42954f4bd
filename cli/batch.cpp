// Batch conversion: every document under a tree (-r DIR) or named in a list
// (--files-from FILE|-, or several INPUTs), each converted in a worker
// process of its own, mirrored under --output-dir.
//
// Safety of the output tree: every output lies under the output directory
// whatever the input names hold. Directories are entered one component at a
// time relative to the output directory and never through a symbolic link;
// "." and ".." never reach a name; outputs are written to a temporary file
// in their final directory and renamed into place only when complete, and
// never replace an existing file unless --force is given (nor, even then,
// their own input).
//
// Robustness: a worker has a wall-clock limit (--timeout), a CPU limit and
// an address-space limit; a document that hangs, crashes or exhausts memory
// costs its own report entry and nothing else. SIGINT or SIGTERM stops the
// batch: running workers are stopped, their temporary files removed, and
// the report lists what was done.
#include "batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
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
#include "report.h"

namespace pfsconv {

namespace {

using Clock = std::chrono::steady_clock;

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
                "cannot list the directory " + path + ": " + Errno(errno) + "; check its permissions")});
            return;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());

        for (const std::string& name : names) {
            const std::string child = JoinPath(path, name);
            struct stat st;
            if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                    "cannot examine " + child + ": " + Errno(errno) + "; check its permissions")});
                continue;
            }
            mirror.push_back(name);
            if (S_ISDIR(st.st_mode)) {
                if (haveOut && st.st_dev == outDev && st.st_ino == outIno) {
                    // The output directory lies inside the tree: its files are ours.
                } else if (depth >= kMaxDepth) {
                    items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                        "the directory " + child + " lies more than " + std::to_string(kMaxDepth) +
                        " levels deep and was not entered; convert it with its own -r")});
                } else {
                    FdGuard sub(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                    if (sub.Get() < 0) {
                        items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                            "cannot enter the directory " + child + ": " + Errno(errno) +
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
                    child + " is " + what + "; name its target to convert it")});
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
            error = "cannot read the list of files " + listPath + ": " + Errno(errno) +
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
        error = "cannot read the list of files " + (listPath == "-" ? std::string("from standard input") : listPath) +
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
                error = "cannot make the directory " + shown + ": " + Errno(errno) +
                        "; check that the output directory is writable";
                return FdGuard();
            }
            fd = openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            const int e = errno;
            if (e == ELOOP || e == ENOTDIR) {
                error = "the output path " + shown + " is a symbolic link or not a directory, and outputs "
                        "are never written through one; remove it or choose another --output-dir";
            } else {
                error = "cannot enter the output directory " + shown + ": " + Errno(e) +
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
// The worker's answer, passed back in an anonymous file.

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
    return out;
}

bool GetNumber(const std::string& in, std::size_t& at, int& value, int high) {
    std::string s;
    if (!GetString(in, at, s) || s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > high) return false;
    value = v;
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

bool ReadWhole(int fd, std::string& data) {
    data.clear();
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        data.append(buffer, static_cast<std::size_t>(got));
    }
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

// Runs in the worker process: converts the document open as inFd (the
// file the parent examined and hashed, not whatever the name leads to by
// now) into outFd and writes the answer into answerFd. Never returns.
[[noreturn]] void RunWorker(const std::string& path, int inFd, int outFd, int answerFd,
                            const pfshost::ConvertOptions& options) {
    WorkerAnswer answer;
    try {
        std::string bytes;
        if (!ReadFromStart(inFd, bytes)) {
            throw std::runtime_error("reading it failed (" + Errno(errno) + "); check the file and the disk");
        }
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
        if (result.Ok() && !WriteAll(outFd, out.str())) {
            answer.status = static_cast<int>(pfshost::Status::OutputError);
            answer.message = "cannot write the output of " + path + ": " + Errno(errno) +
                             "; free some space in the output directory";
        }
    } catch (const std::bad_alloc&) {
        answer.status = static_cast<int>(pfshost::Status::InputError);
        answer.message = "converting " + path + " needed more memory than a worker may use; "
                         "the document is probably damaged";
    } catch (const std::exception& e) {
        answer.status = static_cast<int>(pfshost::Status::InputError);
        answer.message = "cannot convert " + path + ": " + e.what();
    }
    const bool sent = WriteAll(answerFd, Encode(answer));
    _exit(sent ? 0 : 70);
}

// ---------------------------------------------------------------------------
// The batch.

struct Running {
    std::size_t index = 0;
    pid_t pid = -1;
    FdGuard dirFd;
    FdGuard answerFd;
    std::string tempName;
    std::string finalName;
    std::string outputShown;
    dev_t inputDev = 0;
    ino_t inputIno = 0;
    Clock::time_point started;
    bool timedOut = false;
    ReportRecord record;
};

class Batch {
public:
    Batch(const CliOptions& options, pfshost::Format format, std::vector<Item> items, int outFd)
        : options_(options), format_(format), convert_(options.Convert(format)), items_(std::move(items)),
          outFd_(outFd), records_(items_.size()) {
        jobs_ = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        progress_ = !options.quiet && isatty(STDERR_FILENO) == 1;
    }

    // Answers the exit status.
    int Run() {
        sigset_t wanted;
        sigemptyset(&wanted);
        sigaddset(&wanted, SIGCHLD);
        sigaddset(&wanted, SIGINT);
        sigaddset(&wanted, SIGTERM);
        sigprocmask(SIG_BLOCK, &wanted, &oldMask_);
        start_ = Clock::now();

        std::size_t next = 0;
        while (!interrupted_ && (next < items_.size() || !running_.empty())) {
            while (!interrupted_ && next < items_.size() && static_cast<int>(running_.size()) < jobs_) {
                Start(next++);
                if (Pending(wanted, 0)) break;
            }
            ReapFinished();
            StopLateWorkers();
            Progress(false);
            if (!running_.empty()) Pending(wanted, 50);
        }
        if (interrupted_) StopAll();
        Progress(true);
        sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
        return Finish(next);
    }

private:
    // Waits up to ms for a signal; SIGINT and SIGTERM stop the batch.
    // Answers true when the batch is to stop.
    bool Pending(const sigset_t& wanted, long ms) {
        timespec wait{ms / 1000, (ms % 1000) * 1000000L};
        for (;;) {
            const int sig = sigtimedwait(&wanted, nullptr, &wait);
            if (sig == SIGINT || sig == SIGTERM) {
                interrupted_ = true;
                return true;
            }
            if (sig == SIGCHLD) {
                wait = {0, 0};   // gather any further signal without waiting
                continue;
            }
            return interrupted_;   // timed out (EAGAIN) or EINTR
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

    // Everything the parent does before a worker: read and hash the input,
    // identify it, find its output's place. Items that need no worker are
    // recorded at once.
    void Start(std::size_t index) {
        Item& item = items_[index];
        if (item.done) {
            Record(index, std::move(*item.done));
            return;
        }
        ReportRecord r;
        r.path = item.path;

        FdGuard in(open(item.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (in.Get() < 0) {
            const int e = errno;
            r.outcome = e == ELOOP ? Outcome::NotAFile : Outcome::InputError;
            r.message = e == ELOOP ? item.path + " is a symbolic link, which is not followed; name its target"
                                   : "cannot open " + item.path + ": " + Errno(e) +
                                         "; check the name and its permissions";
            Record(index, std::move(r));
            return;
        }
        struct stat st;
        if (fstat(in.Get(), &st) != 0) {
            r.outcome = Outcome::InputError;
            r.message = "cannot examine " + item.path + ": " + Errno(errno) + "; check the file and the disk";
            Record(index, std::move(r));
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            r.outcome = Outcome::NotAFile;
            r.message = item.path + (S_ISDIR(st.st_mode) ? " is a directory; use -r to convert a tree"
                                                         : " is not a regular file; it was skipped");
            Record(index, std::move(r));
            return;
        }
        // Positions in the module are 32-bit; such a file is neither hashed
        // nor handed to a worker, which could not hold it.
        if (static_cast<std::uint64_t>(st.st_size) > pfshost::kMaxInputSize) {
            r.outcome = Outcome::InputError;
            r.size = static_cast<std::uint64_t>(st.st_size);
            r.message = item.path + " is larger than 4 GiB; documents of these kinds are far smaller, so it is "
                        "not one of them";
            Record(index, std::move(r));
            return;
        }
        std::uint8_t head[kIdentifyBytes];
        ssize_t got = 0;
        do {
            got = pread(in.Get(), head, sizeof head, 0);
        } while (got < 0 && errno == EINTR);
        std::string error;
        const std::optional<std::string> digest = got < 0 ? std::nullopt : Sha256File(in.Get(), r.size, error);
        if (got < 0 || !digest) {
            r.outcome = Outcome::InputError;
            r.message = "cannot read " + item.path + ": " + (got < 0 ? Errno(errno) : error) +
                        "; check the file and the disk";
            Record(index, std::move(r));
            return;
        }
        r.sha256 = *digest;
        const auto kind = pfshost::IdentifyBytes(std::span<const std::uint8_t>(head, static_cast<std::size_t>(got)));
        if (!kind) {
            r.outcome = Outcome::NotADocument;
            r.message = item.path + " is not a PFS:Write, Professional Write, IBM Writing Assistant or "
                        "First Choice document; it was skipped";
            Record(index, std::move(r));
            return;
        }
        r.kind = kind->kindName;
        r.typeId = kind->typeId;

        // The output's place.
        std::vector<std::string> dirs = item.mirror;
        if (dirs.empty()) {
            r.outcome = Outcome::OutputError;
            r.message = "the name " + item.path + " leaves no file name for its output; name the file itself";
            Record(index, std::move(r));
            return;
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
            r.message = "the output " + shown + " of " + item.path + " is also the output of an earlier input; "
                        "rename one of them";
            Record(index, std::move(r));
            return;
        }
        FdGuard dir = OpenOutputDirectory(outFd_, dirs, options_.outputDir, error);
        if (dir.Get() < 0) {
            r.outcome = Outcome::OutputError;
            r.message = error + " (for " + item.path + ")";
            Record(index, std::move(r));
            return;
        }
        struct stat existing;
        if (fstatat(dir.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
                r.outcome = Outcome::OutputError;
                r.message = "the output " + shown + " would replace its own input; choose another --output-dir";
                Record(index, std::move(r));
                return;
            }
            if (!options_.force) {
                r.outcome = Outcome::Exists;
                r.output = shown;
                r.message = shown + " exists and was left as it is; give --force to overwrite it";
                Record(index, std::move(r));
                return;
            }
            if (S_ISDIR(existing.st_mode)) {
                r.outcome = Outcome::OutputError;
                r.message = "the output " + shown + " is a directory; remove it or choose another --output-dir";
                Record(index, std::move(r));
                return;
            }
        }

        Running job;
        job.index = index;
        job.finalName = name;
        job.outputShown = shown;
        job.inputDev = st.st_dev;
        job.inputIno = st.st_ino;
        job.tempName = ".pfsconv-" + std::to_string(getpid()) + "-" + std::to_string(index) + ".tmp";
        FdGuard out(openat(dir.Get(), job.tempName.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.Get() < 0) {
            r.outcome = Outcome::OutputError;
            r.message = "cannot create a file in the directory of " + shown + ": " + Errno(errno) +
                        "; check that the output directory is writable";
            Record(index, std::move(r));
            return;
        }
        FdGuard answer(memfd_create("pfsconv-answer", MFD_CLOEXEC));
        if (answer.Get() < 0) {
            unlinkat(dir.Get(), job.tempName.c_str(), 0);
            r.outcome = Outcome::OutputError;
            r.message = "cannot start a worker for " + item.path + ": " + Errno(errno);
            Record(index, std::move(r));
            return;
        }

        std::cout.flush();
        std::cerr.flush();
        const pid_t pid = fork();
        if (pid == 0) {
            sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
            signal(SIGINT, SIG_IGN);   // the batch decides when a worker stops
            signal(SIGTERM, SIG_DFL);
            signal(SIGPIPE, SIG_DFL);
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (!kAddressSanitizer) {
                const rlimit space{kWorkerAddressSpace, kWorkerAddressSpace};
                setrlimit(RLIMIT_AS, &space);
            }
            if (options_.timeoutSeconds > 0) {
                const auto cpu = static_cast<rlim_t>(std::ceil(options_.timeoutSeconds)) + 1;
                const rlimit limit{cpu, cpu + 1};
                setrlimit(RLIMIT_CPU, &limit);
            }
            RunWorker(item.path, in.Get(), out.Get(), answer.Get(), convert_);
        }
        if (pid < 0) {
            unlinkat(dir.Get(), job.tempName.c_str(), 0);
            r.outcome = Outcome::OutputError;
            r.message = "cannot start a worker for " + item.path + ": " + Errno(errno) +
                        "; lower -j or free some memory";
            Record(index, std::move(r));
            return;
        }
        job.pid = pid;
        job.dirFd = std::move(dir);
        job.answerFd = std::move(answer);
        job.started = Clock::now();
        job.record = std::move(r);
        running_.push_back(std::move(job));
    }

    void ReapFinished() {
        for (;;) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid <= 0) return;
            const auto it = std::find_if(running_.begin(), running_.end(),
                                         [pid](const Running& j) { return j.pid == pid; });
            if (it == running_.end()) continue;
            Running job = std::move(*it);
            running_.erase(it);
            Complete(job, status);
        }
    }

    void Complete(Running& job, int status) {
        ReportRecord r = std::move(job.record);
        r.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
        const std::string& path = r.path;
        auto discard = [&] { unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0); };

        WorkerAnswer answer;
        std::string encoded;
        const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (job.timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
            discard();
            r.outcome = Outcome::Timeout;
            r.message = "converting " + path + " took longer than " + TimeoutText() +
                        " and was stopped; the document may be damaged, or give a larger --timeout";
        } else if (!exited || !ReadWhole(job.answerFd.Get(), encoded) || !Decode(encoded, answer)) {
            discard();
            r.outcome = Outcome::Crashed;
            if (WIFSIGNALED(status)) {
                const char* name = strsignal(WTERMSIG(status));
                r.message = "the conversion of " + path + " died (" + (name != nullptr ? name : "signal") +
                            "); the document is probably damaged — please report it with the file";
            } else {
                r.message = "the conversion of " + path + " ended without an answer (exit status " +
                            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                            "); please report it with the file";
            }
        } else {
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
            }
        }
        Record(job.index, std::move(r));
    }

    // Renames a finished output into place and records its digest.
    void PlaceOutput(Running& job, ReportRecord& r) {
        const int dirFd = job.dirFd.Get();
        struct stat existing;
        if (fstatat(dirFd, job.finalName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            existing.st_dev == job.inputDev && existing.st_ino == job.inputIno) {
            unlinkat(dirFd, job.tempName.c_str(), 0);
            r.outcome = Outcome::OutputError;
            r.message = "the output " + job.outputShown + " would replace its own input; choose another --output-dir";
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
                r.message = job.outputShown + " appeared while " + r.path +
                            " was converted and was left as it is; give --force to overwrite it";
            } else {
                r.outcome = Outcome::OutputError;
                r.message = "cannot put the output " + job.outputShown + " in place: " + Errno(e) +
                            "; check the output directory";
            }
            r.lost.clear();
            return;
        }
        r.output = job.outputShown;
        FdGuard written(openat(dirFd, job.finalName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        std::uint64_t size = 0;
        std::string error;
        if (written.Get() >= 0) {
            if (auto digest = Sha256File(written.Get(), size, error)) r.outputSha256 = *digest;
        }
    }

    void StopLateWorkers() {
        if (options_.timeoutSeconds <= 0) return;
        const auto now = Clock::now();
        for (Running& job : running_) {
            if (!job.timedOut &&
                std::chrono::duration<double>(now - job.started).count() > options_.timeoutSeconds) {
                job.timedOut = true;
                kill(job.pid, SIGKILL);
            }
        }
    }

    void StopAll() {
        for (Running& job : running_) kill(job.pid, SIGKILL);
        for (Running& job : running_) {
            int status = 0;
            while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
            }
            unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
            ReportRecord r = std::move(job.record);
            r.outcome = Outcome::Interrupted;
            r.message = "the batch was interrupted before " + r.path + " was converted; nothing was written for it";
            Record(job.index, std::move(r));
        }
        running_.clear();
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
    std::vector<Running> running_;
    std::set<std::string> claimed_;
    sigset_t oldMask_{};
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
            std::cerr << "pfsconv: cannot write the report " << options.reportPath << ": its folder " << dir
                      << " is missing or not writable; make it or choose another --report\n";
            return kExitInputOutput;
        }
        if (stat(options.reportPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::cerr << "pfsconv: cannot write the report " << options.reportPath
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
            std::cerr << "pfsconv: cannot read the directory " << options.recurseDir << ": " << Errno(errno)
                      << "; -r needs a directory of documents\n";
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
        std::cerr << "pfsconv: cannot use the output directory " << options.outputDir << ": " << Errno(errno)
                  << "; give a directory you can write to with --output-dir\n";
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
