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

// A name as JSON members: "key":"name", and, when the name is not UTF-8
// (so that the string holds U+FFFD in place of some bytes), "keyHex" with
// its exact bytes in hex.  Without the braces or a leading comma.
std::string JsonName(std::string_view key, std::string_view name);

}  // namespace pfshost
