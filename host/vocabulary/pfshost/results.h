// What a conversion or an identification answers: its status, the message
// that says what went wrong and what to do, and what was found.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pfshost/document.h"
#include "pfshost/export.h"
#include "pfshost/kinds.h"

namespace pfshost {

enum class Status {
    Converted,      // output written (possibly with warnings)
    NotADocument,   // the input is not one of the seven kinds
    InputError,     // the input cannot be read (missing, directory, too large, I/O)
    OutputError,    // the output cannot be written
    ModuleError,    // the module cannot be found or loaded
};

// pfsconv's exit statuses (its --help and the README list them); the C
// interface answers the same numbers.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitNotADocument = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInputOutput = 3;

// The exit status pfsconv uses for a status: kExitConverted,
// kExitNotADocument, or kExitInputOutput for an input, output or module
// error.
PFSHOST_API int ExitStatus(Status status);

struct ConvertResult {
    Status status = Status::Converted;
    std::string message;                // the error, naming the file, the cause and what to do
    std::vector<std::string> warnings;  // each names the file
    std::optional<Identification> kind; // set once identified
    DocumentFacts facts;                // set when converted
    std::vector<std::string> lost;      // when converted: what the format could not keep ("bold", ...)

    bool Ok() const { return status == Status::Converted; }
};

struct IdentifyResult {
    Status status = Status::Converted;  // Converted = identified
    std::string message;
    std::optional<Identification> kind;
};

}  // namespace pfshost
