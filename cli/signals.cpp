#include "signals.h"

#include <signal.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstring>

#include "pfshost/convert.h"
#include "pfshost/messages.h"
#include "pfshost/text.h"
#include "options.h"

namespace pfsconv {

namespace {

// The message for the CPU time limit, made before any signal can come.
char gCpuLimitMessage[4096];
std::size_t gCpuLimitLength = 0;

// Stopped: remove the unfinished output, then die of the signal.
extern "C" void OnStopSignal(int sig) {
    pfshost::RemovePendingOutputs();
    ::raise(sig);   // the handler was reset to the default action on entry
}

#ifndef _WIN32
extern "C" void OnCpuLimit(int) {
    pfshost::RemovePendingOutputs();
    if (::write(STDERR_FILENO, gCpuLimitMessage, gCpuLimitLength) < 0) {
        // Nothing more can be said.
    }
    ::_exit(kExitInputOutput);
}
#endif

#ifndef _WIN32
// Every signal whose default action ends the process and that a program
// may catch, but for those of a fault in pfsconv itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which are left to the system.
constexpr int kStoppingSignals[] = {SIGINT,    SIGTERM,  SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                    SIGALRM,   SIGVTALRM, SIGPROF, SIGPIPE, SIGPOLL, SIGPWR,
                                    SIGSTKFLT};
#endif

#ifndef _WIN32
// The kernel sends SIGKILL when the CPU time reaches the hard limit, and
// SIGXCPU only when it reaches a soft limit below it.
void LeaveRoomBelowTheHardCpuLimit() {
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) != 0 || cpu.rlim_max == RLIM_INFINITY) return;
    if (cpu.rlim_cur < cpu.rlim_max || cpu.rlim_max <= 1) return;
    cpu.rlim_cur = cpu.rlim_max - 1;
    ::setrlimit(RLIMIT_CPU, &cpu);
}
#endif

}  // namespace

void StopAtCpuLimitSaying(const std::string& message) {
#ifndef _WIN32
    // The handler never reads a message half-copied.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGXCPU);
    ::sigprocmask(SIG_BLOCK, &block, &old);
#endif
    const std::string line = "pfsconv: " + message + "\n";
    gCpuLimitLength = std::min(line.size(), sizeof gCpuLimitMessage);
    std::memcpy(gCpuLimitMessage, line.data(), gCpuLimitLength);
#ifndef _WIN32
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = &OnCpuLimit;
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(SIGXCPU, &sa, nullptr);
    LeaveRoomBelowTheHardCpuLimit();
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
#endif
}

void HandleSignalsForOneFile(const std::string& input) {
    StopAtCpuLimitSaying("converting " + pfshost::PrintableName(pfshost::InputName(input)) +
                         " was stopped: it reached the CPU time limit (ulimit -t); nothing was written; "
                         "raise the limit");

#ifdef _WIN32
    // The C runtime resets the handler to the default action on entry too.
    for (int sig : {SIGINT, SIGTERM, SIGBREAK}) ::signal(sig, &OnStopSignal);
#else
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = &OnStopSignal;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : kStoppingSignals) {
        // A signal ignored when pfsconv started (nohup) stays ignored.
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
    // Past the file-size limit a write fails (EFBIG) instead.
    ::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace pfsconv
