// Batch mode (-r, --files-from, --output-dir) runs its workers as POSIX
// processes; on Windows pfsconv converts one document at a time.  Disk
// images and archives are read only where the batch is (this build has
// neither The Sleuth Kit nor libarchive): asked for one, it says so.
#include <iostream>

#include "batch.h"
#include "path_kind.h"
#include "pfshost/text.h"

namespace pfsconv {

int RunBatch(const CliOptions& o) {
    const bool image = !o.recurseDir.empty() && IsRegularFile(o.recurseDir);
    if (image || o.images || o.carve != pfshost::WalkOptions::Carve::None || !o.deleted) {
        std::cerr << "pfsconv: " << (image ? pfshost::PrintableName(o.recurseDir) + ": " : std::string())
                  << kNoImagesMessage << "\n";
        return kExitUsage;
    }
    std::cerr << "pfsconv: batch mode (-r, --files-from, --output-dir) is POSIX-only for now; "
                 "convert one document at a time on Windows\n";
    return kExitUsage;
}

}  // namespace pfsconv
