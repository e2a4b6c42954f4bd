// Windows only: the wide-character (UTF-16) strings of the Windows
// functions, such as a program's arguments from wmain, as UTF-8, the
// library's form of every text.
#pragma once

#ifdef _WIN32

#include <string>

#include "pfshost/export.h"

namespace pfshost::windows {

// wide as UTF-8.
PFSHOST_API std::string Utf8(const std::wstring& wide);

}  // namespace pfshost::windows

#endif
