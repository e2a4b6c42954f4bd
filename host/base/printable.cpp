/*
 * Escapes a name of arbitrary bytes for display. A single left-to-right pass sorts what stands at
 * each position: printable ASCII is copied, a well-formed UTF-8 sequence outside the C1 controls
 * is copied whole, and the rest goes out as backslash escapes. The one-argument overload supplies
 * the platform's backslash choice and leaves the work to the other.
 */
#include "host/base/printable.h"

#include <cstdint>

#include "host/base/utf8.h"

namespace pfshost {

namespace {

constexpr std::uint8_t kTab = 0x09, kNewline = 0x0A, kReturn = 0x0D, kEscape = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80, kLastC1 = 0x9F;

// High digit first and two digits each time, so a hex digit that follows in the name is not taken
// for part of the escape.
void PutHex(std::string& out, std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0Fu];
}

}  // namespace

std::string PrintableName(std::string_view name) { return PrintableName(name, kPlatformBackslash); }

std::string PrintableName(std::string_view name, Backslash backslash) {
    std::string out;
    out.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const std::uint8_t byte = static_cast<std::uint8_t>(name[i]);
        if (byte >= 0x20 && byte < kDelete) {
            if (byte == '\\' && backslash == Backslash::kDoubled) out += '\\';
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        char32_t cp = 0;
        // ASCII controls and DEL skip the decoder: it would accept them as one-byte sequences, and
        // the next test would copy them raw.
        const std::size_t length = byte >= 0x80 ? DecodeUtf8(name, i, cp) : 0;
        if (length > 0 && (cp < kFirstC1 || cp > kLastC1)) {
            out.append(name.substr(i, length));
            i += length;
            continue;
        }
        // A control, DEL or a byte of no well-formed sequence, one byte at a
        // time (a C1 control's two bytes both come here).
        const std::size_t count = length > 0 ? length : 1;
        // The bytes C2 85 (U+0085) come here with length 2 and show as \xc2\x85; a stray FF has
        // length 0, counts as one byte and shows as \xff.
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
