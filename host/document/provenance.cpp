/*
 * Turns a document's facts, and its place in an image or archive when it has one, into an ordered
 * list of names, values and types, with numbers and booleans already written as text. ProvenanceOf
 * lists the facts and appends what OriginProvenance builds from the container levels inward.
 * GeneratorOf and SourceDate stand apart: one takes the maker's name from the options, the other a
 * date from the environment, never from the clock.
 */
#include "host/document/provenance.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "host/base/utf8.h"
#include "host/base/xml_text.h"

namespace pfshost {

namespace {

using Type = ProvenanceItem::Type;

// A name every format carries as it is and every reader shows as it is:
// UTF-8 with no control character (XML cannot hold most of them, and a
// line end in a name is easily taken for the end of the value).
bool Plain(std::string_view name) {
    for (const char c : name) {
        // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
        // character without this cast.
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return ValidUtf8(name) && XmlSafe(name) == name;
}

// A name from inside the image, with its exact bytes beside it when a
// format would have to alter it.
void AddName(std::vector<ProvenanceItem>& items, const std::string& name, const std::string& value) {
    items.push_back({name, value, Type::String});
    // The plain item keeps its value unaltered even here; a path holding a line end gives
    // source-path as it is, then source-path-hex.
    if (!Plain(value)) items.push_back({name + "-hex", Hex(value), Type::String});
}

// Whether an ISO 8601 time says its zone ("Z", "+01:00", "-05:00").
bool HasZone(const std::string& time) {
    // The search starts at the T because the date has hyphens of its own: 2024-05-01T12:00:00 must
    // count as having no zone.
    const std::size_t t = time.find('T');
    return t != std::string::npos && time.find_first_of("Z+-", t) != std::string::npos;
}

void AddTime(std::vector<ProvenanceItem>& items, const std::string& name, const StoredTime& time) {
    if (time.value.empty()) return;
    if (time.local) {
        items.push_back({name, time.value, Type::String});
        items.push_back({name + "-time-zone", "local", Type::String});
    } else {
        // 2024-05-01T12:00:00 gets a Z, while a time ending in +01:00 stays as it is, since a
        // second zone would spoil it.
        items.push_back({name, HasZone(time.value) ? time.value : time.value + "Z", Type::String});
    }
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string path;
    for (std::size_t i = 0; i < parts.size(); ++i) path += (i == 0 ? "" : "/") + parts[i];
    return path;
}

// The outermost level is "source-container", each inner one
// "source-container-N" (N = 2, 3, ...).
std::string LevelStem(std::size_t level) {
    // Levels count from 0 but names from 1, so level 1 is source-container-2.
    return level == 0 ? std::string("source-container") : "source-container-" + std::to_string(level + 1);
}

}  // namespace

std::vector<ProvenanceItem> OriginProvenance(const SourceOrigin& o) {
    std::vector<ProvenanceItem> items;
    for (std::size_t level = 0; level < o.levels.size(); ++level) {
        const std::string stem = LevelStem(level);
        const ContainerLevel& l = o.levels[level];
        AddName(items, stem, l.name);
        items.push_back({stem + "-type", l.type, Type::String});
        if (!l.sha256.empty()) items.push_back({stem + "-sha256", l.sha256, Type::String});
    }
    if (!o.fileSystem.empty()) items.push_back({"source-file-system", o.fileSystem, Type::String});
    // A negative partition adds neither item; 0 is a valid number and is written.
    if (o.partition >= 0) {
        items.push_back({"source-partition", std::to_string(o.partition), Type::Number});
        items.push_back({"source-partition-offset", std::to_string(o.partitionOffset), Type::Number});
    }
    if (!o.path.empty()) AddName(items, "source-path", Joined(o.path));
    // A carved document gets source-carved-offset further down in place of an address.
    if (!o.carved) items.push_back({"source-address", std::to_string(o.address), Type::Number});
    items.push_back({"source-entry-size", std::to_string(o.size), Type::Number});
    AddTime(items, "source-modified", o.modified);
    AddTime(items, "source-accessed", o.accessed);
    AddTime(items, "source-created", o.created);
    items.push_back({"source-deleted", o.deleted ? "true" : "false", Type::Boolean});
    if (o.nameGuessed) items.push_back({"source-name-guessed", "true", Type::Boolean});
    if (o.carved) {
        items.push_back({"source-carved", "true", Type::Boolean});
        items.push_back({"source-carved-offset", std::to_string(o.carvedOffset), Type::Number});
    }
    return items;
}

std::vector<ProvenanceItem> ProvenanceOf(const DocumentFacts& f, const std::optional<SourceOrigin>& origin) {
    std::vector<ProvenanceItem> items;
    items.push_back({"source-name", f.fileName, Type::String});
    items.push_back({"source-size", std::to_string(f.fileSize), Type::Number});
    if (!f.sha256.empty()) items.push_back({"source-sha256", f.sha256, Type::String});
    if (f.readToDocumentEnd) items.push_back({"source-read-to-document-end", "true", Type::Boolean});
    items.push_back({"source-kind", f.kindName, Type::String});
    items.push_back({"source-type-id", std::to_string(f.typeId), Type::Number});
    items.push_back({"source-code-page", f.encoding, Type::String});
    items.push_back({"source-truncated", f.truncated ? "true" : "false", Type::Boolean});
    if (origin) {
        std::vector<ProvenanceItem> where = OriginProvenance(*origin);
        items.insert(items.end(), where.begin(), where.end());
    }
    return items;
}

#ifndef PFSHOST_VERSION
#define PFSHOST_VERSION "unknown"
#endif

std::string GeneratorOf(const ConvertOptions& options) {
    return options.generator.empty() ? std::string("pfsconv/") + PFSHOST_VERSION : options.generator;
}

std::optional<std::string> SourceDate() {
    const char* value = std::getenv("SOURCE_DATE_EPOCH");
    // An empty value must stop here: strtoll would give 0 with end at the terminator, which passes
    // the checks below as the start of 1970.
    if (value == nullptr || *value == '\0') return std::nullopt;
    char* end = nullptr;
    // strtoll leaves errno alone when it succeeds, so an earlier error would otherwise look like
    // an overflow.
    errno = 0;
    const long long seconds = std::strtoll(value, &end, 10);
    // Turns down overflow, trailing text as in "12x", and times before 1970.
    if (errno != 0 || *end != '\0' || seconds < 0) return std::nullopt;
    const auto when = static_cast<std::time_t>(seconds);
    std::tm utc{};
#ifdef _WIN32
    if (gmtime_s(&utc, &when) != 0) return std::nullopt;
#else
    if (gmtime_r(&when, &utc) == nullptr) return std::nullopt;
#endif
    char buffer[32];
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return std::nullopt;
    return std::string(buffer);
}

}  // namespace pfshost
