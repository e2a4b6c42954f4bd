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
    }
    return "unknown";
}

}  // namespace pfsconv
