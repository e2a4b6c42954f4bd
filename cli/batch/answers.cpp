// A worker's answer, or its death before it answered, made into the record
// of the document it had: converted, hashed, or failed, and why.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "pfshost/convert.h"
#include "own_job.h"
#include "protocol.h"
#include "report.h"
#include "run.h"

namespace pfsconv {

namespace {

// The signals a worker dies of when it faults; any other came from outside.
bool IsFault(int sig) {
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGABRT || sig == SIGTRAP ||
           sig == SIGSYS;
}

}  // namespace

// The answer of a worker that hashed an input: the record made for it
// gets the size and digest, or becomes an input error.
void Batch::Hashed(Running& job, const WorkerAnswer& answer) {
    if (answer.sha256.empty()) {
        Unreadable(job, answer.message);
        return;
    }
    ReportRecord r = std::move(job.record);
    r.size = answer.size;
    r.sha256 = answer.sha256;
    Record(job, std::move(r));
}

// An input that could not be hashed is an input error; its size is
// still the one the system told.
void Batch::Unreadable(Running& job, std::string message) {
    ReportRecord r = Skipped(job.record.path, Outcome::InputError, std::move(message));
    r.size = job.record.size;
    Record(job, std::move(r));
}

void Batch::Answered(std::size_t at) {
    Worker& worker = workers_[at];
    Running job = std::move(worker.jobs.front());
    worker.jobs.pop_front();
    if (!worker.jobs.empty()) {
        // The worker goes on to its next at once.
        worker.jobs.front().started = Clock::now();
        worker.jobs.front().lastRead = worker.jobs.front().started;
    }
    WorkerAnswer answer;
    const bool read =
        ReadAnswer(std::span<const char>(message_.data(), messageLength_), worker.answer.Get(), answer);
    if (!read) {
        // Not to be trusted with another document: what it may have
        // placed of this one goes, and those it holds go to another.
        kill(worker.pid, SIGKILL);
        Reap(at);
        TakeBack(job, worker.findings.Get());
        Retire(at, false);
    } else if (answer.last) {
        Retire(at, false);   // before anything more is handed to it
    } else {
        HandReady(worker);
    }
    if (!job.converting) {
        // Without an answer the record stands without a digest.
        if (read) Hashed(job, answer);
        else Record(job, std::move(job.record));
        return;
    }
    ReportRecord r = std::move(job.record);
    r.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
    auto discard = [&] { unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0); };

    if (!read) {
        if (!job.own) discard();
        r.outcome = Outcome::Crashed;
        r.message = "the conversion of " + PrintableName(r.path) + " ended without an answer that could be read; "
                    "please report it with the file";
        Record(job, std::move(r));
        return;
    }
    if (job.own) {
        // The worker placed it itself and said what became of it.
        ReportRecord own = OwnRecord(r.path, answer);
        own.seconds = answer.timed ? r.seconds : 0;
        Record(job, std::move(own));
        return;
    }
    r.size = answer.size;
    r.sha256 = answer.sha256;
    if (!answer.kind.empty()) r.kind = answer.kind;
    if (answer.typeId != 0) r.typeId = static_cast<std::uint16_t>(answer.typeId);
    r.warnings = answer.warnings;
    r.lost = answer.lost;
    r.outcome = OutcomeOfStatus(answer.status);
    if (r.outcome != Outcome::Converted) {
        discard();
        r.message = answer.message;
        r.lost.clear();
    } else {
        PlaceOutput(job, r);
        if (!r.output.empty()) r.outputSha256 = answer.outputSha256;
    }
    Record(job, std::move(r));
}

// The worker converting job ended (status from waitpid) before it
// answered; findings: what it had found of an input it opened itself.
void Batch::Died(Running& job, int status, const JobFindings* findings) {
    if (!job.converting) {
        if (job.timedOut) {
            Unreadable(job, "reading " + PrintableName(job.record.path) + " gave nothing for " + TimeoutText() +
                                " and was stopped; check the disk or the file system it lies on, or give a "
                                "larger --timeout");
            return;
        }
        // Its record stands, without the digest the worker did not give.
        Record(job, std::move(job.record));
        return;
    }
    ReportRecord r = Begun(job, findings);
    r.seconds = std::chrono::duration<double>(Clock::now() - job.started).count();
    const std::string& path = r.path;
    if (job.own) TakeBack(job, findings);
    else unlinkat(job.dirFd.Get(), job.tempName.c_str(), 0);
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
    Record(job, std::move(r));
}

std::string Batch::TimeoutText() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g s", options_.timeoutSeconds);
    return buffer;
}

}  // namespace pfsconv
