/*
 * Clamps a region's reads to its own length before passing them to the input beneath, and gathers
 * the short reads of an input into one full read.
 */
#include "host/containers/region_input.h"

#include <algorithm>

namespace pfshost {

std::int64_t RegionInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= length_) return 0;
    // The return above keeps this subtraction from wrapping: at offset 90 of a 100-byte region, at
    // most 10 bytes are asked for.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - offset));
    return whole_.ReadAt(offset_ + offset, buffer, n);
}

std::int64_t ReadFully(Input& input, std::uint64_t offset, void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t n = input.ReadAt(offset + done, bytes + done, count - done);
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

}  // namespace pfshost
