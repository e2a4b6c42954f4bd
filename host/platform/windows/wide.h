// UTF-8, the host's form of every text, to and from the UTF-16 of the
// Windows wide-character functions, and the system's words for an error.
// Utf8 is part of the library's interface: pfshost/wide.h.
#pragma once

#include <string>

#include "pfshost/wide.h"

namespace pfshost::windows {

std::wstring Wide(const std::string& utf8);
// The system's message for GetLastError's code, without its line end.
std::string SystemMessage(unsigned long code);

}  // namespace pfshost::windows
