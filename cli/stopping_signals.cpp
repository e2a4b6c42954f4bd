#include "stopping_signals.h"

#include <signal.h>

// Windows has none of these but SIGINT and SIGTERM, which signals.cpp
// handles itself there.
#ifndef _WIN32
namespace pfsconv {

std::vector<int> OutsideStoppingSignals() {
    std::vector<int> signals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                                SIGVTALRM, SIGPROF, SIGPIPE, SIGPOLL, SIGPWR,  SIGSTKFLT};
    // The C library keeps the first real-time signals for itself; SIGRTMIN
    // is the first it leaves to programs.
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

std::vector<int> FaultSignals() { return {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}; }

}  // namespace pfsconv
#endif
