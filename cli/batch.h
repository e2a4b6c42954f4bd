// Batch conversion, identification and document information, called by
// pfsconv's main.
#pragma once

#include "options.h"

namespace pfsconv {

// What pfsconv says when asked for a disk image or archive in a build
// without the libraries that read them (the Windows and web builds).
inline constexpr const char* kNoImagesMessage =
    "this build reads no disk images or archives (it is built without The Sleuth Kit and libarchive); "
    "use pfsconv on Linux for them, or convert the files copied out of the image";

// Converts many documents: -r DIR, --files-from FILE|-, or several INPUTs
// with --output-dir.  Answers the exit status.
int RunBatch(const CliOptions& options);

// --identify: identifies each input, or each file of -r DIR or of
// --files-from.  Answers the exit status.
int RunIdentify(const CliOptions& options);

// --info: describes each input.  Answers the exit status.
int RunInfo(const CliOptions& options);

}  // namespace pfsconv
