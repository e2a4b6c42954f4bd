// The batch: a pool of -j worker processes, started once (and again only
// to replace one that died or was stopped).  The batch opens each input and
// its temporary output itself and hands both, open, to an idle worker,
// which reads, hashes, converts and writes, and answers.  The batch keeps
// to what must be decided in order: names, directories, --force, renames.
// It reads no more of any input than its head: an input it does not
// convert (not a document, or its output is not to be written) goes to a
// worker too, only to be hashed, unless the head holds it whole.
//
// Outputs are written to a temporary file in their final directory and
// renamed into place only when complete, and never replace an existing
// file unless --force is given (nor, even then, their own input).
//
// Robustness: each document has a wall-clock limit (--timeout) and a CPU
// limit, each worker an address-space limit; a document that hangs, crashes
// or exhausts memory costs its own report entry and nothing else: its
// worker is stopped or gone, and a new one takes the documents after it.
// SIGINT, SIGTERM, SIGHUP or SIGQUIT stops the batch: running workers are stopped, their
// temporary files removed, and the report lists what was done.
#include "cli/batch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/hostfile.h"
#include "host/messages.h"
#include "host/printable.h"
#include "inputs.h"
#include "output_tree.h"
#include "protocol.h"
#include "read_progress.h"
#include "report.h"
#include "report_file.h"
#include "system.h"
#include "tally.h"
#include "temporaries.h"
#include "worker.h"

namespace pfsconv {

namespace {

using Clock = std::chrono::steady_clock;
// Names in messages and on standard error are shown in their printable form;
// the report's path and output fields keep them exactly.
using pfshost::PrintableName;

// The signals a worker dies of when it faults; any other came from outside.
bool IsFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGABRT || sig == SIGTRAP ||
           sig == SIGSYS;
}

// Each stops the batch, which then records what it did and ends.
constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A document handed (or about to be handed) to a worker.
struct Running {
    std::size_t index = 0;
    bool converting = true;   // else the input is only hashed, its record made
    FdGuard inFd;
    FdGuard outFd;      // until placed: its lock (when named) marks it as a living writer's
    bool unnamed = false;   // the output has no name until it is placed
    FdGuard dirFd;
    std::string tempName;
    std::string finalName;
    std::string outputShown;
    dev_t inputDev = 0;
    ino_t inputIno = 0;
    Clock::time_point started;
    bool timedOut = false;
    // A hashing job's reads so far, and when they last grew.
    std::optional<std::uint64_t> bytesRead;
    Clock::time_point lastRead;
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
    Batch(const CliOptions& options, pfshost::Format format, std::vector<Item> items, int outFd, ReportFile* report)
        : options_(options), format_(format), convert_(options.Convert(format)), items_(std::move(items)),
          outFd_(outFd), report_(report), records_(items_.size()), recorded_(items_.size(), false),
          tally_(options.quiet, !options.quiet && isatty(STDERR_FILENO) == 1, items_.size()) {
        jobs_ = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        workers_.reserve(static_cast<std::size_t>(jobs_));
    }

    // Answers the exit status.
    int Run() {
        sigemptyset(&stopping_);
        for (int sig : kStoppingSignals) sigaddset(&stopping_, sig);
        sigprocmask(SIG_BLOCK, &stopping_, &oldMask_);
        signals_ = FdGuard(signalfd(-1, &stopping_, SFD_NONBLOCK | SFD_CLOEXEC));

        std::size_t next = 0;
        while (!interrupted_ && (next < items_.size() || Busy() > 0)) {
            while (!interrupted_ && next < items_.size() && CanTakeJob()) {
                std::optional<Running> job = Prepare(next++);
                if (job) Dispatch(std::move(*job));
                ReadSignals();
            }
            if (Busy() > 0) Gather(50);
            StopLateWorkers();
            tally_.Progress(false);
        }
        if (interrupted_) StopAll();
        EndWorkers();
        tally_.Progress(true);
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

    // SIGINT, SIGTERM, SIGHUP and SIGQUIT stop the batch.
    void ReadSignals() {
        if (signals_.Get() < 0) {
            // No descriptor for them: they are still blocked and found here.
            const timespec now{0, 0};
            for (int sig; (sig = sigtimedwait(&stopping_, nullptr, &now)) > 0;) Stop(sig);
            return;
        }
        signalfd_siginfo info;
        while (read(signals_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            Stop(static_cast<int>(info.ssi_signo));
        }
    }

    void Stop(int sig) {
        if (!interrupted_) stoppedBy_ = sig;
        interrupted_ = true;
    }

    void Record(std::size_t index, ReportRecord record) {
        record.format = std::string(pfshost::FormatName(format_));
        tally_.Count(record);
        records_[index] = std::move(record);
        recorded_[index] = true;
        // Into the report in the inputs' order, as soon as every input
        // before is done.
        while (reported_ < records_.size() && recorded_[reported_]) {
            if (report_ != nullptr) report_->Put(records_[reported_]);
            records_[reported_] = ReportRecord{};   // written: not kept
            ++reported_;
        }
    }

    // An input that no worker converts, its record r made but for the size
    // and digest of what it holds: recorded at once when its head, whole,
    // holds it whole; else answered as a job for a worker, which hashes it.
    std::optional<Running> Settle(std::size_t index, ReportRecord r, FdGuard& in,
                                  std::optional<std::span<const std::uint8_t>> whole, std::uint64_t size) {
        if (whole) {
            r.size = whole->size();
            r.sha256 = Sha256Bytes(std::string_view(reinterpret_cast<const char*>(whole->data()), whole->size()));
            Record(index, std::move(r));
            return std::nullopt;
        }
        r.size = size;
        Running job;
        job.index = index;
        job.converting = false;
        job.inFd = std::move(in);
        job.record = std::move(r);
        return job;
    }

    // The answer of a worker that hashed an input: the record made for it
    // gets the size and digest, or becomes an input error.
    void Hashed(Running& job, const WorkerAnswer& answer) {
        if (answer.sha256.empty()) {
            Unreadable(job, answer.message);
            return;
        }
        ReportRecord r = std::move(job.record);
        r.size = answer.size;
        r.sha256 = answer.sha256;
        Record(job.index, std::move(r));
    }

    // An input that could not be hashed is an input error; its size is
    // still the one the system told.
    void Unreadable(Running& job, std::string message) {
        ReportRecord r = Skipped(job.record.path, Outcome::InputError, std::move(message));
        r.size = job.record.size;
        Record(job.index, std::move(r));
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
            r.message = pfshost::TooLargeMessage(item.path);
            Record(index, std::move(r));
            return std::nullopt;
        }
        std::uint8_t head[pfshost::kIdentifyBytes];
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
        const std::span<const std::uint8_t> headBytes(head, static_cast<std::size_t>(got));
        const auto size = static_cast<std::uint64_t>(st.st_size);
        std::optional<std::span<const std::uint8_t>> whole;
        if (headBytes.size() == size) whole = headBytes;
        const auto kind = pfshost::IdentifyBytes(headBytes);
        if (!kind) {
            r.outcome = Outcome::NotADocument;
            r.message = pfshost::NotADocumentMessage(item.path);
            return Settle(index, std::move(r), in, whole, size);
        }
        r.kind = kind->kindName;
        r.typeId = kind->typeId;

        // The output's place.
        std::vector<std::string> dirs = item.mirror;
        if (dirs.empty()) {
            r.outcome = Outcome::OutputError;
            r.message = "the name " + PrintableName(item.path) +
                        " leaves no file name for its output; name the file itself";
            return Settle(index, std::move(r), in, whole, size);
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
            return Settle(index, std::move(r), in, whole, size);
        }
        std::string error;
        FdGuard dir = OpenOutputDirectory(outFd_, dirs, options_.outputDir, error);
        if (dir.Get() < 0) {
            r.outcome = Outcome::OutputError;
            r.message = error + " (for " + PrintableName(item.path) + ")";
            return Settle(index, std::move(r), in, whole, size);
        }
        struct stat existing;
        if (fstatat(dir.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
                r.outcome = Outcome::OutputError;
                r.message = "the output " + PrintableName(shown) +
                            " would replace its own input; choose another --output-dir";
                return Settle(index, std::move(r), in, whole, size);
            }
            if (!options_.force) {
                r.outcome = Outcome::Exists;
                r.output = shown;
                r.message = PrintableName(shown) + " exists and was left as it is; give --force to overwrite it";
                return Settle(index, std::move(r), in, whole, size);
            }
            if (S_ISDIR(existing.st_mode)) {
                r.outcome = Outcome::OutputError;
                r.message = "the output " + PrintableName(shown) +
                            " is a directory; remove it or choose another --output-dir";
                return Settle(index, std::move(r), in, whole, size);
            }
        }

        Running job;
        job.index = index;
        job.finalName = name;
        job.outputShown = shown;
        job.inputDev = st.st_dev;
        job.inputIno = st.st_ino;
        temporaries_.RemoveLeftovers(dir.Get(), name);
        // Unnamed where the file system allows, so that even a batch that
        // is killed leaves no half-made output; readable, since the worker
        // reads what it wrote back for its digest.
        job.outFd = FdGuard(openat(dir.Get(), ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666));
        job.unnamed = job.outFd.Get() >= 0;
        if (!job.unnamed) job.outFd = temporaries_.Create(dir.Get(), name, job.tempName);
        if (job.outFd.Get() < 0) {
            r.outcome = Outcome::OutputError;
            r.message = "cannot create a file in the directory of " + PrintableName(shown) + ": " + Errno(errno) +
                        "; check that the output directory is writable";
            return Settle(index, std::move(r), in, whole, size);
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
            if (SendJob(worker->socket.Get(), job.index, job.record.path, job.inFd.Get(),
                        job.converting ? job.outFd.Get() : -1)) {
                job.started = Clock::now();
                job.lastRead = job.started;
                worker->job = std::move(job);
                return;
            }
            // The worker died while idle: start another.
            error = errno;
            Retire(static_cast<std::size_t>(worker - workers_.data()));
        }
        Abandon(job, "cannot start a worker for " + PrintableName(job.record.path) + ": " + Errno(error));
    }

    // A job no worker took: its temporary output goes; its input, read by
    // no worker, gets no digest.
    void Abandon(Running& job, std::string message) {
        ReportRecord r = std::move(job.record);
        if (job.converting) {
            job.outFd.Reset();
            unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
            r.outcome = Outcome::OutputError;
            r.message = std::move(message);
        }
        Record(job.index, std::move(r));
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
                    close(w.job->outFd.Release());
                }
            }
            for (int fd : {pending.inFd.Get(), pending.outFd.Get(), pending.dirFd.Get(), signals_.Get()}) {
                if (fd >= 0) close(fd);
            }
            RunWorker(theirs.Get(), answer.Get(), convert_, options_.timeoutSeconds, oldMask_);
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
                message_.resize(MaxAnswerMessage());   // once: it keeps that size
                const ssize_t got = recv(workers_[i].socket.Get(), message_.data(), message_.size(),
                                         MSG_DONTWAIT | MSG_TRUNC);
                if (got > 0) {
                    // A datagram longer than the buffer reports its whole length and is no answer.
                    const auto length = static_cast<std::size_t>(got);
                    messageLength_ = length > message_.size() ? 0 : length;
                    if (!workers_[i].job || workers_[i].job->timedOut) continue;
                    ReportRecord& r = workers_[i].job->record;
                    if (!ReadDigest(std::span<const char>(message_.data(), messageLength_), r.size, r.sha256)) {
                        Answered(i);
                    }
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
        WorkerAnswer answer;
        const bool read =
            ReadAnswer(std::span<const char>(message_.data(), messageLength_), worker.answer.Get(), answer);
        if (!job.converting) {
            if (!read) {
                // Not to be trusted with another input; the record stands
                // without a digest.
                kill(worker.pid, SIGKILL);
                Retire(at);
                Record(job.index, std::move(job.record));
                return;
            }
            if (answer.last) Retire(at);
            Hashed(job, answer);
            return;
        }
        ReportRecord r = std::move(job.record);
        r.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
        auto discard = [&] { unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0); };

        if (!read) {
            // Not to be trusted with another document.
            kill(worker.pid, SIGKILL);
            Retire(at);
            discard();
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
            default:
                r.outcome = answer.status == kStatusMemoryLimit ? Outcome::MemoryLimit : Outcome::Crashed;
                break;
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

    // The worker converting job ended (status from waitpid) before it answered.
    void Died(Running& job, int status) {
        if (!job.converting) {
            if (job.timedOut) {
                Unreadable(job, "reading " + PrintableName(job.record.path) + " gave nothing for " + TimeoutText() +
                                    " and was stopped; check the disk or the file system it lies on, or give a "
                                    "larger --timeout");
                return;
            }
            // Its record stands, without the digest the worker did not give.
            Record(job.index, std::move(job.record));
            return;
        }
        ReportRecord r = std::move(job.record);
        r.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
        const std::string& path = r.path;
        unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
        if (job.timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
            r.outcome = Outcome::Timeout;
            r.message = "converting " + PrintableName(path) + " took longer than " + TimeoutText() +
                        " and was stopped; the document may be damaged, or give a larger --timeout";
        } else if (WIFSIGNALED(status) && !IsFault(WTERMSIG(status))) {
            const char* name = strsignal(WTERMSIG(status));
            r.outcome = Outcome::Killed;
            r.message = "the conversion of " + PrintableName(path) + " was killed (" +
                        (name != nullptr ? name : "signal") +
                        ") from outside pfsconv, or by the system for want of memory; convert it again";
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
        if (job.unnamed) {
            // The finished output gets its temporary name only now.
            const int named = temporaries_.Name(job.outFd.Get(), dirFd, job.finalName, job.tempName);
            const int e = errno;
            if (named != 0) {
                r.outcome = Outcome::OutputError;
                r.message = "cannot put the output " + PrintableName(job.outputShown) + " in place: " + Errno(e) +
                            "; check the output directory";
                r.lost.clear();
                return;
            }
        }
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

    // A conversion is stopped at the limit.  Hashing an input has no limit
    // of its own, since a large input takes long, but one whose reads give
    // nothing for as long is stopped: it would hold its worker for ever.
    void StopLateWorkers() {
        if (options_.timeoutSeconds <= 0) return;
        const auto now = Clock::now();
        auto late = [&](Clock::time_point since) {
            return std::chrono::duration<double>(now - since).count() > options_.timeoutSeconds;
        };
        for (Worker& w : workers_) {
            if (!w.job || w.job->timedOut) continue;
            Running& job = *w.job;
            bool stop = false;
            if (job.converting) {
                stop = late(job.started);
            } else if (const std::optional<std::uint64_t> read = BytesReadBy(w.pid); read != job.bytesRead) {
                job.bytesRead = read;
                job.lastRead = now;
            } else {
                stop = read.has_value() && late(job.lastRead);
            }
            if (stop) {
                job.timedOut = true;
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
            if (!job->converting) {
                Record(job->index, std::move(job->record));
                continue;
            }
            unlinkat(job->dirFd.Get(), job->tempName.c_str(), 0);
            ReportRecord r = std::move(job->record);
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

    int Finish(std::size_t started) {
        if (interrupted_) {
            for (std::size_t i = started; i < items_.size(); ++i) {
                Record(i, Skipped(items_[i].path, Outcome::NotStarted,
                                  "the batch was interrupted before " + PrintableName(items_[i].path) +
                                      " was begun; nothing was written for it"));
            }
        }
        int status = kExitConverted;
        // Nothing but non-documents: as for one input that is none.
        if (tally_.converted == 0 && tally_.skipped > 0 && tally_.existing == 0) status = kExitNotADocument;
        if (tally_.failed > 0) status = kExitInputOutput;
        else if (options_.failIfWarnings && (tally_.warned > 0 || tally_.existing > 0)) status = kExitWarnings;
        std::string error;
        if (report_ != nullptr && !report_->Close(error)) {
            std::cerr << "pfsconv: " << error << "\n";
            if (status == kExitConverted || status == kExitWarnings) status = kExitInputOutput;
        }
        if (interrupted_) {
            std::cerr << "pfsconv: interrupted after " << tally_.finished << " of " << items_.size()
                      << " inputs; outputs of finished conversions were kept"
                      << (options_.reportPath.empty() ? "" : ", and the report lists them") << "\n";
            return 128 + stoppedBy_;
        }
        // Every batch ends with its counts, on a terminal or in a log.
        if (!options_.quiet) std::cerr << "pfsconv: " << tally_.Summary() << "\n";
        return status;
    }

    const CliOptions& options_;
    pfshost::Format format_;
    pfshost::ConvertOptions convert_;
    std::vector<Item> items_;
    int outFd_;
    ReportFile* report_;
    std::vector<ReportRecord> records_;   // finished, until written into the report
    std::vector<bool> recorded_;
    std::size_t reported_ = 0;            // records before this one are written
    std::vector<Worker> workers_;
    std::vector<char> message_;          // the last message from a worker, in its first messageLength_ bytes
    std::size_t messageLength_ = 0;
    std::vector<pollfd> polled_;
    FdGuard signals_;
    std::set<std::string> claimed_;
    Temporaries temporaries_;
    sigset_t oldMask_{};
    sigset_t stopping_{};   // the stopping signals, blocked while the batch runs
    int jobs_ = 1;
    bool interrupted_ = false;
    int stoppedBy_ = SIGINT;
    Tally tally_;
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
    ReportFile report;
    if (!options.reportPath.empty()) {
        std::string error;
        if (!report.Check(options.reportPath, options.force, error)) {
            std::cerr << "pfsconv: " << error << "\n";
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
    if (!options.reportPath.empty()) {
        // The report replaces no input of the batch.
        for (const Item& item : items) {
            struct stat st;
            if (!item.done && stat(item.path.c_str(), &st) == 0 && report.Replaces(st)) {
                std::cerr << "pfsconv: the report " << PrintableName(options.reportPath) << " is the input "
                          << PrintableName(item.path) << " of the batch; choose another --report\n";
                return kExitInputOutput;
            }
        }
        std::string error;
        if (!report.Open(error)) {
            std::cerr << "pfsconv: " << error << "\n";
            return kExitInputOutput;
        }
    }
    return Batch(options, format, std::move(items), outFd.Get(), options.reportPath.empty() ? nullptr : &report)
        .Run();
}

}  // namespace pfsconv
