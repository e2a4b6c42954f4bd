// How many bytes a worker has read so far, as the system counts them: a
// worker that only hashes an input reads nothing else, so a count that
// stands still tells a read that hangs (a stalled network or FUSE file
// system) from one that is merely long.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace pfsconv {

// The bytes process pid has read (its "rchar" in /proc/PID/io); nullopt
// where the system does not tell.
std::optional<std::uint64_t> BytesReadBy(pid_t pid);

}  // namespace pfsconv
