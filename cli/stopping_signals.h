// The signals that end pfsconv by default and that it can catch, so that
// none of them leaves a temporary output behind: those that come from
// outside (a user, a terminal, a timer, a real-time signal), and those of a
// fault, which may come from outside too (kill -SEGV).
#pragma once

#include <vector>

namespace pfsconv {

// From outside: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 and 2, the
// timers', SIGPIPE, SIGPOLL, SIGPWR, SIGSTKFLT and every real-time signal.
std::vector<int> OutsideStoppingSignals();
// A fault's: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS.
std::vector<int> FaultSignals();

}  // namespace pfsconv
