// Batch mode (-r, --files-from, --output-dir) runs its workers as POSIX
// processes; on Windows pfsconv converts one document at a time.
#include <iostream>

#include "batch.h"

namespace pfsconv {

int RunBatch(const CliOptions&) {
    std::cerr << "pfsconv: batch mode (-r, --files-from, --output-dir) is POSIX-only for now; "
                 "convert one document at a time on Windows\n";
    return kExitUsage;
}

}  // namespace pfsconv
