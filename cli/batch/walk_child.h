// The walk of one image or archive, in a child process of its own, so that
// the parsing of a hostile image (The Sleuth Kit, libarchive) can crash,
// hang or eat memory without harm to the batch: each entry's bytes copied
// into an unnamed temporary file and sent to the batch, which converts it
// like a file of a folder (walk_protocol.h).
#pragma once

#include <signal.h>

#include <cstdint>
#include <string>

#include "pfshost/containers.h"

namespace pfsconv {

// What the walk copies of each entry: all of it, or only the head that
// identifies it (--identify).
enum class WalkCopy { Whole, Head };

// The walk's life in the process forked for it: its signals (mask
// restored, a terminal's left to the batch), no core, the address space of
// a conversion, then the walk, an Ask before each entry; ends after End or
// when the batch closes the socket.  Never returns.
[[noreturn]] void RunWalk(int socketFd, const std::string& path, const pfshost::WalkOptions& options, WalkCopy copy,
                          const sigset_t& mask);

}  // namespace pfsconv
