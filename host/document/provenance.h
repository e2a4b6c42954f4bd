// Where a converted document came from, as every output that has room for
// metadata records it (ODF's meta.xml, HTML's <meta>, EPUB's package
// metadata, the JSON trace): the source's name, size and SHA-256, the kind
// and type id found, the code page used and whether it looked truncated.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pfshost/options.h"
#include "pfshost/document.h"

namespace pfshost {

struct ProvenanceItem {
    enum class Type { String, Number, Boolean };
    const char* name;       // "source-name", "source-sha256", ...
    std::string value;
    Type type = Type::String;
};

// The facts in a fixed order; the SHA-256 is left out when it is unknown,
// source-read-to-document-end is there only when it is true.
std::vector<ProvenanceItem> ProvenanceOf(const DocumentFacts& facts);

// The maker the outputs name: options.generator, else this converter
// ("pfsconv/1.0.0"), whichever front end drives the library.
std::string GeneratorOf(const ConvertOptions& options);

// The time SOURCE_DATE_EPOCH names, as an ISO 8601 date and time in UTC
// ("2024-05-01T12:00:00Z"); nullopt when it is unset or not a number, so
// that outputs carry no date unless a reproducible one is given.
std::optional<std::string> SourceDate();

}  // namespace pfshost
