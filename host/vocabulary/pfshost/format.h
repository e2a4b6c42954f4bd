// The output formats pfsconv and the libraries write, by name and by a
// file name's extension.
#pragma once

#include <optional>
#include <string_view>

namespace pfshost {

// Pdf (PDF/A-2b) and Docx are written by LibreOffice from the ODT
// (the office layer).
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

}  // namespace pfshost
