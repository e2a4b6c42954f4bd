// How much the temporary files of this process may hold at once: the spool
// of a paragraph too long for memory, the bytes of a piped input past what
// memory keeps, a package written to a pipe.  Past the limit a conversion
// fails with a message naming it, rather than filling the disk (or, where
// the temporary folder is in memory, the memory).
#pragma once

#include <cstdint>

#include "pfshost/export.h"

namespace pfshost {

inline constexpr std::uint64_t kDefaultTemporaryLimit = std::uint64_t{4} << 30;   // 4 GiB

// Sets the limit for every conversion this process makes from now on
// (pfsconv's --temp-limit); 0 means no limit.
PFSHOST_API void SetTemporaryLimit(std::uint64_t bytes) noexcept;
PFSHOST_API std::uint64_t TemporaryLimit() noexcept;

}  // namespace pfshost
