/*
 * Builds a body with one step of the caller's generator for each byte, so a second body from the
 * same generator carries on the sequence.
 */
#include "support/randombody.h"

#include <iterator>

namespace pfstest {
namespace {

constexpr std::uint8_t kMeaningful[] = {
    0x00, 0x01, 0x02, 0x03, 0x07, 0x08, 0x0C, 0x0D, 0x0E, 0x20, 0x20, 0x2A, 0x40, 0x41, 0x48,
    0x4C, 0x50, 0x5B, 0x5D, 0x54, 0x4E, 0x80, 0xA0, 0xC1, 0xC2, 0xC5, 0xE9, 0xFF, 0xFF, 0x61};

}  // namespace

Bytes RandomBody(Random& rng, std::size_t size, bool withEndOfText) {
    Bytes body;
    for (std::size_t i = 0; i < size; ++i) {
        // One number serves twice: its remainder by 3 chooses the kind of byte, its bits from 8 up
        // the byte itself.
        const std::uint32_t r = rng.Next();
        if (r % 3 == 0) {
            body.push_back(static_cast<std::uint8_t>(r >> 8));
        } else {
            body.push_back(kMeaningful[(r >> 8) % std::size(kMeaningful)]);
        }
    }
    if (withEndOfText) body.push_back(0x0E);
    return body;
}

}  // namespace pfstest
