#include "worker.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert_one.h"
#include "memory_limit.h"
#include "own_job.h"
#include "pfshost/convert.h"
#include "pfshost/office.h"
#include "origin_codec.h"
#include "protocol.h"

namespace pfsconv {

namespace {

// One job as the batch opened it: its input converted into the output
// handed along (an entry of a disk image or archive records where it
// lies), or only hashed when no output came.
WorkerAnswer RunJob(int socketFd, const std::string& path, const std::string& origin, FdGuard& in, FdGuard& out,
                    const pfshost::ConvertOptions& options, double timeoutSeconds, AnswerReserve& reserve,
                    bool& exhausted) {
    const bool converting = out.Get() >= 0;
    LimitCpuForNextJob(timeoutSeconds, converting);
    if (!converting) return DigestOne(path, in.Get());
    std::optional<pfshost::ConvertOptions> inside;
    if (!origin.empty()) {
        inside = options;
        inside->origin.emplace();
        if (!DecodeOrigin(origin, *inside->origin)) _exit(70);
    }
    return ConvertOne(path, in.Get(), out.Get(), inside ? *inside : options, reserve, exhausted,
                      [socketFd](std::uint64_t size, const std::string& sha256) {
                          SendDigest(socketFd, size, sha256);
                      });
}

// Sends the answer; the worker ends after its last one.
void Answer(int socketFd, int answerFd, WorkerAnswer& answer, bool exhausted) {
    answer.last = exhausted;   // a fresh worker takes the next document
    if (!SendAnswer(socketFd, answerFd, answer)) _exit(70);
    if (answer.last) _exit(0);
}

}  // namespace

[[noreturn]] void RunWorker(int socketFd, int answerFd, const pfshost::ConvertOptions& options,
                            const OwnJobSetting& own, JobFindings& findings, const sigset_t& mask) {
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // A terminal sends these to the whole group: the batch decides when a
    // worker stops.
    for (int sig : {SIGINT, SIGHUP, SIGQUIT}) signal(sig, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXCPU, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    LimitConversionMemory();
    // One LibreOffice for all the documents this worker converts, started
    // before the first one so that its start counts against no document's
    // time limit.
    if (pfshost::WrittenByOffice(options.format)) pfshost::KeepOfficeRunning();
    AnswerReserve reserve;
    OwnJobs ownJobs(own);
    std::vector<std::size_t> inputs;
    for (;;) {
        std::string path, origin;
        FdGuard in, out;
        if (!ReceiveWork(socketFd, inputs, path, in, out, origin)) _exit(0);
        bool exhausted = false;
        if (inputs.empty()) {
            WorkerAnswer answer =
                RunJob(socketFd, path, origin, in, out, options, own.timeoutSeconds, reserve, exhausted);
            in.Reset();
            out.Reset();
            Answer(socketFd, answerFd, answer, exhausted);
            continue;
        }
        for (std::size_t index : inputs) {
            LimitCpuForNextJob(own.timeoutSeconds, true);
            WorkerAnswer answer = ownJobs.Run(index, options, socketFd, findings, reserve, exhausted);
            Answer(socketFd, answerFd, answer, exhausted);
        }
    }
}

}  // namespace pfsconv
