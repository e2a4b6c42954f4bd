// The batch's worker pool: handing a job to an idle worker (or one with
// room in its queue), starting one where the pool has room, and retiring
// one that has ended, its jobs not begun handed again.
#include <fcntl.h>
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
        // The worker died: start another.
        error = errno;
        Ended(static_cast<std::size_t>(worker - workers_.data()));
    }
    Abandon(job, "cannot start a worker for " + PrintableName(job.record.path) + ": " + Errno(error));
}

// Sends the job to the worker, whose job it becomes (after those it holds
// already); false when the worker cannot take it (it died).
bool Batch::Hand(Worker& worker, Running& job) {
    const bool sent = job.own ? SendInputs(worker.socket.Get(), std::span<const std::size_t>(&job.index, 1))
                              : SendJob(worker.socket.Get(), job.index, job.record.path, job.inFd.Get(),
                                        job.converting ? job.outFd.Get() : -1, job.origin);
    if (!sent) return false;
    job.started = Clock::now();
    job.lastRead = job.started;
    worker.jobs.push_back(std::move(job));
    return true;
}

// Hands the input prepared ahead to the worker that has just answered,
// before that answer's output is placed, so that the worker waits for none
// of the batch's own work.  A worker that cannot take it leaves it to the
// run's next Dispatch.
void Batch::HandReady(Worker& worker) {
    if (!ready_ || interrupted_ || worker.jobs.size() >= kWorkerQueue) return;
    if (Hand(worker, *ready_)) ready_.reset();
}

// A job no worker took: its temporary output goes; its input, read by
// no worker, gets no digest.  One a worker would have opened itself is
// opened here, so that its record is the same as any other's.
void Batch::Abandon(Running& job, std::string message) {
    if (job.own) {
        if (std::optional<Running> opened = Prepare(job.index, false)) Abandon(*opened, std::move(message));
        return;
    }
    ReportRecord r = std::move(job.record);
    if (job.converting) {
        job.outFd.Reset();
        unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
        r.outcome = Outcome::OutputError;
        r.message = std::move(message);
    }
    Record(job, std::move(r));
}

// An idle worker, else a new one where the pool has room, else the one
// with the fewest jobs where it has room for one more.
Worker* Batch::IdleWorker(const Running& pending, int& error) {
    Worker* least = nullptr;
    for (Worker& w : workers_) {
        if (w.jobs.empty()) return &w;
        if (w.jobs.size() < kWorkerQueue && (least == nullptr || w.jobs.size() < least->jobs.size())) least = &w;
    }
    if (workers_.size() < static_cast<std::size_t>(jobs_)) return StartWorker(pending, error);
    if (least == nullptr) error = EAGAIN;
    return least;
}

namespace {

// In a new worker: nothing of a job of the batch's stays open.
void CloseJob(Running& job) {
    close(job.dirFd.Release());
    close(job.inFd.Release());
    close(job.outFd.Release());
}

}  // namespace

Worker* Batch::StartWorker(const Running& pending, int& error) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        error = errno;
        return nullptr;
    }
    FdGuard mine(pair[0]), theirs(pair[1]);
    FdGuard answer(memfd_create("pfsconv-answer", MFD_CLOEXEC));
    FindingsPage findings;
    if (answer.Get() < 0 || findings.Get() == nullptr) {
        error = answer.Get() < 0 ? errno : ENOMEM;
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
            for (Running& job : w.jobs) CloseJob(job);
        }
        if (ready_) CloseJob(*ready_);
        for (Running& job : requeued_) CloseJob(job);
        close(leftoverFolder_.Release());
        for (int fd : {pending.inFd.Get(), pending.outFd.Get(), pending.dirFd.Get(), signals_.Get()}) {
            if (fd >= 0) close(fd);
        }
        CloseWalkInChild();
        RunWorker(theirs.Get(), answer.Get(), convert_, ownSetting_, *findings.Get(), oldMask_);
    }
    if (pid < 0) {
        error = errno;
        return nullptr;
    }
    Worker w;
    w.pid = pid;
    w.socket = std::move(mine);
    w.answer = std::move(answer);
    w.findings = std::move(findings);
    workers_.push_back(std::move(w));
    return &workers_.back();
}

// A worker that no longer takes jobs: what it sent before it ended (the
// digest of the document it was converting when it died, answers of those
// before) is taken first, then it is retired.
void Batch::Ended(std::size_t at) {
    Heard heard = Heard::Message;
    while (heard == Heard::Message) heard = Hear(at);
    if (heard == Heard::Retired) return;
    if (heard == Heard::Nothing) kill(workers_[at].pid, SIGKILL);   // its socket failed, not the worker
    Retire(at, true);
}

// Waits for the end of a worker that was stopped now, whose socket may
// still hold what it sent before.
void Batch::Reap(std::size_t at) {
    int status = 0;
    while (waitpid(workers_[at].pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits for its end and removes a worker that has ended or is stopped
// now; answers its wait status.  When it died working (diedWorking), the
// job it was on gets its record from that death; the jobs it had not
// begun go to another worker.
int Batch::Retire(std::size_t at, bool diedWorking) {
    Worker& w = workers_[at];
    w.socket.Reset();
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::deque<Running> jobs = std::move(w.jobs);
    const FindingsPage findings = std::move(w.findings);
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
    if (diedWorking && !jobs.empty()) {
        Died(jobs.front(), status, findings.Get());
        jobs.pop_front();
    }
    for (Running& job : jobs) Requeue(std::move(job), findings.Get());
    return status;
}

// A job whose worker ended before it answered, to be handed again as if
// it had never been: what its worker may have begun of it is undone.
void Batch::Requeue(Running job, const JobFindings* findings) {
    if (job.own) {
        TakeBack(job, findings);
        ReportRecord r;
        r.path = std::move(job.record.path);
        job.record = std::move(r);
        job.converting = true;
    } else if (job.converting && job.outFd.Get() >= 0) {
        // The worker shared the output's file and its offset.
        if (ftruncate(job.outFd.Get(), 0) != 0 || lseek(job.outFd.Get(), 0, SEEK_SET) != 0) {
            Abandon(job, "cannot start the output of " + PrintableName(job.record.path) + " again: " + Errno(errno));
            return;
        }
    }
    job.timedOut = false;
    job.bytesRead.reset();
    requeued_.push_back(std::move(job));
}

// A job the batch was stopped before it began: its temporary output goes,
// and it is recorded as not begun, as those after it are (an image's entry
// among its image's records).
void Batch::NotBegun(Running& job) {
    job.outFd.Reset();
    if (!job.tempName.empty()) unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
    ReportRecord r = Skipped(job.record.path, Outcome::NotStarted,
                             "the batch was interrupted before " + PrintableName(job.record.path) +
                                 " was begun; nothing was written for it");
    r.origin = job.record.origin;
    Record(job, std::move(r));
}

// Idle workers end when their socket closes.
void Batch::EndWorkers() {
    for (Worker& w : workers_) w.socket.Reset();
    while (!workers_.empty()) Retire(workers_.size() - 1, false);
}

}  // namespace pfsconv
