// The forms in which names and text go into messages and reports: a file
// name as it may be shown on a terminal, JSON strings and names, hex, and
// the UTF-8 check of a name.
#pragma once

#include <string>
#include <string_view>

#include "pfshost/export.h"

namespace pfshost {

// name as it may be written to a terminal or a log line, so that no name can
// end a line, forge one or drive the terminal.  Well-formed, printable UTF-8
// stays as it is; every other byte is an escape: \t \n \r for tab, newline
// and carriage return, \e for ESC, and \xHH (lower-case hex) for the other
// C0 controls, DEL, the C1 controls (each of their two bytes) and each byte
// that is no part of well-formed UTF-8.  A backslash is \\ on POSIX systems,
// where it can be part of a name, so that every shown form stands for one
// name only; on Windows, where it separates folders, it stays as it is, so
// that a path shown can be given again.  Machine-readable outputs (the
// JSON trace, --identify --json, --info, the report's path fields) take
// names exactly, never in this form.
PFSHOST_API std::string PrintableName(std::string_view name);

// A JSON string literal for text, quotes included.  Bytes that are no
// well-formed UTF-8 become U+FFFD (file names may hold any bytes); control
// characters are escaped.
PFSHOST_API std::string JsonString(std::string_view text);

// A name as JSON members: "key":"name", and, when the name is not UTF-8
// (so that the string holds U+FFFD in place of some bytes), "keyHex" with
// its exact bytes in hex.  Without the braces or a leading comma.
PFSHOST_API std::string JsonName(std::string_view key, std::string_view name);

// Lower-case hex of bytes.
PFSHOST_API std::string Hex(std::string_view bytes);

// True when text is well-formed UTF-8.
PFSHOST_API bool ValidUtf8(std::string_view text);

}  // namespace pfshost
