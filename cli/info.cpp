// Placeholder until --info lands: says so and fails as a usage error.
#include "batch.h"

#include <iostream>

namespace pfsconv {

int RunInfo(const CliOptions&) {
    std::cerr << "pfsconv: --info is not available in this build yet; use --identify\n";
    return kExitUsage;
}

}  // namespace pfsconv
