// Identifying an opened input from its first bytes.
#include "host/input/identify.h"

namespace pfshost {

std::optional<Identification> IdentifySource(InputSource& in) {
    std::uint8_t prefix[kIdentifyBytes] = {};
    const std::int64_t n = in.ReadAt(0, prefix, sizeof prefix);
    if (n < 0) return std::nullopt;
    return IdentifyBytes(std::span<const std::uint8_t>(prefix, static_cast<std::size_t>(n)));
}

}  // namespace pfshost
