// Decoding the module's characters (DOS code page bytes) into UTF-8.
// CodePage, a code page's table, is part of the library's interface:
// pfshost/code_page.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pfshost/code_page.h"

namespace pfshost {

// The DOS code pages -e offers, canonical names, those that this system
// can decode.
std::vector<std::string> DosCodePages();

// The canonical name of a code page name ("cp850", "IBM850", "850" give
// "CP850"); "" when it names none of DosCodePages' candidates.
std::string CanonicalCodePage(std::string_view name);

}  // namespace pfshost
