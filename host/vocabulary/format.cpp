// The output formats: their names on the command line and their file name
// extensions.
#include <string>

#include "pfshost/format.h"
#include "host/base/paths.h"

namespace pfshost {

namespace {

struct NamedFormat {
    std::string_view name;
    Format format;
};
constexpr NamedFormat kFormatNames[] = {
    {"text", Format::Text}, {"txt", Format::Text},       {"markdown", Format::Markdown},
    {"md", Format::Markdown}, {"html", Format::Html},    {"htm", Format::Html},
    {"json", Format::Json}, {"jsonl", Format::Json},     {"odt", Format::Odt},
    {"fodt", Format::Fodt}, {"pdf", Format::Pdf},         {"docx", Format::Docx},
    {"epub", Format::Epub},
};

// What each format is and what its output takes.
struct FormatFacts {
    Format format;
    std::string_view name;
    std::string_view extension;
    bool text;        // UTF-8 text, else bytes (a zipped package, a document LibreOffice wrote)
    bool wraps;       // a width wraps its lines
    bool choosesContent;   // header and footer lines and embedded-command text may be left out
};
constexpr FormatFacts kFormats[] = {
    {Format::Text, "text", ".txt", true, true, true},
    {Format::Markdown, "markdown", ".md", true, false, true},
    {Format::Html, "html", ".html", true, false, true},
    // The trace records every callback, whatever the choices.
    {Format::Json, "json", ".jsonl", true, false, false},
    {Format::Odt, "odt", ".odt", false, false, true},
    {Format::Fodt, "fodt", ".fodt", true, false, true},
    {Format::Pdf, "pdf", ".pdf", false, false, true},
    {Format::Docx, "docx", ".docx", false, false, true},
    {Format::Epub, "epub", ".epub", false, false, true},
};

const FormatFacts& FactsOf(Format f) {
    for (const auto& facts : kFormats)
        if (facts.format == f) return facts;
    return kFormats[0];
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

}  // namespace

std::optional<Format> ParseFormat(std::string_view name) {
    const std::string n = Lower(name);
    for (const auto& f : kFormatNames)
        if (f.name == n) return f.format;
    return std::nullopt;
}

std::optional<Format> FormatFromFileName(std::string_view path) {
    const std::string base = BaseName(std::string(path));
    const auto dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) return Format::Text;
    const std::string ext = Lower(base.substr(dot + 1));
    return ParseFormat(ext);
}

std::string_view FormatName(Format f) { return FactsOf(f).name; }
std::string_view FormatExtension(Format f) { return FactsOf(f).extension; }
bool FormatIsText(Format f) { return FactsOf(f).text; }
bool FormatWraps(Format f) { return FactsOf(f).wraps; }
bool FormatChoosesContent(Format f) { return FactsOf(f).choosesContent; }

}  // namespace pfshost
