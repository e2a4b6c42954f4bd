#include "report.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/json_string.h"
#include "host/output_file.h"
#include "host/printable.h"
#include "host/utf8.h"

namespace pfsconv {

using pfshost::Hex;
using pfshost::JsonString;
using pfshost::ValidUtf8;

namespace {

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string DigestHex(EVP_MD_CTX* context) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) return "";
    return Hex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

bool EndsWithCsv(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".csv";
}

// One CSV field, quoted when it holds a separator, a quote or a line end.
std::string CsvField(std::string_view text) {
    std::string clean;
    if (ValidUtf8(text)) {
        clean = text;
    } else {
        // Keep the replacement the JSON form uses, without its quotes.
        const std::string json = JsonString(text);
        clean = json.substr(1, json.size() - 2);
    }
    if (clean.find_first_of(",\"\r\n") == std::string::npos) return clean;
    std::string out = "\"";
    for (char c : clean) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

std::string JsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += JsonString(items[i]);
    }
    out += ']';
    return out;
}

std::string Seconds(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
    return buffer;
}

// pathHex and outputHex are empty unless the name is not UTF-8, as in the
// JSON form, where they appear only then.
constexpr const char* kCsvColumns[] = {
    "path", "pathHex", "size", "sha256", "kind", "typeId", "status", "message", "warnings",
    "output", "outputHex", "outputSha256", "format", "lost", "seconds", "tool", "toolVersion",
};

// The name in hex when it is not UTF-8, else "".
std::string HexUnlessUtf8(const std::string& name) { return ValidUtf8(name) ? std::string() : Hex(name); }

}  // namespace

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Converted: return "converted";
        case Outcome::NotADocument: return "not-a-document";
        case Outcome::NotAFile: return "not-a-file";
        case Outcome::Exists: return "output-exists";
        case Outcome::InputError: return "input-error";
        case Outcome::OutputError: return "output-error";
        case Outcome::ModuleError: return "module-error";
        case Outcome::Timeout: return "timeout";
        case Outcome::Crashed: return "crashed";
        case Outcome::Interrupted: return "interrupted";
    }
    return "unknown";
}

std::string_view ToolVersion() {
#ifdef PFSCONV_VERSION
    return PFSCONV_VERSION;
#else
    return "unknown";
#endif
}

std::optional<std::string> Sha256File(int fd, std::uint64_t& size, std::string& error) {
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        error = "the SHA-256 digest is not available from libcrypto";
        return std::nullopt;
    }
    size = 0;
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot read it: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        size += static_cast<std::uint64_t>(got);
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) {
            error = "the SHA-256 digest failed in libcrypto";
            return std::nullopt;
        }
    }
    return DigestHex(context.get());
}

std::string Sha256Bytes(std::string_view bytes) {
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) {
        return "";
    }
    return DigestHex(context.get());
}

std::string RecordJson(const ReportRecord& r) {
    std::string out = "{";
    out += "\"path\":" + JsonString(r.path);
    if (!ValidUtf8(r.path)) out += ",\"pathHex\":\"" + Hex(r.path) + "\"";
    out += ",\"size\":" + std::to_string(r.size);
    out += ",\"sha256\":" + (r.sha256.empty() ? std::string("null") : JsonString(r.sha256));
    out += ",\"kind\":" + (r.kind.empty() ? std::string("null") : JsonString(r.kind));
    out += ",\"typeId\":" + (r.typeId == 0 ? std::string("null") : std::to_string(r.typeId));
    out += ",\"status\":" + JsonString(OutcomeName(r.outcome));
    out += ",\"message\":" + (r.message.empty() ? std::string("null") : JsonString(r.message));
    out += ",\"warnings\":" + JsonArray(r.warnings);
    out += ",\"output\":" + (r.output.empty() ? std::string("null") : JsonString(r.output));
    if (!r.output.empty() && !ValidUtf8(r.output)) out += ",\"outputHex\":\"" + Hex(r.output) + "\"";
    out += ",\"outputSha256\":" + (r.outputSha256.empty() ? std::string("null") : JsonString(r.outputSha256));
    out += ",\"format\":" + JsonString(r.format);
    out += ",\"lost\":" + JsonArray(r.lost);
    out += ",\"seconds\":" + Seconds(r.seconds);
    out += ",\"tool\":\"pfsconv\",\"toolVersion\":" + JsonString(ToolVersion());
    out += "}";
    return out;
}

bool WriteReport(const std::string& path, const std::vector<ReportRecord>& records, std::string& error) {
    const bool csv = EndsWithCsv(path);
    std::string text;
    if (csv) {
        for (std::size_t i = 0; i < std::size(kCsvColumns); ++i) {
            if (i > 0) text += ',';
            text += kCsvColumns[i];
        }
        text += "\r\n";
        for (const ReportRecord& r : records) {
            const std::string fields[] = {
                CsvField(r.path), HexUnlessUtf8(r.path), std::to_string(r.size), r.sha256, CsvField(r.kind),
                r.typeId == 0 ? std::string() : std::to_string(r.typeId),
                std::string(OutcomeName(r.outcome)), CsvField(r.message),
                CsvField(Join(r.warnings, "; ")), CsvField(r.output), HexUnlessUtf8(r.output), r.outputSha256, r.format,
                CsvField(Join(r.lost, "; ")), Seconds(r.seconds), "pfsconv", CsvField(ToolVersion()),
            };
            for (std::size_t i = 0; i < std::size(fields); ++i) {
                if (i > 0) text += ',';
                text += fields[i];
            }
            text += "\r\n";
        }
    } else {
        for (const ReportRecord& r : records) text += RecordJson(r) + "\n";
    }

    pfshost::OutputFile file(path, "the report " + pfshost::PrintableName(path));
    if (!file.Open("", error)) return false;
    file.Stream() << text;
    return file.Commit(error);
}

std::vector<std::string> LostFeatures(const pfshost::Document& doc, pfshost::Format format,
                                      const pfshost::ConvertOptions& options) {
    using pfshost::Format;
    using pfshost::RunKind;
    struct Present {
        bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
        bool fontSize = false, alignment = false, indents = false, spacing = false;
        bool tabStops = false, pageBreaks = false, commands = false, margins = false;
    } has;
    auto scan = [&](const std::vector<pfshost::Paragraph>& paragraphs, bool body) {
        for (const pfshost::Paragraph& p : paragraphs) {
            if (p.align != pfshost::Align::Left) has.alignment = true;
            if (p.leftIndent != 0 || p.rightIndent != 0 || p.firstLineIndent != 0) has.indents = true;
            if (p.lineSpacing != pfshost::kSingleSpacing) has.spacing = true;
            if (body && (p.leftMargin != 0 || p.rightMargin != 0)) has.margins = true;
            for (const pfshost::Run& run : p.runs) {
                if (run.kind == RunKind::PageBreak) { if (body) has.pageBreaks = true; continue; }
                if (run.kind == RunKind::Tab && !p.tabs.empty()) has.tabStops = true;
                if (run.kind == RunKind::Command) has.commands = true;
                if (run.kind == RunKind::Text || run.kind == RunKind::Command) {
                    has.bold |= run.attrs.bold;
                    has.italic |= run.attrs.italic;
                    has.underline |= run.attrs.underline;
                    has.superscript |= run.attrs.superscript;
                    has.subscript |= run.attrs.subscript;
                    has.fontSize |= run.attrs.size != pfshost::kDefaultCharSize;
                }
            }
        }
    };
    scan(doc.body, true);
    const bool headerFooter = !doc.header.empty() || !doc.footer.empty();
    if (options.headers) {
        scan(doc.header, false);
        scan(doc.footer, false);
    }
    if (doc.facts.leftMargin != 0 || doc.facts.rightMargin != 0) has.margins = true;

    std::vector<std::string> lost;
    // The trace records every callback, whatever --no-headers and
    // --no-commands leave out of the other formats.
    if (format == Format::Json) return lost;
    auto lose = [&](bool present, const char* what) {
        if (present) lost.emplace_back(what);
    };
    if (headerFooter && !options.headers) lost.emplace_back("header and footer");
    if (has.commands && !options.commands) lost.emplace_back("embedded commands");
    switch (format) {
        case Format::Text:
            lose(has.bold, "bold");
            lose(has.italic, "italic");
            lose(has.underline, "underline");
            lose(has.superscript, "superscript");
            lose(has.subscript, "subscript");
            lose(has.fontSize, "font size");
            // Wrapped text (-w) lays out indents and alignment; one line
            // per paragraph keeps only the first line's indent.
            lose(has.alignment && options.width == 0, "alignment");
            lose(has.indents && options.width == 0, "indents");
            lose(has.spacing, "line spacing");
            lose(has.tabStops, "tab stops");
            lose(has.margins, "margins");
            break;
        case Format::Markdown:
            lose(has.fontSize, "font size");
            lose(has.alignment, "alignment");
            lose(has.indents, "indents");
            lose(has.spacing, "line spacing");
            lose(has.tabStops, "tab stops");
            lose(has.margins, "margins");
            lose(has.pageBreaks, "page breaks");
            break;
        case Format::Html:
        case Format::Json:
        case Format::Odt:
        case Format::Fodt:
        case Format::Pdf:
        case Format::Docx:
            break;
    }
    return lost;
}

}  // namespace pfsconv
