// Builds without the image and archive libraries: nothing is a container,
// and a walk says so.
#include "pfshost/containers.h"

#include "host/base/printable.h"

namespace pfshost {

ContainerKind SniffContainer(std::span<const std::uint8_t>, std::uint64_t) { return ContainerKind::None; }

bool ContainersSupported() { return false; }

ContainerVisitor::~ContainerVisitor() = default;

WalkResult WalkContainer(const std::string& path, const WalkOptions&, ContainerVisitor&) {
    WalkResult result;
    result.message = "cannot read " + PrintableName(path) +
                     " as a disk image or archive: this build reads none (it was built without The Sleuth Kit "
                     "and libarchive); unpack or mount it with another tool and convert its files";
    return result;
}

std::vector<std::string> TreeOf(const SourceOrigin& origin) { return origin.path; }

}  // namespace pfshost
