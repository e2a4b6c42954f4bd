// What the workers say and when they stop: gathering their messages
// (every one that came at each wake-up) and their ends, stopping those
// past the time limit, and stopping all when the batch is stopped.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "own_job.h"
#include "protocol.h"
#include "read_progress.h"
#include "report.h"
#include "run.h"
#include "system.h"

namespace pfsconv {

// Takes one message of the worker at: the digest of the input it hashed,
// the record of one it opened itself and only hashes, or its answer.
Batch::Heard Batch::Hear(std::size_t at) {
    Worker& w = workers_[at];
    message_.resize(MaxAnswerMessage());   // once: it keeps that size
    const ssize_t got = recv(w.socket.Get(), message_.data(), message_.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Heard::Nothing;
    // A worker that died with a job still waiting in its socket resets it:
    // that is told once, ahead of what it sent before, which comes next.
    if (got < 0 && errno == ECONNRESET) return Heard::Message;
    // The socket ended: so did the worker.
    if (got <= 0) return Heard::Ended;
    // A datagram longer than the buffer reports its whole length and is no answer.
    const auto length = static_cast<std::size_t>(got);
    messageLength_ = length > message_.size() ? 0 : length;
    if (w.jobs.empty() || w.jobs.front().timedOut) return Heard::Message;
    Running& job = w.jobs.front();
    const std::span<const char> message(message_.data(), messageLength_);
    if (ReadDigest(message, job.record.size, job.record.sha256)) return Heard::Message;
    if (job.own && job.converting) {
        WorkerAnswer settled;
        if (ReadSettled(message, settled)) {
            job.record = OwnRecord(job.record.path, settled);
            job.converting = false;   // only hashed from now on, as any input the batch does not convert
            job.lastRead = Clock::now();
            return Heard::Message;
        }
    }
    const std::size_t workers = workers_.size();
    Answered(at);
    return workers_.size() == workers ? Heard::Message : Heard::Retired;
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
        if (fds[i + 1].revents == 0) continue;
        Heard heard = Heard::Message;
        while (heard == Heard::Message) heard = Hear(i);
        if (heard == Heard::Ended) Retire(i, true);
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
        if (w.jobs.empty() || w.jobs.front().timedOut) continue;
        Running& job = w.jobs.front();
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
    while (!workers_.empty()) StopWorker(workers_.size() - 1);
}

// The worker at, killed: the answers it sent before it ended are taken;
// the document it had begun was interrupted, those it had not are not
// begun.
void Batch::StopWorker(std::size_t at) {
    Reap(at);
    Heard heard = Heard::Message;
    while (heard == Heard::Message) heard = Hear(at);
    if (heard == Heard::Retired) return;
    std::deque<Running> jobs = std::move(workers_[at].jobs);
    const FindingsPage findings = std::move(workers_[at].findings);
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
    bool first = true;
    for (Running& job : jobs) {
        const bool begun = first || (job.own && findings.Get() != nullptr && findings.Get()->Of(job.index));
        first = false;
        if (!begun) {
            NotBegun(job);
            continue;
        }
        if (!job.converting) {
            Record(job, std::move(job.record));
            continue;
        }
        ReportRecord r = Begun(job, findings.Get());
        if (job.own) TakeBack(job, findings.Get());
        else unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
        r.outcome = Outcome::Interrupted;
        r.message = "the batch was interrupted before " + PrintableName(r.path) +
                    " was converted; nothing was written for it";
        Record(job, std::move(r));
    }
}

}  // namespace pfsconv
