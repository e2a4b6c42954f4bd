// The digest of an input's bytes, read in pieces.
#include <cstdint>
#include <vector>

#include "host/input/digest_input.h"

#include "host/input/hostfile.h"
#include "host/platform/digest.h"

namespace pfshost {

std::string Sha256Of(InputSource& input) {
    Sha256 digest;
    std::vector<char> buffer(std::size_t{1} << 16);
    std::uint64_t offset = 0;
    while (offset < input.Size()) {
        const std::int64_t got = input.ReadAt(offset, buffer.data(), buffer.size());
        if (got <= 0) return "";
        if (!digest.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return "";
        offset += static_cast<std::uint64_t>(got);
    }
    return digest.Hex();
}

}  // namespace pfshost
