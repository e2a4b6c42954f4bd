// The worker: a process of the batch's pool that converts one document
// after another, each handed to it over its socket either as the open
// input (the file the batch examined, not whatever the name leads to by
// now) and the open temporary output, or as the index of an input that it
// opens, converts and places itself (own_job.h); and hashes, handed
// without an output, each input that the batch does not convert.
#pragma once

#include <signal.h>

#include "findings.h"
#include "own_job.h"
#include "pfshost/convert.h"

namespace pfsconv {

// The worker's life, in the process forked for it: its signals (mask
// restored, SIGINT left to the batch) and limits (no core, an address
// space, a CPU time per document), then one job after another until the
// batch closes the socket.  findings: where it notes what it finds of the
// inputs it opens itself.  Never returns.
[[noreturn]] void RunWorker(int socketFd, int answerFd, const pfshost::ConvertOptions& options,
                            const OwnJobSetting& own, JobFindings& findings, const sigset_t& mask);

}  // namespace pfsconv
