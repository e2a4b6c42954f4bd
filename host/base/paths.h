// The parts of a path the host names in messages and titles.
#pragma once

#include <string>

namespace pfshost {

// The last component ("-" stays "-"); trailing slashes are passed over.
std::string BaseName(const std::string& path);
// Everything before the last slash: "." without one, "/" for the root.
std::string DirName(const std::string& path);

}  // namespace pfshost
