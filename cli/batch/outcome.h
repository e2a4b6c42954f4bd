// What happened to one input of a batch, and the name each outcome has in
// the report (and, where --identify finds the same, on its lines).
#pragma once

#include <string_view>

#include "pfshost/containers.h"

namespace pfsconv {

// The outcomes of the kinds of container problems stand this far past
// their kinds, so that each problem's outcome and name follow from its kind.
inline constexpr int kFirstProblemOutcome = 100;

constexpr int ProblemValue(pfshost::ContainerProblemKind kind) {
    return kFirstProblemOutcome + static_cast<int>(kind);
}

enum class Outcome {
    Converted,      // output written
    NotADocument,   // skipped: none of the seven kinds
    NotAFile,       // skipped: a link, a device, a directory named in a list
    Exists,         // skipped: the output exists and --force was not given
    InputError,     // the input could not be read
    OutputError,    // the output could not be written
    ModuleError,    // the module could not be loaded
    Timeout,        // the worker ran out of time and was stopped
    MemoryLimit,    // the document needed more memory than a worker may use
    Crashed,        // the worker died of a fault (SIGSEGV, SIGABRT, ...)
    Killed,         // the worker was killed from outside (SIGKILL, SIGTERM, ...)
    Interrupted,    // the batch was stopped (SIGINT) while this one ran
    NotStarted,     // the batch was stopped before this one was begun
    WalkFailed,     // the walk of a disk image or archive died or stopped answering
    // A part of a disk image or archive that could not be walked (one
    // record each; the rest of the container is still converted): one for
    // each kind of problem, named as the kind is.
    NotAnImage = ProblemValue(pfshost::ContainerProblemKind::NotAContainer),
    ImageEmpty = ProblemValue(pfshost::ContainerProblemKind::Empty),
    CarvedUnopened = ProblemValue(pfshost::ContainerProblemKind::CarvedUnopened),
};

// The status of each kind of problem.
constexpr Outcome ProblemOutcome(pfshost::ContainerProblemKind kind) { return static_cast<Outcome>(ProblemValue(kind)); }

// Whether the outcome is one of a kind of container problem.
constexpr bool IsProblemKind(Outcome outcome) { return static_cast<int>(outcome) >= kFirstProblemOutcome; }

// "converted", "not-a-document", ...
constexpr std::string_view OutcomeName(Outcome outcome) {
    if (IsProblemKind(outcome)) {
        return pfshost::ContainerProblemName(
            static_cast<pfshost::ContainerProblemKind>(static_cast<int>(outcome) - kFirstProblemOutcome));
    }
    switch (outcome) {
        case Outcome::Converted: return "converted";
        case Outcome::NotADocument: return "not-a-document";
        case Outcome::NotAFile: return "not-a-file";
        case Outcome::Exists: return "output-exists";
        case Outcome::InputError: return "input-error";
        case Outcome::OutputError: return "output-error";
        case Outcome::ModuleError: return "module-error";
        case Outcome::Timeout: return "timeout";
        case Outcome::MemoryLimit: return "memory-limit";
        case Outcome::Crashed: return "crashed";
        case Outcome::Killed: return "killed";
        case Outcome::Interrupted: return "interrupted";
        case Outcome::NotStarted: return "not-started";
        case Outcome::WalkFailed: return "image-walk-failed";
        default: break;
    }
    return "unknown";
}

// Whether the outcome is a problem of an image or archive's walk.
constexpr bool IsContainerProblem(Outcome outcome) { return outcome == Outcome::WalkFailed || IsProblemKind(outcome); }

}  // namespace pfsconv
