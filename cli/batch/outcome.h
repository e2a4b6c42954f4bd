// What happened to one input of a batch, and the name each outcome has in
// the report (and, where --identify finds the same, on its lines).
#pragma once

#include <string_view>

namespace pfsconv {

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
    // A part of a disk image or archive that could not be walked (one
    // record each; the rest of the container is still converted).
    ImageTruncated,         // the image or archive ends before its own structures say
    ImageDamaged,           // a file system's structures cannot be read
    ImageLoop,              // a directory chain leads back into itself
    ImagePartitionPastEnd,  // a partition table entry points past the image's end
    ImageEmpty,             // all zeros, or no file system and nothing carved
    NotAnImage,             // the file is no image or archive this build reads
    ArchiveDamaged,         // an archive member or header cannot be read
    ArchiveExpansionLimit,  // the archives expanded past the limit of one walk
    ArchiveDepthLimit,      // archives nested deeper than the walk follows
    ImageReadError,         // the image file itself could not be read
    ImageUnsupported,       // a type this build's libraries do not read
    CarvedUnopened,         // carving found candidates that did not open as documents
    WalkFailed,             // the walk died or stopped answering
};

// "converted", "not-a-document", ...
constexpr std::string_view OutcomeName(Outcome outcome) {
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
        case Outcome::ImageTruncated: return "image-truncated";
        case Outcome::ImageDamaged: return "image-damaged";
        case Outcome::ImageLoop: return "image-loop";
        case Outcome::ImagePartitionPastEnd: return "image-partition-past-end";
        case Outcome::ImageEmpty: return "image-empty";
        case Outcome::NotAnImage: return "not-an-image";
        case Outcome::ArchiveDamaged: return "archive-damaged";
        case Outcome::ArchiveExpansionLimit: return "archive-expansion-limit";
        case Outcome::ArchiveDepthLimit: return "archive-depth-limit";
        case Outcome::ImageReadError: return "image-read-error";
        case Outcome::ImageUnsupported: return "image-unsupported";
        case Outcome::CarvedUnopened: return "carved-unopened";
        case Outcome::WalkFailed: return "image-walk-failed";
    }
    return "unknown";
}

// Whether the outcome is a problem of an image or archive's walk.
constexpr bool IsContainerProblem(Outcome outcome) { return outcome >= Outcome::ImageTruncated; }

}  // namespace pfsconv
