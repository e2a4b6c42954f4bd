// JSON string literals and hex for the host's and the converter's JSON
// outputs (the trace, --identify --json, --info, the batch report).
#pragma once

#include <string>
#include <string_view>

namespace pfshost {

// A JSON string literal for text.  Bytes that are no well-formed UTF-8
// become U+FFFD (file names may hold any bytes); control characters are
// escaped.
std::string JsonString(std::string_view text);

// Lower-case hex of bytes.
std::string Hex(std::string_view bytes);

}  // namespace pfshost
