// Every option of pfsconv, and the command-line parser that fills them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pfshost/containers.h"
#include "pfshost/convert.h"
#include "pfshost/temporary_limit.h"

namespace pfsconv {

// Exit statuses, documented in --help and the README: the host's, and
// pfsconv's own for warnings with --fail-if-warnings.
using pfshost::kExitConverted;
using pfshost::kExitInputOutput;
using pfshost::kExitNotADocument;
using pfshost::kExitUsage;
inline constexpr int kExitWarnings = 4;

// The code page of the characters when -e names none.
inline constexpr const char* kDefaultEncoding = "CP437";

struct CliOptions {
    std::vector<std::string> inputs;     // INPUT ("-" = standard input)
    std::string output;                  // -o OUTPUT ("" or "-" = standard output)
    std::optional<pfshost::Format> format;   // -t; nullopt = from the output's extension
    int width = 0;                       // -w
    bool headers = true;                 // --no-headers clears it
    std::optional<bool> commands;        // --commands, --no-commands; unset: as the format has it
    std::string encoding = kDefaultEncoding;   // -e
    std::string modulePath;              // --module
    bool failIfWarnings = false;         // --fail-if-warnings
    bool quiet = false;                  // -q: no warnings on standard error
    bool verbose = false;                // -v: with --identify, why a file is no document
    std::uint64_t tempLimit = pfshost::kDefaultTemporaryLimit;   // --temp-limit; 0 = none

    bool identify = false;               // --identify
    bool json = false;                   // --json (with --identify)
    bool help = false;                   // -h, --help
    bool version = false;                // -V, --version
    bool listEncodings = false;          // --list-encodings

    // Batch conversion (cli/batch/).
    std::string recurseDir;              // -r DIR
    std::string outputDir;               // --output-dir DIR
    int jobs = 0;                        // -j N; 0 = one per processor core
    double timeoutSeconds = 5;           // --timeout SECONDS; 0 = none
    bool force = false;                  // --force: overwrite existing outputs
    std::string filesFrom;               // --files-from FILE|-
    std::string reportPath;              // --report FILE
    bool info = false;                   // --info
    // Disk images and archives (cli/batch/, pfshost/containers.h).
    bool images = false;                 // --images: walk those found in a batch
    pfshost::WalkOptions::Carve carve = pfshost::WalkOptions::Carve::None;   // --carve[=all]
    bool deleted = true;                 // --no-deleted clears it

    // The walk of an image or archive these stand for.
    pfshost::WalkOptions Walk() const;

    std::vector<std::string> given;      // the options given, as written ("-w", "--to")

    // The conversion options these stand for (format resolved by the caller).
    pfshost::ConvertOptions Convert(pfshost::Format resolved) const;
};

// Parses argv into options.  On a usage error answers false with a message
// (without the "pfsconv:" prefix) in error.
bool ParseCommandLine(int argc, char** argv, CliOptions& options, std::string& error);

// The format to write: -t, else from the output's extension, else text.
// Answers nullopt with a message when the extension names no format.
std::optional<pfshost::Format> ResolveFormat(const CliOptions& options, const std::string& output,
                                             std::string& error);

// Refuses options that would do nothing in the mode and format chosen:
// --json without --identify, batch options without a batch, conversion
// options with --identify or --info, and those of CheckFormatOptions when
// -t gives the format.  Answers false with a usage message.
bool CheckOptionsApply(const CliOptions& options, std::string& error);
// Refuses -w with another format than text, and --no-headers,
// --commands or --no-commands with the JSON trace, which keeps everything.
bool CheckFormatOptions(const CliOptions& options, pfshost::Format format, std::string& error);

// The text of --help.
std::string HelpText();

}  // namespace pfsconv
