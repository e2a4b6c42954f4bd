// The output formats pfsconv and the libraries write, by name and by a
// file name's extension.
#pragma once

#include <optional>
#include <string_view>

#include "pfshost/export.h"

namespace pfshost {

// Pdf (PDF/A-2b) and Docx are written by LibreOffice from the ODT
// (the office layer).
enum class Format { Text, Markdown, Html, Json, Odt, Fodt, Pdf, Docx, Epub };

// "text", "txt", "markdown", "md", "html", "json", "odt", "fodt", "pdf", "docx",
// "epub".
PFSHOST_API std::optional<Format> ParseFormat(std::string_view name);
// From an output file name's extension (.txt .md .markdown .html .htm
// .json .jsonl .odt .fodt .pdf .docx .epub); nullopt when the extension is
// another one.
// A name without an extension gives Text.
PFSHOST_API std::optional<Format> FormatFromFileName(std::string_view path);
PFSHOST_API std::string_view FormatName(Format format);       // "text", "markdown", ...
PFSHOST_API std::string_view FormatExtension(Format format);  // ".txt", ".md", ...
// Whether the output is UTF-8 text (text, Markdown, HTML, the trace, flat
// ODT); the others are bytes: ODT's and EPUB's zipped packages, the PDF
// and DOCX LibreOffice writes.
PFSHOST_API bool FormatIsText(Format format);
// Whether a width wraps the output's lines: text only.
PFSHOST_API bool FormatWraps(Format format);
// Whether header and footer lines and embedded-command text can be left
// out: every format but the JSON trace, which records every callback.
PFSHOST_API bool FormatChoosesContent(Format format);

#ifdef PFSHOST_NO_ODT
// A build without the writers' libraries (Windows) writes no Odt, Fodt,
// Pdf, Docx or Epub: the message that says so.
inline constexpr const char* kNoOdtMessage =
    "this build of pfsconv has no ODT output, nor PDF or DOCX, which are made from it, nor EPUB (their "
    "libraries are not built for Windows); choose text, md, html or json, or convert with pfsconv on Linux";
#endif

}  // namespace pfshost
