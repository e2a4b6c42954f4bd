// The batch's output tree: every output lies under the output directory
// whatever the input names hold, entered one component at a time and never
// through a symbolic link.
#pragma once

#include <string>
#include <vector>

#include "system.h"

namespace pfsconv {

// Opens (making where missing) the directory of an output, one component
// at a time below the output directory, never through a symbolic link.
// Answers an invalid descriptor with a message in error.
FdGuard OpenOutputDirectory(int rootFd, const std::vector<std::string>& dirs, const std::string& outRoot,
                            std::string& error);

}  // namespace pfsconv
