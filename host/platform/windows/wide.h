// UTF-8, the host's form of every text, to and from the UTF-16 of the
// Windows wide-character functions, and the system's words for an error.
#pragma once

#include <string>

namespace pfshost::windows {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// The system's message for GetLastError's code, without its line end.
std::string SystemMessage(unsigned long code);

}  // namespace pfshost::windows
