// The names of the kinds of container problems, as pfsconv's batch report
// and the C interface's image walk both give them.
#include "pfshost/containers.h"

namespace pfshost {

const char* ContainerProblemName(ContainerProblemKind kind) {
    switch (kind) {
        case ContainerProblemKind::NotAContainer: return "not-an-image";
        case ContainerProblemKind::Truncated: return "image-truncated";
        case ContainerProblemKind::DamagedFileSystem: return "image-damaged";
        case ContainerProblemKind::DirectoryLoop: return "image-loop";
        case ContainerProblemKind::PartitionPastEnd: return "image-partition-past-end";
        case ContainerProblemKind::Empty: return "image-empty";
        case ContainerProblemKind::DamagedArchive: return "archive-damaged";
        case ContainerProblemKind::ExpansionLimit: return "archive-expansion-limit";
        case ContainerProblemKind::DepthLimit: return "archive-depth-limit";
        case ContainerProblemKind::ReadError: return "image-read-error";
        case ContainerProblemKind::Unsupported: return "image-unsupported";
        case ContainerProblemKind::CarvedUnopened: return "carved-unopened";
    }
    return "";
}

}  // namespace pfshost
