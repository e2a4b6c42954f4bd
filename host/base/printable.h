// The form in which a file name is shown in messages, warnings and progress
// lines: PrintableName, part of the library's interface, declared in
// pfshost/text.h (defined in printable.cpp), shows a backslash as this
// platform's file names need; the rule itself takes the choice.
#pragma once

#include <string>
#include <string_view>

#include "pfshost/text.h"

namespace pfshost {

// How a backslash is shown.  Where it can be part of a file's name (POSIX)
// it is doubled, so that a name holding the four characters \x01 and one
// holding the control byte 0x01 (shown as the escape \x01) cannot be taken
// for each other.  Where it only separates folders (Windows) it stays as it
// is, so that the path shown can be pasted back on the command line; no
// Windows name holds a control character, so an escape there still stands
// for one name only.
enum class Backslash { kDoubled, kAsIs };

#ifdef _WIN32
inline constexpr Backslash kPlatformBackslash = Backslash::kAsIs;
#else
inline constexpr Backslash kPlatformBackslash = Backslash::kDoubled;
#endif

// PrintableName with the backslash shown as given.
std::string PrintableName(std::string_view name, Backslash backslash);

}  // namespace pfshost
