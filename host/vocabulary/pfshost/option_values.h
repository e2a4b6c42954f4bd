// The values of the conversion options as pfsconv's command line and the C
// interface take them, with the same messages when a value is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pfshost/export.h"
#include "pfshost/format.h"

namespace pfshost {

// A format name (any of ParseFormat's); nullopt with a message otherwise.
PFSHOST_API std::optional<Format> ParseFormatValue(std::string_view value, std::string& error);

// A wrapping width, 0 to 10000 columns (0 = no wrapping); nullopt with a
// message otherwise.
PFSHOST_API std::optional<int> ParseWidthValue(std::string_view value, std::string& error);

// A size of temporary files ("4G", "500M", "1024K", a number of bytes; 0
// for no limit); nullopt with a message otherwise.
PFSHOST_API std::optional<std::uint64_t> ParseTemporaryLimitValue(std::string_view value, std::string& error);

// A whole number from low to high, written in decimal; nullopt otherwise.
PFSHOST_API std::optional<long> ParseWholeNumber(std::string_view text, long low, long high);

}  // namespace pfshost
