// The state one WalkContainer call carries through every level it walks:
// the caller's options and visitor, what was handed over, the bytes the
// archives have expanded so far, and the problems said once per walk.
// Each walker of this folder (images, file systems, archives) takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pfshost/containers.h"
#include "pfshost/input.h"
#include "pfshost/origin.h"

namespace pfshost {

// What SniffContainer needs to see of a file: ISO 9660's signature lies at
// 0x8001.
inline constexpr std::size_t kSniffBytes = 0x8010;

struct WalkState {
    WalkState(const WalkOptions& walkOptions, ContainerVisitor& walkVisitor)
        : options(walkOptions), visitor(walkVisitor) {}
    const WalkOptions& options;
    ContainerVisitor& visitor;
    std::uint64_t entries = 0;
    std::uint64_t problems = 0;
    std::uint64_t expanded = 0;     // bytes copied out of archives, all levels together
    bool stopped = false;           // the visitor answered false
    bool expansionStopped = false;  // maxExpandedBytes reached: no archive is expanded any further
    bool depthReported = false;     // one DepthLimit problem per walk
    std::string lastProblem;        // the last problem's message
};

// Tells the visitor of a problem and counts it.
void Report(WalkState& state, ContainerProblemKind kind, const SourceOrigin& where, std::string message);

// How messages name the level an origin lies in: the outermost file, then
// each member inside it ("disk.img: DOCS/OLD.ZIP").
std::string LevelName(const SourceOrigin& where);

// Hands one regular file over: walked in turn when it is an image or
// archive itself (within maxDepth), else given to the visitor.  False once
// the walk is to stop.
bool HandOver(WalkState& state, const SourceOrigin& origin, Input& content);

// The walkers of each kind of level.  source is the level's bytes; where
// holds the levels down to and including this one.  The archive's walker
// answers false when source is no archive it reads (said as a problem).
void WalkImageInput(WalkState& state, Input& source, const SourceOrigin& where);
bool WalkArchiveInput(WalkState& state, Input& source, const SourceOrigin& where);

}  // namespace pfshost
