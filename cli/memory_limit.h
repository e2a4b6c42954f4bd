// The memory one conversion may use, in single-file mode and in each batch
// worker alike: an address-space limit far above what any of these
// documents needs, so that a damaged one fails with a message instead of
// being killed by the system (or taking the machine down with it).
#pragma once

#include <cstdint>

namespace pfsconv {

inline constexpr std::uint64_t kConversionAddressSpace = std::uint64_t{2} << 30;   // 2 GiB

// Sets the limit (lowering it only); not under AddressSanitizer, which
// reserves far more address space than it uses, nor on Windows, which has
// no such limit.
void LimitConversionMemory();

}  // namespace pfsconv
