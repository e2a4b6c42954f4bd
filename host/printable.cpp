#include "printable.h"

#include <cstdint>

namespace pfshost {

namespace {

constexpr std::uint8_t kTab = 0x09, kNewline = 0x0A, kReturn = 0x0D, kEscape = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80, kLastC1 = 0x9F;

// The length of the well-formed UTF-8 sequence at text[i] of two bytes or
// more and its code point; 0 when the bytes there are no such sequence
// (a lone continuation byte, an overlong form, a surrogate, past U+10FFFF,
// or cut short).
std::size_t Sequence(std::string_view text, std::size_t i, char32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = at(i);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1Fu, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0Fu, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

void PutHex(std::string& out, std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0Fu];
}

}  // namespace

std::string PrintableName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const std::uint8_t byte = static_cast<std::uint8_t>(name[i]);
        if (byte >= 0x20 && byte < kDelete) {
            if (byte == '\\') out += '\\';
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = byte >= 0x80 ? Sequence(name, i, cp) : 0;
        if (length > 0 && (cp < kFirstC1 || cp > kLastC1)) {
            out.append(name.substr(i, length));
            i += length;
            continue;
        }
        // A control, DEL or a byte of no well-formed sequence, one byte at a
        // time (a C1 control's two bytes both come here).
        const std::size_t count = length > 0 ? length : 1;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t b = static_cast<std::uint8_t>(name[i + k]);
            switch (b) {
            case kTab: out += "\\t"; break;
            case kNewline: out += "\\n"; break;
            case kReturn: out += "\\r"; break;
            case kEscape: out += "\\e"; break;
            default: PutHex(out, b); break;
            }
        }
        i += count;
    }
    return out;
}

}  // namespace pfshost
