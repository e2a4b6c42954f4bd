/*
 * Reads the start of an input into a buffer sized to the smaller of its size and the limit,
 * repeating after short reads.
 */
#include "host/input/input_head.h"

#include <algorithm>

namespace pfshost {

std::vector<std::uint8_t> ReadHead(Input& input, std::size_t most) {
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(input.Size(), most)));
    std::size_t have = 0;
    while (have < head.size()) {
        const std::int64_t got = input.ReadAt(have, head.data() + have, head.size() - have);
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    // Drops the zero bytes that no read filled.
    head.resize(have);
    return head;
}

}  // namespace pfshost
