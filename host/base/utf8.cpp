/*
 * Decodes, checks, repairs and encodes UTF-8. Decoding has two layers: the first accepts any
 * sequence of the right shape, the second also rejects values that are no Unicode scalar value.
 * The checking and repairing loops advance by the length the second layer gives, where 0 means
 * that no sequence starts at that byte. Callers pass a position inside the text, since the lead
 * byte is read without a bounds check.
 */
#include "host/base/utf8.h"

#include <cstdint>

namespace pfshost {

std::size_t DecodeUtf8Form(std::string_view text, std::size_t at, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    std::size_t length = 0;
    // least is the smallest value that needs this length. C0 AF has the shape of two bytes but
    // yields 0x2F, below 0x80, and is refused as overlong.
    char32_t value = 0, least = 0;
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        // A continuation byte (80 to BF) or F8 to FF cannot lead a sequence.
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 =
        // 0xE9.
        value = (value << 6) | (byte(at + k) & 0x3Fu);
    }
    if (value < least) return 0;
    cp = value;
    return length;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& cp) {
    char32_t value = 0;
    const std::size_t length = DecodeUtf8Form(text, at, value);
    // ED A0 80 has a valid form but decodes to the surrogate D800, so it answers 0. On failure the
    // caller's cp is left untouched.
    if (length == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    cp = value;
    return length;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    char32_t cp = 0;
    return DecodeUtf8(text, at, cp);
}

bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string WellFormedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = Utf8SequenceLength(text, i);
        // Stepping a single byte lets decoding resume at the next possible lead, so a surrogate's
        // three bytes become three replacement characters.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC. Surrogates
// are not refused here, so the caller has to keep them out.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace pfshost
