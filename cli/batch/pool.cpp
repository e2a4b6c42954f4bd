// The batch's worker pool: handing a job to an idle worker, starting one
// where the pool has room, gathering answers and ended workers, retiring
// them, stopping those past the time limit, and stopping or ending all.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol.h"
#include "read_progress.h"
#include "report.h"
#include "run.h"
#include "system.h"
#include "worker.h"

namespace pfsconv {

// Hands the job to an idle worker, starting one where the pool has room.
void Batch::Dispatch(Running job) {
    int error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Worker* worker = IdleWorker(job, error);
        if (worker == nullptr) {
            Abandon(job, "cannot start a worker for " + PrintableName(job.record.path) + ": " + Errno(error) +
                             "; lower -j or free some memory");
            return;
        }
        if (Hand(*worker, job)) return;
        // The worker died while idle: start another.
        error = errno;
        Retire(static_cast<std::size_t>(worker - workers_.data()));
    }
    Abandon(job, "cannot start a worker for " + PrintableName(job.record.path) + ": " + Errno(error));
}

// Sends the job to the worker, whose job it becomes; false when the
// worker cannot take it (it died while idle).
bool Batch::Hand(Worker& worker, Running& job) {
    if (!SendJob(worker.socket.Get(), job.index, job.record.path, job.inFd.Get(),
                 job.converting ? job.outFd.Get() : -1, job.origin)) {
        return false;
    }
    job.started = Clock::now();
    job.lastRead = job.started;
    worker.job = std::move(job);
    return true;
}

// Hands the input prepared ahead to the worker that has just answered,
// before that answer's output is placed, so that the worker waits for none
// of the batch's own work.  A worker that cannot take it leaves it to the
// run's next Dispatch.
void Batch::HandReady(Worker& worker) {
    if (!ready_ || interrupted_ || worker.job) return;
    if (Hand(worker, *ready_)) ready_.reset();
}

// A job no worker took: its temporary output goes; its input, read by
// no worker, gets no digest.
void Batch::Abandon(Running& job, std::string message) {
    ReportRecord r = std::move(job.record);
    if (job.converting) {
        job.outFd.Reset();
        unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
        r.outcome = Outcome::OutputError;
        r.message = std::move(message);
    }
    Record(job, std::move(r));
}

Worker* Batch::IdleWorker(const Running& pending, int& error) {
    for (Worker& w : workers_) {
        if (!w.job) return &w;
    }
    if (workers_.size() >= static_cast<std::size_t>(jobs_)) {
        error = EAGAIN;
        return nullptr;
    }
    return StartWorker(pending, error);
}

Worker* Batch::StartWorker(const Running& pending, int& error) {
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
        if (ready_) {
            close(ready_->dirFd.Release());
            close(ready_->inFd.Release());
            close(ready_->outFd.Release());
        }
        for (int fd : {pending.inFd.Get(), pending.outFd.Get(), pending.dirFd.Get(), signals_.Get()}) {
            if (fd >= 0) close(fd);
        }
        CloseWalkInChild();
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
int Batch::Retire(std::size_t at) {
    Worker& w = workers_[at];
    w.socket.Reset();
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
    return status;
}

// Waits up to ms for answers, ended workers and signals.
void Batch::Gather(int ms) {
    std::vector<pollfd>& fds = polled_;
    fds.clear();
    fds.push_back({signals_.Get(), POLLIN, 0});
    for (const Worker& w : workers_) fds.push_back({w.socket.Get(), POLLIN, 0});
    // The walk of an image, when it has something to say (not while it waits for leave to).
    const bool walk = walk_ != nullptr && !walk_->client.Asking();
    if (walk) fds.push_back({walk_->client.Socket(), POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), ms);
    if (signals_.Get() < 0 || (ready > 0 && fds[0].revents != 0)) ReadSignals();
    if (ready <= 0) return;
    if (walk && fds.back().revents != 0) ReadWalk();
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

// A conversion is stopped at the limit.  Hashing an input has no limit
// of its own, since a large input takes long, but one whose reads give
// nothing for as long is stopped: it would hold its worker for ever.
void Batch::StopLateWorkers() {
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

void Batch::StopAll() {
    for (Worker& w : workers_) kill(w.pid, SIGKILL);
    while (!workers_.empty()) {
        std::optional<Running> job = std::move(workers_.back().job);
        Retire(workers_.size() - 1);
        if (!job) continue;
        if (!job->converting) {
            Record(*job, std::move(job->record));
            continue;
        }
        unlinkat(job->dirFd.Get(), job->tempName.c_str(), 0);
        ReportRecord r = std::move(job->record);
        r.outcome = Outcome::Interrupted;
        r.message = "the batch was interrupted before " + PrintableName(r.path) +
                    " was converted; nothing was written for it";
        Record(*job, std::move(r));
    }
}

// Idle workers end when their socket closes.
void Batch::EndWorkers() {
    for (Worker& w : workers_) w.socket.Reset();
    while (!workers_.empty()) Retire(workers_.size() - 1);
}

}  // namespace pfsconv
