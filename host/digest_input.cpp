// What the digest is made of, on every platform that has one: an input's
// bytes, and the digest's bytes written as hex.
#include <cstdint>
#include <vector>

#include "digest.h"
#include "hostfile.h"

namespace pfshost {

std::string HexDigest(const unsigned char* digest, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0x0F];
    }
    return out;
}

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
