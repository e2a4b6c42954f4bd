/*
 * Writes text as JSON strings and bytes as hex. JsonString replaces ill-formed bytes before it
 * escapes, which loses them, so JsonName adds the hex of the whole name beside the string.
 */
#include "host/base/json_string.h"

#include <cstdio>

#include "host/base/utf8.h"

namespace pfshost {

std::string JsonString(std::string_view text) {
    const std::string s = WellFormedUtf8(text);
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters where char
    // is signed.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\f': out += "\\f"; break;
        case '\b': out += "\\b"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonName(std::string_view key, std::string_view name) {
    // key goes in unescaped, so it must hold nothing that JSON would escape.
    std::string out = "\"" + std::string(key) + "\":" + JsonString(name);
    if (!ValidUtf8(name)) out += ",\"" + std::string(key) + "Hex\":\"" + Hex(name) + "\"";
    return out;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) {
        const auto v = static_cast<unsigned char>(b);
        // High digit first: 0xE9 gives "e9".
        out += kDigits[v >> 4];
        out += kDigits[v & 0x0F];
    }
    return out;
}

}  // namespace pfshost
