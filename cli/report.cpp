/*
 * Formats conversion results as a report and puts it in a file. WriteReport picks CSV or one JSON
 * object per line from the file name, formats the records in memory, then writes a temporary file
 * and renames it over the target, so that a failed write leaves an earlier report intact. Both
 * forms depend on ValidUtf8: text that fails it is shown with replacement characters, and for path
 * and output a hex copy keeps the exact bytes. The SHA-256 functions and LostFeatures work out
 * values of the kind a record holds. No state is kept between calls.
 */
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

#include "host/printable.h"

namespace pfsconv {

namespace {

// Lets unique_ptr free the OpenSSL context on every return path, early errors included.
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Ends the digest, so the context cannot take more data afterwards. The buffer has room for the
// largest digest OpenSSL offers, and length tells how much was filled: 32 bytes for SHA-256, hence
// 64 hex digits.
std::string DigestHex(EVP_MD_CTX* context) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) return "";
    return Hex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

// Case does not matter, so "REPORT.CSV" counts too.
bool EndsWithCsv(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F may have.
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
        // JsonString puts a quote at both ends even for empty text, so the size is at least 2 and
        // the subtraction cannot wrap.
        clean = json.substr(1, json.size() - 2);
    }
    if (clean.find_first_of(",\"\r\n") == std::string::npos) return clean;
    // Within a quoted field a quote is doubled: a"b,c becomes "a""b,c".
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

// An empty list gives [], not null, so readers find an array in either case.
std::string JsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += JsonString(items[i]);
    }
    out += ']';
    return out;
}

// Rounds to milliseconds: 1.23456 gives "1.235".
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

// These names are the status values in the report, so changing one changes what its readers see.
// The switch has no default, which lets a compiler warn when a new Outcome is not handled; the
// return after it covers a value outside the enumeration.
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

// Checks strictly: overlong forms, surrogates, values above U+10FFFF and cut-off sequences all
// fail. Empty text is valid.
bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t need = 0;
        char32_t value = 0, least = 0;
        if (lead < 0x80) { ++i; continue; }
        // The lead byte gives the number of bytes to follow, its own payload bits, and the
        // smallest value that needs this length. For E2 82 AC, need is 2 and value starts at 2,
        // then becomes 0x82 and finally 0x20AC.
        if ((lead & 0xE0) == 0xC0) { need = 1; value = lead & 0x1F; least = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { need = 2; value = lead & 0x0F; least = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { need = 3; value = lead & 0x07; least = 0x10000; }
        else return false;
        // The sequence takes need + 1 bytes, so having just need bytes left is too few. A lone C3
        // at the end has need 1 and 1 byte left, and fails before the loop could read past the
        // text.
        if (need >= text.size() - i) return false;
        for (std::size_t k = 1; k <= need; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // The least bound catches overlong forms: C0 80 decodes to 0, below 0x80. The last test
        // catches surrogates such as ED A0 80, which decodes to 0xD800.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += need + 1;
    }
    return true;
}

// The result includes the enclosing quotes and is valid UTF-8 whatever bytes come in.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Copy a well-formed sequence whole; a stray byte becomes U+FFFD.
            std::size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            // The length check comes before substr, which would otherwise shorten the piece at the
            // end of the text without notice.
            if (length > 1 && length <= text.size() - i && ValidUtf8(text.substr(i, length))) {
                out.append(text.substr(i, length));
                i += length;
            } else {
                out += "\xEF\xBF\xBD";
                // Advances by one byte only, so whatever follows is looked at afresh. E2 82
                // followed by A gives two replacement characters and then the A.
                ++i;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes) {
        // Without the cast a negative char would shift to a negative index. E9 gives 14 and 9,
        // written "e9".
        const auto v = static_cast<unsigned char>(b);
        out += kDigits[v >> 4];
        out += kDigits[v & 0x0F];
    }
    return out;
}

// Reads from the current position of fd to the end and leaves the descriptor open for the caller.
// size counts the bytes hashed, so after a failed read it holds only the part read before it.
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
            // A signal can interrupt read before any data arrives; that is no failure, so the read
            // is tried again.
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

// One record on one line: JsonString escapes line breaks, so none can split it. An empty string or
// a type id of 0 is written as null, which keeps the same keys present; only the two hex keys come
// and go.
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
            // The order must match kCsvColumns entry for entry, as nothing but position ties a
            // value to its heading. Unlike the JSON form, unknown values are empty fields here,
            // and the hex columns are always present. Fields passed without CsvField, such as
            // numbers and hex, are written as they are.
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

    // Beside the report, so that the rename cannot cross file systems.
    const std::filesystem::path target(path);
    // A bare name such as "report.csv" has no parent path, so the temporary file goes into the
    // current directory.
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::string temp = (dir / (".pfsconv-report-XXXXXX")).string();
    // mkstemp replaces the X characters in temp itself, so from here on temp holds the real name
    // used by unlink and rename.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write the report " + pfshost::PrintableName(path) + ": cannot create a file in " +
                pfshost::PrintableName(dir.string()) + " (" + std::strerror(errno) +
                "); choose a writable place for --report";
        return false;
    }
    // mkstemp creates the file readable by its owner only; the report is meant to have ordinary
    // permissions.
    fchmod(fd, 0644);
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the data, so done moves on by what was accepted and the loop
        // sends the rest.
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error = "cannot write the report " + pfshost::PrintableName(path) + ": " + std::strerror(errno) +
                    "; free some space or choose another place for --report";
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    // close comes first because some file systems report a write error only then. If it fails,
    // rename is not tried and the old report stays in place.
    if (close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot put the report in place as " + pfshost::PrintableName(path) + ": " + std::strerror(errno) +
                "; check that the name is not a directory and its folder is writable";
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Works in two passes: scan notes which features the document uses, then the switch lists those
// the format cannot carry. A feature is named only when the document has it, so plain text in
// gives an empty list.
std::vector<std::string> LostFeatures(const pfshost::Document& doc, pfshost::Format format,
                                      const pfshost::ConvertOptions& options) {
    using pfshost::Format;
    using pfshost::RunKind;
    struct Present {
        bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
        bool fontSize = false, alignment = false, indents = false, spacing = false;
        bool tabStops = false, pageBreaks = false, commands = false, margins = false;
    } has;
    // body is false for headers and footers, where page breaks and paragraph margins are not
    // counted.
    auto scan = [&](const std::vector<pfshost::Paragraph>& paragraphs, bool body) {
        for (const pfshost::Paragraph& p : paragraphs) {
            if (p.align != pfshost::Align::Left) has.alignment = true;
            if (p.leftIndent != 0 || p.rightIndent != 0 || p.firstLineIndent != 0) has.indents = true;
            if (p.lineSpacing != pfshost::kSingleSpacing) has.spacing = true;
            if (body && (p.leftMargin != 0 || p.rightMargin != 0)) has.margins = true;
            for (const pfshost::Run& run : p.runs) {
                if (run.kind == RunKind::PageBreak) { if (body) has.pageBreaks = true; continue; }
                // A tab alone loses nothing; it counts only in a paragraph that sets its own tab
                // stops.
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
    // Headers and footers left out by option are not scanned: they are reported as one loss below,
    // without naming the bold or indents inside them.
    if (options.headers) {
        scan(doc.header, false);
        scan(doc.footer, false);
    }
    // Margins can also be set for the document as a whole, with no paragraph showing any.
    if (doc.facts.leftMargin != 0 || doc.facts.rightMargin != 0) has.margins = true;

    std::vector<std::string> lost;
    // The trace records every callback, whatever --no-headers and
    // --no-commands leave out of the other formats.
    if (format == Format::Json) return lost;
    auto lose = [&](bool present, const char* what) {
        if (present) lost.emplace_back(what);
    };
    // These two losses come from the options rather than the format, so they apply to every format
    // that gets this far.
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
        // These add no losses of their own. Json has already returned above and is listed so that
        // the switch covers it.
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
