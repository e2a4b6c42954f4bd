/*
 * Builds a conversion report as text, one record at a time, and computes SHA-256 digests.
 * RecordJson and RecordCsv turn the same ReportRecord into a JSON object or a CSV row, CsvHeader
 * gives the row of column names, and IsCsvReport tells from a path which form is meant. None of
 * them adds a line end or writes to a file; that is left to the caller. The forms differ in how
 * they show what is absent: JSON has null or leaves the origin's keys out, while CSV has empty
 * cells, so that a row keeps its 37 columns.
 */
#include "report.h"

#include <fcntl.h>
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

#include "pfshost/digest.h"
#include "pfshost/text.h"

namespace pfsconv {

using pfshost::Hex;
using pfshost::JsonString;
using pfshost::ValidUtf8;

namespace {

// Compares the last four characters in lower case, so "out.CSV" counts too. The lambda takes an
// unsigned char because tolower is undefined for the negative values that a plain char can give
// for bytes outside ASCII.
bool EndsWithCsv(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".csv";
}

// Whether a spreadsheet would take a cell that begins so for a formula
// and run it: "=", "+", "-", "@", and a tab or carriage return before one.
bool ReadAsFormula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// One CSV field, quoted when it holds a separator, a quote or a line end;
// a cell a spreadsheet would run as a formula is quoted and begins with a
// "'", which makes it text there.
std::string CsvField(std::string_view text) {
    std::string clean;
    if (ValidUtf8(text)) {
        clean = text;
    } else {
        // Keep the replacement the JSON form uses, without its quotes.
        const std::string json = JsonString(text);
        clean = json.substr(1, json.size() - 2);
    }
    // Tested on the cleaned text, since that is what the cell will hold.
    const bool formula = ReadAsFormula(clean);
    if (!formula && clean.find_first_of(",\"\r\n") == std::string::npos) return clean;
    // The apostrophe becomes part of the field: =1+1 is written as "'=1+1", and a program that
    // reads the report back sees the apostrophe before the value. Quotes inside are doubled, so
    // a"b becomes "a""b".
    std::string out = formula ? "\"'" : "\"";
    for (char c : clean) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// A separator inside an item is not escaped, so the joined text is for reading and cannot be split
// back with certainty. An empty list gives an empty string.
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

// 1.5 gives "1.500". snprintf takes the decimal point from the locale, so both forms rely on a
// numeric locale with a dot: a comma would split the CSV cell and break the JSON number.
std::string Seconds(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
    return buffer;
}

// pathHex and outputHex are empty unless the name is not UTF-8, as in the
// JSON form, where they appear only then.
constexpr const char* kCsvColumns[] = {
    "path", "pathHex", "size", "sha256", "kind", "typeId", "mimeType", "status", "message", "warnings",
    "output", "outputHex", "outputSha256", "format", "lost", "seconds", "tool", "toolVersion",
    // Of entries of disk images and archives, empty for other inputs.
    "image", "imageSha256", "imageType", "within", "fileSystem", "partition", "partitionOffset", "pathInside",
    "address", "storedSize", "modified", "modifiedLocal", "accessed", "accessedLocal", "created", "createdLocal",
    "deleted", "nameGuessed", "carvedOffset",
};
// The columns of the entries of images and archives, the last ones.
constexpr std::size_t kOriginColumns = 19;

// The name in hex when it is not UTF-8, else "".
std::string HexUnlessUtf8(const std::string& name) { return ValidUtf8(name) ? std::string() : Hex(name); }

}  // namespace

std::string_view ToolVersion() {
#ifdef PFSCONV_VERSION
    // The build has to define the macro as a quoted string, since it is returned as text.
    return PFSCONV_VERSION;
#else
    return "unknown";
#endif
}

const char* const kNoDigestMessage =
    "the SHA-256 digest is not available (the system's Nettle library cannot be loaded: install Debian's libnettle8)";

// Hashes from the descriptor's current offset to the end and leaves it there, so pass the file at
// its start to get the digest of the whole. On nullopt, error says why and size holds the bytes
// read until then; on success error is left as it was.
std::optional<std::string> Sha256File(int fd, std::uint64_t& size, std::string& error) {
    pfshost::Sha256 digest;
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
        if (!digest.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            error = "the SHA-256 digest failed";
            return std::nullopt;
        }
    }
    std::string hex = digest.Hex();
    // An empty result stands for a digest library that could not be loaded, which is reported
    // apart from a failed Update.
    if (hex.empty()) {
        error = kNoDigestMessage;
        return std::nullopt;
    }
    return hex;
}

// There is no error text here: Hex's result is passed on as it is, so a caller has to check for an
// empty string, as Sha256File does.
std::string Sha256Bytes(std::string_view bytes) {
    pfshost::Sha256 digest;
    digest.Update(bytes);
    return digest.Hex();
}

namespace {

// The MIME type of the kind a type id names; "" for none.
std::string MimeTypeOf(std::uint16_t typeId) {
    // An id without a kind gives "", which RecordJson turns into null and RecordCsv into an empty
    // cell.
    const auto kind = pfshost::KindOfTypeId(typeId);
    return kind ? std::string(pfshost::MimeType(*kind)) : std::string();
}

// The names of the archives inside the image, outermost first.
std::vector<std::string> Within(const pfshost::SourceOrigin& o) {
    std::vector<std::string> names;
    // Starts at 1 because level 0 is the image itself, reported on its own. Levels disk.img, a.tar
    // and b.zip give a.tar and b.zip; with no levels the loop does not run.
    for (std::size_t i = 1; i < o.levels.size(); ++i) names.push_back(o.levels[i].name);
    return names;
}

std::string JsonOrNull(const std::string& text) { return text.empty() ? std::string("null") : JsonString(text); }

// Writes two members with a comma in front: the key "modified" gives modified and modifiedLocal.
// Without a time both are null, as the flag would then describe nothing.
std::string JsonTime(std::string_view key, const pfshost::StoredTime& t) {
    std::string out = ",\"" + std::string(key) + "\":" + JsonOrNull(t.value);
    out += ",\"" + std::string(key) + "Local\":" + (t.value.empty() ? "null" : t.local ? "true" : "false");
    return out;
}

}  // namespace

// Returns bare members with a leading comma and no braces, so the result must follow another
// member inside an open object, as it does in RecordJson.
std::string OriginJson(const pfshost::SourceOrigin& o) {
    const pfshost::ContainerLevel outer = o.levels.empty() ? pfshost::ContainerLevel{} : o.levels.front();
    // JsonName writes the key along with the value, so the null case has to spell the key out. The
    // same holds for pathInside below.
    std::string out = "," + (outer.name.empty() ? std::string("\"image\":null") : pfshost::JsonName("image", outer.name));
    out += ",\"imageSha256\":" + JsonOrNull(outer.sha256);
    out += ",\"imageType\":" + JsonOrNull(outer.type);
    out += ",\"within\":" + JsonArray(Within(o));
    out += ",\"fileSystem\":" + JsonOrNull(o.fileSystem);
    // A negative partition means none, and its offset is then null as well. Partition 0 is printed
    // like the others.
    out += ",\"partition\":" + (o.partition < 0 ? std::string("null") : std::to_string(o.partition));
    out += ",\"partitionOffset\":" + (o.partition < 0 ? std::string("null") : std::to_string(o.partitionOffset));
    out += "," + (o.path.empty() ? std::string("\"pathInside\":null") : pfshost::JsonName("pathInside", Join(o.path, "/")));
    out += ",\"address\":" + std::to_string(o.address);
    out += ",\"storedSize\":" + std::to_string(o.size);
    out += JsonTime("modified", o.modified) + JsonTime("accessed", o.accessed) + JsonTime("created", o.created);
    out += std::string(",\"deleted\":") + (o.deleted ? "true" : "false");
    out += std::string(",\"nameGuessed\":") + (o.nameGuessed ? "true" : "false");
    // The flag decides, not the offset, so an entry carved at offset 0 gives 0 and not null.
    out += ",\"carvedOffset\":" + (o.carved ? std::to_string(o.carvedOffset) : std::string("null"));
    return out;
}

namespace {

std::string CsvFlag(bool flag) { return flag ? "true" : "false"; }

// The same as CSV cells, empty for an input that is a file of its own.
std::vector<std::string> OriginCsv(const std::optional<pfshost::SourceOrigin>& origin) {
    // Without these 19 empty cells, the row of a plain file would be shorter than the header.
    if (!origin) return std::vector<std::string>(kOriginColumns);
    const pfshost::SourceOrigin& o = *origin;
    const pfshost::ContainerLevel outer = o.levels.empty() ? pfshost::ContainerLevel{} : o.levels.front();
    auto local = [](const pfshost::StoredTime& t) { return t.value.empty() ? std::string() : CsvFlag(t.local); };
    const bool partitioned = o.partition >= 0;
    // The order must stay that of the last 19 names in kCsvColumns, since nothing but position
    // ties a cell to its column. Names, types and times go through CsvField; numbers, flags and
    // the digest go in bare.
    return {
        CsvField(outer.name), outer.sha256, CsvField(outer.type), CsvField(Join(Within(o), " > ")),
        CsvField(o.fileSystem), partitioned ? std::to_string(o.partition) : std::string(),
        partitioned ? std::to_string(o.partitionOffset) : std::string(), CsvField(Join(o.path, "/")),
        std::to_string(o.address), std::to_string(o.size), CsvField(o.modified.value), local(o.modified),
        CsvField(o.accessed.value), local(o.accessed), CsvField(o.created.value), local(o.created),
        CsvFlag(o.deleted), CsvFlag(o.nameGuessed), o.carved ? std::to_string(o.carvedOffset) : std::string(),
    };
}

}  // namespace

// Puts the object together by hand: the first member has no comma, the later ones bring their own.
// Missing text becomes null, and so does type id 0, but format stays a string even when it is
// empty.
std::string RecordJson(const ReportRecord& r) {
    std::string out = "{";
    out += pfshost::JsonName("path", r.path);
    out += ",\"size\":" + std::to_string(r.size);
    out += ",\"sha256\":" + (r.sha256.empty() ? std::string("null") : JsonString(r.sha256));
    out += ",\"kind\":" + (r.kind.empty() ? std::string("null") : JsonString(r.kind));
    out += ",\"typeId\":" + (r.typeId == 0 ? std::string("null") : std::to_string(r.typeId));
    const std::string mime = MimeTypeOf(r.typeId);
    out += ",\"mimeType\":" + (mime.empty() ? std::string("null") : JsonString(mime));
    out += ",\"status\":" + JsonString(OutcomeName(r.outcome));
    out += ",\"message\":" + (r.message.empty() ? std::string("null") : JsonString(r.message));
    out += ",\"warnings\":" + JsonArray(r.warnings);
    out += "," + (r.output.empty() ? std::string("\"output\":null") : pfshost::JsonName("output", r.output));
    out += ",\"outputSha256\":" + (r.outputSha256.empty() ? std::string("null") : JsonString(r.outputSha256));
    out += ",\"format\":" + JsonString(r.format);
    out += ",\"lost\":" + JsonArray(r.lost);
    out += ",\"seconds\":" + Seconds(r.seconds);
    out += ",\"tool\":\"pfsconv\",\"toolVersion\":" + JsonString(ToolVersion());
    if (r.origin) out += OriginJson(*r.origin);
    out += "}";
    return out;
}

bool IsCsvReport(const std::string& path) { return EndsWithCsv(path); }

// The names are matched to cells by position alone: RecordCsv fills the first 18 and OriginCsv the
// other 19. A new column needs the same place in the array and in one of these two, and
// kOriginColumns changes too if it belongs to the origin.
std::string CsvHeader() {
    std::string text;
    for (std::size_t i = 0; i < std::size(kCsvColumns); ++i) {
        if (i > 0) text += ',';
        text += kCsvColumns[i];
    }
    return text;
}

// format and the digests are written without CsvField, so they must not hold a comma, a quote or a
// line end. The hex cells stay empty for names that are valid UTF-8.
std::string RecordCsv(const ReportRecord& r) {
    const std::string fields[] = {
        CsvField(r.path), HexUnlessUtf8(r.path), std::to_string(r.size), r.sha256, CsvField(r.kind),
        r.typeId == 0 ? std::string() : std::to_string(r.typeId), MimeTypeOf(r.typeId),
        std::string(OutcomeName(r.outcome)), CsvField(r.message),
        CsvField(Join(r.warnings, "; ")), CsvField(r.output), HexUnlessUtf8(r.output), r.outputSha256, r.format,
        CsvField(Join(r.lost, "; ")), Seconds(r.seconds), "pfsconv", CsvField(ToolVersion()),
    };
    std::string text;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0) text += ',';
        text += fields[i];
    }
    // These cells come ready quoted; passing them through CsvField again would double their
    // quotes.
    for (const std::string& field : OriginCsv(r.origin)) text += "," + field;
    return text;
}

}  // namespace pfsconv
