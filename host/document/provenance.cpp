#include "host/document/provenance.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace pfshost {

std::vector<ProvenanceItem> ProvenanceOf(const DocumentFacts& f) {
    using Type = ProvenanceItem::Type;
    std::vector<ProvenanceItem> items;
    items.push_back({"source-name", f.fileName, Type::String});
    items.push_back({"source-size", std::to_string(f.fileSize), Type::Number});
    if (!f.sha256.empty()) items.push_back({"source-sha256", f.sha256, Type::String});
    if (f.readToDocumentEnd) items.push_back({"source-read-to-document-end", "true", Type::Boolean});
    items.push_back({"source-kind", f.kindName, Type::String});
    items.push_back({"source-type-id", std::to_string(f.typeId), Type::Number});
    items.push_back({"source-code-page", f.encoding, Type::String});
    items.push_back({"source-truncated", f.truncated ? "true" : "false", Type::Boolean});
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
    if (value == nullptr || *value == '\0') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(value, &end, 10);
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
