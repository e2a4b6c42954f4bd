// Signals of single-file mode and --info: no signal that can be handled
// leaves a half-made output or a LibreOffice running.  A stopping signal
// (any whose default ends the process, a fault's too) stops LibreOffice,
// removes the unfinished output and then ends pfsconv as the signal would;
// the CPU time limit (SIGXCPU) gives a one-line message and status 3; past
// the file-size limit (SIGXFSZ) the write fails and is reported as any
// failed write.
#pragma once

#include <string>

namespace pfsconv {

// input: the document being converted, as messages name it.
void HandleSignalsForOneFile(const std::string& input);

// The CPU time limit ends pfsconv with message (one line, no newline) and
// status 3.  A limit whose soft value is its hard one (as `ulimit -t`
// sets it) would let the system kill pfsconv without a word: the soft
// value is lowered a second below the hard one, so that the signal comes
// first.  Called again, it only changes the message.
void StopAtCpuLimitSaying(const std::string& message);

}  // namespace pfsconv
