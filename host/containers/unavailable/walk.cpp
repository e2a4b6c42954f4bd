// The walker of builds without The Sleuth Kit and libarchive (Windows, the
// page, a Linux build whose machine lacks them): it reads no image or
// archive and says so, with what to use instead.
#include "pfshost/containers.h"
#include "pfshost/messages.h"

namespace pfshost {

bool ContainersSupported() { return false; }

WalkResult WalkContainer(const std::string& path, const WalkOptions&, ContainerVisitor& visitor) {
    WalkResult result;
    result.message = "cannot read " + InputName(path) +
                     ": this build reads no disk images or archives; use the Linux build of pfsconv made with The Sleuth"
                     " Kit and libarchive, or unpack the archive or copy the files off the image and convert them as"
                     " files";
    ContainerProblem problem;
    problem.kind = ContainerProblemKind::Unsupported;
    problem.where.levels.push_back({path, "", "", -1, false});
    problem.message = result.message;
    visitor.Problem(problem);
    result.problems = 1;
    return result;
}

}  // namespace pfshost
