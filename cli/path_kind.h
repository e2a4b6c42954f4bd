// Whether a path given on the command line names a regular file (through
// a link too: it was named), for the modes that take a disk image where a
// folder could stand (-r IMAGE).  Paths are UTF-8 on every system.
#pragma once

#include <string>

namespace pfsconv {

bool IsRegularFile(const std::string& path);

}  // namespace pfsconv
