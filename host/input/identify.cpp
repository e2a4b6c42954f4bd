// Identifying an opened input from its first bytes.
#include "host/input/identify.h"

namespace pfshost {

std::optional<Identification> IdentifySource(InputSource& in, const std::string& name, std::string& refusal) {
    std::uint8_t prefix[kIdentifyBytes] = {};
    const std::int64_t n = in.ReadAt(0, prefix, sizeof prefix);
    // Returns with refusal untouched; the reason for a failed read is in in.Error().
    if (n < 0) return std::nullopt;
    const std::span<const std::uint8_t> head(prefix, static_cast<std::size_t>(n));
    std::optional<Identification> kind = IdentifyBytes(head);
    // The message gets the same bytes that were judged, cut to what was really read.
    if (!kind) refusal = UnidentifiedMessage(name, head);
    return kind;
}

}  // namespace pfshost
