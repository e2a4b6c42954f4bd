// Finding the next byte of a set in text, for the writers' escaping
// (Markdown's markup bytes, HTML's entities): most text holds none of
// them, and is passed over four bytes to a branch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pfshost {

// Whether each byte value is in the set (1) or not (0): bytes, so that
// four look-ups join in one test.
using ByteSet = std::array<std::uint8_t, 256>;

// The first index at or after from at which text holds a byte of set;
// text.size() when none is.
inline std::size_t FindInSet(std::string_view text, std::size_t from, const ByteSet& set) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = from;
    for (; i + 4 <= n; i += 4)
        if (set[p[i]] | set[p[i + 1]] | set[p[i + 2]] | set[p[i + 3]]) break;
    for (; i < n; ++i)
        if (set[p[i]]) return i;
    return n;
}

}  // namespace pfshost
