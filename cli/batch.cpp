// Placeholder until batch conversion lands: says so and fails as a usage error.
#include "batch.h"

#include <iostream>

namespace pfsconv {

int RunBatch(const CliOptions&) {
    std::cerr << "pfsconv: batch conversion (-r, --files-from, --output-dir) is not available in this "
                 "build yet; convert one INPUT at a time\n";
    return kExitUsage;
}

}  // namespace pfsconv
