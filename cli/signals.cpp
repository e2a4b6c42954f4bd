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
#include "pfshost/office.h"
#include "pfshost/text.h"
#include "options.h"
#ifndef _WIN32
#include "stopping_signals.h"
#endif

namespace pfsconv {

namespace {

// The message for the CPU time limit, made before any signal can come.
char gCpuLimitMessage[4096];
std::size_t gCpuLimitLength = 0;

// Stopped: stop LibreOffice if it runs for the document, remove the
// unfinished output, then die of the signal.
extern "C" void OnStopSignal(int sig) {
    pfshost::StopOffice();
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
// Handles sig with OnStopSignal unless it was ignored when pfsconv started
// (nohup), or, for a fault's, unless someone else handles it already (the
// sanitizers' runtime, whose report of a fault comes first).  One call
// sets the handler and tells what it replaced, which is put back when it
// was to be kept: with every signal held (HandleSignalsForOneFile), none
// meets the handler in between, and an ignored one sent meanwhile is
// dropped when its disposition is put back.
void HandleStopping(int sig, bool onlyInPlaceOfDefault) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = &OnStopSignal;
    // Reset on entry, so that the signal raised again ends pfsconv; a
    // fault's comes back once the handler returns, and ends it too.
    sa.sa_flags = SA_RESETHAND;
    struct sigaction old {};
    if (::sigaction(sig, &sa, &old) != 0) return;
    const bool keep = old.sa_handler == SIG_IGN ||
                      (onlyInPlaceOfDefault && ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL));
    if (keep) ::sigaction(sig, &old, nullptr);
}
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
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    for (int sig : OutsideStoppingSignals()) HandleStopping(sig, false);
    for (int sig : FaultSignals()) HandleStopping(sig, true);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    // Past the file-size limit a write fails (EFBIG) instead.
    ::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace pfsconv
