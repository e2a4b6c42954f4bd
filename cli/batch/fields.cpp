/*
 * Fields are written one after another and read back with a position that moves past each, so a
 * reader must take them in the order they were put. The text abc becomes 3:abc and the number 42
 * becomes 2:42.
 */
#include "fields.h"

namespace pfsconv {

void PutString(std::string& out, const std::string& s) {
    out += std::to_string(s.size());
    out += ':';
    out += s;
}

void PutNumber(std::string& out, std::uint64_t value) { PutString(out, std::to_string(value)); }

bool GetString(const std::string& in, std::size_t& at, std::string& s) {
    const std::size_t colon = in.find(':', at);
    // Twelve digits at most keep the sum below from overflowing a 64-bit size.
    if (colon == std::string::npos || colon == at || colon - at > 12) return false;
    std::size_t length = 0;
    for (std::size_t i = at; i < colon; ++i) {
        if (in[i] < '0' || in[i] > '9') return false;
        length = length * 10 + static_cast<std::size_t>(in[i] - '0');
    }
    if (length > in.size() - colon - 1) return false;
    s = in.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

bool GetNumber(const std::string& in, std::size_t& at, std::uint64_t& value, std::uint64_t high) {
    std::string s;
    // Once GetString succeeds, at is past the field, even if its content is then refused.
    if (!GetString(in, at, s) || s.empty() || s.size() > 20) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying: after 1844674407370955161 a digit 5 still fits, a 6 does not.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    if (v > high) return false;
    value = v;
    return true;
}

bool GetNumber(const std::string& in, std::size_t& at, int& value, int high) {
    std::uint64_t v = 0;
    if (!GetNumber(in, at, v, static_cast<std::uint64_t>(high))) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace pfsconv
