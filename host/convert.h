// Converting one document: the entry points that pfsconv and the batch
// runner call.  Each loads the module (once per process and path), opens
// the input, identifies it, drives the module and writes the chosen format.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"

namespace pfshost {

// Pdf (PDF/A-2b) and Docx are written by LibreOffice from the ODT
// (host/office.h).
enum class Format { Text, Markdown, Html, Json, Odt, Fodt, Pdf, Docx, Epub };

// "text", "txt", "markdown", "md", "html", "json", "odt", "fodt", "pdf", "docx",
// "epub".
std::optional<Format> ParseFormat(std::string_view name);
// From an output file name's extension (.txt .md .markdown .html .htm
// .json .jsonl .odt .fodt .pdf .docx .epub); nullopt when the extension is
// another one.
// A name without an extension gives Text.
std::optional<Format> FormatFromFileName(std::string_view path);
std::string_view FormatName(Format format);       // "text", "markdown", ...
std::string_view FormatExtension(Format format);  // ".txt", ".md", ...

struct ConvertOptions {
    Format format = Format::Text;
    int width = 0;              // text: wrap at this many columns; 0 = one line per paragraph
    bool headers = true;        // header and footer lines in the output
    bool commands = true;       // embedded-command text in the output
    std::string encoding = "CP437";   // DOS code page of the characters
    std::string modulePath;     // "" = search (PFSFILTER_MODULE, beside the program)
    std::string displayName;    // name used in titles and traces; "" = input's base name
    std::string generator;      // the program named as the output's maker; "" = "pfsconv/VERSION"
    std::string sourceSha256;   // the input's SHA-256 (hex) when the caller has it; "" = computed
};

enum class Status {
    Converted,      // output written (possibly with warnings)
    NotADocument,   // the input is not one of the seven kinds
    InputError,     // the input cannot be read (missing, directory, too large, I/O)
    OutputError,    // the output cannot be written
    ModuleError,    // the module cannot be found or loaded
};

// The exit status pfsconv uses for a status: 0 converted, 1 not a document,
// 3 input, output or module error.
int ExitStatus(Status status);

struct Identification {
    // The kind's family number (1..6) and First Choice version (2 or 3,
    // else 0), as --identify --json, --info and the trace write them.
    int docType = 0;
    int firstChoiceVersion = 0;
    Kind kind = Kind::PfsWriteA;
    std::uint16_t typeId = 0;   // the id handed to VwStreamOpen
    std::string kindName;       // "PFS: WRITE A", ...
    std::string mimeType;       // "application/x-pfs-write-a", ... (MimeType)
};

// The MIME type of each kind, the one table every front end asks:
// application/x-pfs-write-a, application/x-pfs-write-b,
// application/x-ibm-writing-assistant, application/x-professional-write-1,
// application/x-professional-write-2, application/x-first-choice-2,
// application/x-first-choice-3.
std::string_view MimeType(Kind kind);
// The kind a type id names (1012..1017, 1058); nullopt for any other.
std::optional<Kind> KindOfTypeId(std::uint16_t typeId);
// Every kind as IdentifyBytes answers it, in the order of Kind: the table
// the magic file, the MIME package and the LibreOffice extension are
// checked against or made from (tools/print_kinds.cpp prints it).
std::vector<Identification> EveryKind();

// The first bytes that identify a document: every signature and version
// byte stands in them.
inline constexpr std::size_t kIdentifyBytes = 652;

// Identifies a document from its first bytes (kIdentifyBytes are enough;
// fewer when the file is shorter).  nullopt: none of the seven kinds.
std::optional<Identification> IdentifyBytes(std::span<const std::uint8_t> bytes);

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

// Identifies a file ("-" = standard input, of which only the first bytes are read).
IdentifyResult IdentifyFile(const std::string& path);

// Converts input ("-" = standard input; a pipe is read as far as the
// document goes) into output ("-" or "" = standard output).  A file output is written to a temporary file beside
// it and renamed into place only when complete; on failure nothing is left
// behind and an existing output file is untouched.
ConvertResult ConvertFile(const std::string& input, const std::string& output,
                          const ConvertOptions& options);

// Removes the temporary outputs of conversions still running, so that a
// program stopped by a signal leaves nothing half-written behind.  Safe to
// call from a signal handler.
void RemovePendingOutputs() noexcept;

// Converts a document held in memory; name is used in messages and titles.
ConvertResult ConvertBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                           std::ostream& out, const ConvertOptions& options);

// Reads a whole document into the model (for writers that need it).
// The file form opens path as ConvertFile does ("-" = standard input).
ConvertResult ReadDocumentFile(const std::string& path, const ConvertOptions& options, Document& document);
ConvertResult ReadDocument(std::span<const std::uint8_t> bytes, const std::string& name,
                           const ConvertOptions& options, Document& document);

// The DOS code pages that -e accepts on this system, canonical names.
std::vector<std::string> AvailableEncodings();

// The module that would be used, or an error naming every place looked at.
struct ModuleInfo {
    bool found = false;
    std::string path;           // when found
    std::string message;        // when not
    std::uint32_t interfaceVersion = 0;
    std::string buildDate, buildTime;
};
ModuleInfo DescribeModule(const std::string& modulePath);

}  // namespace pfshost
