// The platform's side of loading the module: finding, opening and closing
// a shared library and the places it is looked for (the page's build
// "opens" the module linked into it).  driver/module.cpp does the rest the
// same everywhere.
#pragma once

#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"

namespace pfshost::loader {

// The module's file name on this platform, "libpfsfilter.so".
extern const char* const kModuleFile;

// The library at path, or null and why not (in words for a message).
void* Open(const std::string& path, std::string& why);
// Its VwGetRtns, or null.
VwGetRtnsFn GetRtns(void* handle);
void Close(void* handle);

// Where the module is looked for when no path is given, in order.
std::vector<std::string> Candidates();

}  // namespace pfshost::loader
