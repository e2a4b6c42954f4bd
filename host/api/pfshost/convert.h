// Converting one document: the entry points that pfsconv and the batch
// runner call.  Each loads the module (once per process and path), opens
// the input, identifies it, drives the module and writes the chosen format.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "pfshost/document.h"
#include "pfshost/export.h"
#include "pfshost/format.h"
#include "pfshost/input.h"
#include "pfshost/kinds.h"
#include "pfshost/options.h"
#include "pfshost/results.h"
#include "pfshost/summary.h"

namespace pfshost {

// Identifies a file ("-" = standard input, of which only the first bytes
// are read); the messages advise as advice says.
PFSHOST_API IdentifyResult IdentifyFile(const std::string& path, Advice advice = Advice::CommandLine);

// Converts input ("-" = standard input; a pipe is read as far as the
// document goes) into output ("-" or "" = standard output).  A file output is written to a temporary file beside
// it and renamed into place only when complete; on failure nothing is left
// behind and an existing output file is untouched.
PFSHOST_API ConvertResult ConvertFile(const std::string& input, const std::string& output,
                                      const ConvertOptions& options);

// Removes the temporary outputs of conversions still running, so that a
// program stopped by a signal leaves nothing half-written behind.  Safe to
// call from a signal handler.
PFSHOST_API void RemovePendingOutputs() noexcept;

// Converts a document held in memory; name is used in messages and titles.
PFSHOST_API ConvertResult ConvertBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                       std::ostream& out, const ConvertOptions& options);

// Converts an input the caller has opened (input.h) into out, as
// ConvertBytes does; name is the input as messages name it, and its base
// name titles the output unless options.displayName is set.
PFSHOST_API ConvertResult ConvertInput(Input& input, const std::string& name, std::ostream& out,
                                       const ConvertOptions& options);

// Reads a whole document into the model (for writers that need it).
// The file form opens path as ConvertFile does ("-" = standard input).
PFSHOST_API ConvertResult ReadDocumentFile(const std::string& path, const ConvertOptions& options,
                                           Document& document);
PFSHOST_API ConvertResult ReadDocument(std::span<const std::uint8_t> bytes, const std::string& name,
                                       const ConvertOptions& options, Document& document);

// Reads what --info tells of a document (summary.h) in bounded memory,
// opening path as ConvertFile does ("-" = standard input).  Memory that
// runs out is an error naming the file, not an exception.
PFSHOST_API ConvertResult ReadSummaryFile(const std::string& path, const ConvertOptions& options,
                                          DocumentSummary& summary);

// The DOS code pages that -e accepts on this system, canonical names.
PFSHOST_API std::vector<std::string> AvailableEncodings();

// The module that would be used, or an error naming every place looked at.
struct ModuleInfo {
    bool found = false;
    std::string path;           // when found
    std::string message;        // when not
    std::uint32_t interfaceVersion = 0;
    std::string buildDate, buildTime;
};
PFSHOST_API ModuleInfo DescribeModule(const std::string& modulePath);

}  // namespace pfshost
