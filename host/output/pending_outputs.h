// The registry of temporary outputs that exist right now, so that a
// program stopped by a signal can remove them.
#pragma once

#include <vector>

#include "pfshost/export.h"

namespace pfshost {

// One temporary output while it may exist.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput() { Release(); }

    // Makes the temporary file with mkstemp from templ (a name ending in
    // XXXXXX, with its NUL), written straight into a slot that already
    // counts as naming a file, so that a signal at any moment finds the
    // file once it exists (before, the name matches no file, and removing
    // it does nothing).  The name made is copied back into templ.
    // Answers what mkstemp answers.
    int Create(std::vector<char>& templ);
    // Links the unnamed file fd under a new name made from templ as Create
    // makes one, in a slot that counts as naming a file once the link is
    // made (POSIX).  The name made is copied back into templ.  Answers
    // what linkat answers.
    int Link(int fd, std::vector<char>& templ);
    // The file is gone or in place: a signal no longer removes it.
    void Release();

private:
    int slot_ = -1;
};

// Removes every temporary output that exists right now; safe to call from
// a signal handler.  Part of the library's interface, declared for outside
// programs in pfshost/convert.h.
PFSHOST_API void RemovePendingOutputs() noexcept;

}  // namespace pfshost
