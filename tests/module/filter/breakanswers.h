// The host's answers to a break and whether each asks the module to stop:
// only the low 16 bits of the answer count, and only their value 1 stops.
// Held to the module called directly and to the shared module as a host
// loads it.
#pragma once

#include <cstdint>

namespace filtertest {

struct BreakAnswer {
    std::int32_t answer;
    bool stops;
};

inline constexpr BreakAnswer kBreakAnswers[] = {
    {1, true},
    {0x10001, true},
    {static_cast<std::int32_t>(0xFFFF0001u), true},
    {static_cast<std::int32_t>(0x80000001u), true},
    {0, false},
    {0x10000, false},
    {2, false},
    {0x101, false},
    {-1, false},
    {static_cast<std::int32_t>(0x80000000u), false},
};

}  // namespace filtertest
