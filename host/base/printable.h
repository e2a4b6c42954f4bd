// The form in which a file name is shown in messages, warnings and progress
// lines, so that no name can end a line, forge one or drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace pfshost {

// name as it may be written to a terminal or a log line.  Well-formed,
// printable UTF-8 stays as it is, so ordinary names read unchanged.  Every
// other byte is written as an escape: \t \n \r for tab, newline and carriage
// return, \e for ESC, and \xHH (two lower-case hex digits) for the other C0
// controls, DEL, the C1 controls (U+0080..U+009F, each of their two bytes)
// and each byte that is no part of well-formed UTF-8.  A backslash is always
// written \\, so that every shown form stands for one name only.
// Names go to the machine-readable outputs (the JSON trace, --identify
// --json, --info, the batch report's path fields) exactly, never in this form.
std::string PrintableName(std::string_view name);

}  // namespace pfshost
