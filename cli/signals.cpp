#include "signals.h"

#include <signal.h>
#include <unistd.h>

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
// sanitizers' runtime, whose report of a fault comes first).
void HandleStopping(int sig, bool onlyInPlaceOfDefault) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    if (onlyInPlaceOfDefault && ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL)) return;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = &OnStopSignal;
    // Reset on entry, so that the signal raised again ends pfsconv; a
    // fault's comes back once the handler returns, and ends it too.
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
}
#endif

}  // namespace

void HandleSignalsForOneFile(const std::string& input) {
    const std::string message = "pfsconv: converting " + pfshost::PrintableName(pfshost::InputName(input)) +
                                " was stopped: it reached the CPU time limit (ulimit -t); nothing was written; "
                                "raise the limit\n";
    gCpuLimitLength = std::min(message.size(), sizeof gCpuLimitMessage);
    std::memcpy(gCpuLimitMessage, message.data(), gCpuLimitLength);

#ifdef _WIN32
    // The C runtime resets the handler to the default action on entry too.
    for (int sig : {SIGINT, SIGTERM, SIGBREAK}) ::signal(sig, &OnStopSignal);
#else
    for (int sig : OutsideStoppingSignals()) HandleStopping(sig, false);
    for (int sig : FaultSignals()) HandleStopping(sig, true);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sa.sa_handler = &OnCpuLimit;
    ::sigaction(SIGXCPU, &sa, nullptr);
    // Past the file-size limit a write fails (EFBIG) instead.
    ::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace pfsconv
