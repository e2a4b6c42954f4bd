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

std::string_view FormatName(Format f) {
    switch (f) {
    case Format::Text: return "text";
    case Format::Markdown: return "markdown";
    case Format::Html: return "html";
    case Format::Json: return "json";
    case Format::Odt: return "odt";
    case Format::Fodt: return "fodt";
    case Format::Pdf: return "pdf";
    case Format::Docx: return "docx";
    case Format::Epub: return "epub";
    }
    return "text";
}

std::string_view FormatExtension(Format f) {
    switch (f) {
    case Format::Text: return ".txt";
    case Format::Markdown: return ".md";
    case Format::Html: return ".html";
    case Format::Json: return ".jsonl";
    case Format::Odt: return ".odt";
    case Format::Fodt: return ".fodt";
    case Format::Pdf: return ".pdf";
    case Format::Docx: return ".docx";
    case Format::Epub: return ".epub";
    }
    return ".txt";
}

}  // namespace pfshost
