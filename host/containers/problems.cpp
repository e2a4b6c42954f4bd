// Problems as the visitor hears them, and the names messages give levels.
#include "host/containers/walk_state.h"

#include "pfshost/text.h"

namespace pfshost {

void Report(WalkState& state, ContainerProblemKind kind, const SourceOrigin& where, std::string message) {
    ContainerProblem problem;
    problem.kind = kind;
    problem.where = where;
    problem.message = std::move(message);
    ++state.problems;
    state.lastProblem = problem.message;
    state.visitor.Problem(problem);
}

std::string LevelName(const SourceOrigin& where) {
    std::string name;
    for (const ContainerLevel& level : where.levels) {
        // The names come from outside (the user's path, an archive's members,
        // a file system's entries): shown printable.
        const std::string shown = PrintableName(level.name);
        name += name.empty() ? shown : ": " + shown;
    }
    return name.empty() ? std::string("the image") : name;
}

}  // namespace pfshost
