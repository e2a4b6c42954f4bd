// Batch conversion, identification and document information, called by
// pfsconv's main.
#pragma once

#include "options.h"

namespace pfsconv {

// Converts many documents: -r DIR, --files-from FILE|-, or several INPUTs
// with --output-dir.  Answers the exit status.
int RunBatch(const CliOptions& options);

// --identify: identifies each input, or each file of -r DIR or of
// --files-from.  Answers the exit status.
int RunIdentify(const CliOptions& options);

// --info: describes each input.  Answers the exit status.
int RunInfo(const CliOptions& options);

}  // namespace pfsconv
