// What the walk of an image or archive, a child process of its own, and
// the batch say to each other over the walk's socket.  Before it copies an
// entry's bytes the walk asks leave for its size (Ask); the batch answers
// when it has room for one more entry, Go, or Refuse when the entry alone
// would pass the temporary limit.  Then the entry comes (Entry), its bytes
// in an unnamed temporary file riding along as a descriptor, with where it
// lies; a part of the container that could not be walked comes as a
// Problem, and the walk's end as End.  So the walk holds at most one
// entry's copy at a time, and the batch only the few it has queued.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pfshost/containers.h"
#include "pfshost/origin.h"
#include "system.h"

namespace pfsconv {

enum class WalkTag : char {
    Ask = 'q',
    Go = 'y',
    Refuse = 'n',
    Entry = 'e',
    Problem = 'p',
    End = 'z',
};

struct WalkMessage {
    WalkTag tag = WalkTag::End;
    std::uint64_t size = 0;           // Ask: the entry's bytes; Entry: the bytes copied
    pfshost::SourceOrigin origin;     // Entry, Problem
    pfshost::ContainerProblemKind problem = pfshost::ContainerProblemKind::NotAContainer;
    std::string message;              // Entry: why no bytes came; Problem: what went wrong; End: why not opened
    bool opened = false;              // End: as WalkResult's
    std::uint64_t entries = 0, problems = 0;
    FdGuard content;                  // Entry: the copy of its bytes, when they came
};

// Sends m (with m.content's descriptor for an Entry); false when the
// socket did not take it.
bool SendWalkMessage(int socketFd, const WalkMessage& m);
// Receives the next message; false when the socket closed or what came is
// no message whole.
bool ReceiveWalkMessage(int socketFd, WalkMessage& m);

}  // namespace pfsconv
