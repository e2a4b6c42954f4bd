// A file found in a level is either a document for the visitor or a
// container of its own (a zip on a floppy, a floppy image in a zip), then
// walked in turn as a level below, up to maxDepth levels below the
// outermost.  Deeper containers are said once per walk and skipped.
#include <algorithm>
#include <vector>

#include "host/containers/walk_state.h"
#include "host/input/input_head.h"

namespace pfshost {
namespace {

ContainerKind Sniff(Input& content) { return SniffContainer(ReadHead(content, kSniffBytes), content.Size()); }

// The level the file makes: its path inside the level above and where it
// lay there.
SourceOrigin InnerLevel(const SourceOrigin& origin) {
    SourceOrigin inner;
    inner.levels = origin.levels;
    std::string name;
    for (const std::string& part : origin.path) name += name.empty() ? part : "/" + part;
    inner.levels.push_back({name, "", "", origin.partition, origin.deleted});
    return inner;
}

}  // namespace

bool HandOver(WalkState& state, const SourceOrigin& origin, Input& content) {
    if (state.stopped) return false;
    const ContainerKind kind = Sniff(content);
    if (kind == ContainerKind::None) {
        ++state.entries;
        if (!state.visitor.Entry(origin, content)) state.stopped = true;
        return !state.stopped;
    }
    SourceOrigin inner = InnerLevel(origin);
    if (static_cast<int>(inner.levels.size()) - 1 > state.options.maxDepth) {
        if (!state.depthReported) {
            state.depthReported = true;
            Report(state, ContainerProblemKind::DepthLimit, inner,
                   LevelName(inner) + " is nested more than " + std::to_string(state.options.maxDepth) +
                       " levels deep below " + origin.levels[0].name +
                       " and is not walked (nor any deeper one): unpack it and walk it on its own");
        }
        return true;
    }
    if (kind == ContainerKind::Archive) {
        if (!state.expansionStopped) WalkArchiveInput(state, content, inner);
    } else {
        inner.levels.back().type = "raw";
        WalkImageInput(state, content, inner);
    }
    return !state.stopped;
}

}  // namespace pfshost
