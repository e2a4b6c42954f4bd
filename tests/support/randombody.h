// Bodies of random bytes, weighted towards the bytes that mean something to
// one of the readers, from a small deterministic generator: the same seed
// gives the same bodies on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/docbuilder.h"

namespace pfstest {

class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed | 1u) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    std::uint32_t state_;
};

// size bytes, a third of them any byte, the rest line ends, attribute
// prefixes, stars, command letters and the like; then the end-of-text byte
// 0x0E when asked.
Bytes RandomBody(Random& rng, std::size_t size, bool withEndOfText);

}  // namespace pfstest
