/*
 * Turns option text into checked values: a refused value gives nullopt and a message quoting it,
 * while a good one leaves error untouched. ParseWholeNumber does the width's range check and
 * writes no message itself.
 */
#include "pfshost/option_values.h"

#include <cerrno>
#include <cstdlib>

#include "host/base/byte_sizes.h"
#include "host/base/printable.h"

namespace pfshost {

std::optional<Format> ParseFormatValue(std::string_view value, std::string& error) {
    const auto format = ParseFormat(value);
    if (!format) {
        error = "unknown output format '" + PrintableName(value) +
                "'; choose text (txt), markdown (md), html (htm), json (jsonl), odt, fodt, pdf, docx or epub";
    }
    return format;
}

std::optional<int> ParseWidthValue(std::string_view value, std::string& error) {
    const auto n = ParseWholeNumber(value, 0, 10000);
    if (!n) {
        error = "width '" + PrintableName(value) + "' is not a number of columns from 0 to 10000 (0 means no wrapping)";
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

std::optional<std::uint64_t> ParseTemporaryLimitValue(std::string_view value, std::string& error) {
    const auto size = ParseByteSize(value);
    if (!size) {
        error = "temporary limit '" + PrintableName(value) +
                "' is not a size: give a number of bytes, or one with K, M, G or T after it (500M, 4G; 0 means none)";
    }
    return size;
}

std::optional<long> ParseWholeNumber(std::string_view text, long low, long high) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    // strtol reads up to a NUL, which a string_view need not have.
    const std::string s(text);
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale error would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // Text left over is refused: "80x" stops at the x, short of the string's end.
    if (errno != 0 || end != s.c_str() + s.size() || v < low || v > high) return std::nullopt;
    return v;
}

}  // namespace pfshost
