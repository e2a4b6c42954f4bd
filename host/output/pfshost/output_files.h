// The temporary files of outputs written whole, for a caller that writes
// outputs the same way beside the library's (the batch): where the file
// system gives no unnamed temporary file, an output is written to
// ".NAME.pfsconv-" and six characters beside it (NAME cut short where the
// whole would pass 255 bytes), held locked while it is
// written, and renamed onto NAME when complete.  POSIX only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pfshost/export.h"

namespace pfshost {

// What of the output's name its temporary files carry: the whole name, or
// where that would take a temporary name past the 255 bytes a folder's
// entry may have, as much of its start as fits (never part of a UTF-8
// character).
PFSHOST_API std::string TemporaryStem(std::string_view output);
// The temporary file's name for the output named output, but for its six
// last characters: ".STEM.pfsconv-", at most 249 bytes.
PFSHOST_API std::string TemporaryPrefix(std::string_view output);
// The stem (TemporaryStem) of the outputs that a folder's entry would be
// the temporary file of; nullopt when the entry is no such name.
PFSHOST_API std::optional<std::string> LeftoverOf(std::string_view entry);
// Removes the entry of the folder open as dirFd only when it is what a
// killed writer left: a regular file of this user that no living writer
// holds locked, never a link or anything else.  True when it was removed.
PFSHOST_API bool RemoveLeftover(int dirFd, const char* entry);

}  // namespace pfshost
