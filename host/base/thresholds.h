// The sizes past which the host takes the paths that large documents need
// (a paragraph's runs to a temporary file, a piped input's bytes to one, a
// streamed package entry deflated on a thread of its own).  A build with
// PFSHOST_SMALL_SIZES (the fuzz build) takes each at a few hundred bytes
// instead, so that short inputs take those paths too; what is written is
// the same either way.
#pragma once

#include <cstddef>

namespace pfshost {

#ifdef PFSHOST_SMALL_SIZES
inline constexpr bool kSmallSizes = true;
#else
inline constexpr bool kSmallSizes = false;
#endif

// ordinary, or small in a build of small sizes.
constexpr std::size_t Threshold(std::size_t ordinary, std::size_t small) { return kSmallSizes ? small : ordinary; }

}  // namespace pfshost
