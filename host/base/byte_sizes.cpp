/*
 * Turns sizes written by people into byte counts, and byte counts back into short text, both from
 * one table of units. Parsing reads the digits first and leaves the rest to the suffix look-up;
 * anything unrecognised or too large gives nullopt.
 */
#include "host/base/byte_sizes.h"

#include <array>

namespace pfshost {

namespace {

struct Unit {
    char letter;
    const char* name;
    unsigned shift;
};

// Largest first: ByteSizeText takes the first unit that fits, so another order would change its
// answers.
constexpr std::array<Unit, 4> kUnits = {{{'T', "TiB", 40}, {'G', "GiB", 30}, {'M', "MiB", 20}, {'K', "KiB", 10}}};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The shift a suffix stands for ("", "K", "KB", "KiB", ...); nullopt when
// it is none of them.
std::optional<unsigned> SuffixShift(std::string_view suffix) {
    if (suffix.empty()) return 0u;
    for (const Unit& u : kUnits) {
        if (Upper(suffix[0]) != u.letter) continue;
        const std::string_view rest = suffix.substr(1);
        if (rest.empty() || rest == "B" || rest == "b" || rest == "iB" || rest == "ib") return u.shift;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ParseByteSize(std::string_view text) {
    std::size_t digits = 0;
    std::uint64_t value = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        const auto d = static_cast<std::uint64_t>(text[digits] - '0');
        // Tested before the multiplication, which would otherwise wrap round unnoticed.
        if (value > (UINT64_MAX - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    if (digits == 0) return std::nullopt;
    const std::optional<unsigned> shift = SuffixShift(text.substr(digits));
    if (!shift) return std::nullopt;
    // For T the bound is 2^24 - 1: 16777215T passes, while 16777216T would be 2^64 and is refused.
    if (*shift > 0 && value > (UINT64_MAX >> *shift)) return std::nullopt;
    return value << *shift;
}

std::string ByteSizeText(std::uint64_t bytes) {
    for (const Unit& u : kUnits) {
        const std::uint64_t one = std::uint64_t{1} << u.shift;
        // 1572864 bytes are 1.5 MiB, neither whole nor ten, so they fall through to 1536 KiB.
        if (bytes >= one && (bytes % one == 0 || bytes >= one * 10)) {
            return std::to_string(bytes >> u.shift) + " " + u.name;
        }
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace pfshost
