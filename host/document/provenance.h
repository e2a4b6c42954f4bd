// Where a converted document came from, as every output that has room for
// metadata records it (ODF's meta.xml, HTML's <meta>, EPUB's package
// metadata, the JSON trace): the source's name, size and SHA-256, the kind
// and type id found, the code page used and whether it looked truncated;
// for a document found inside a disk image or archive, also where it lay
// there (SourceOrigin).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pfshost/options.h"
#include "pfshost/document.h"
#include "pfshost/origin.h"

namespace pfshost {

struct ProvenanceItem {
    enum class Type { String, Number, Boolean };
    std::string name;       // "source-name", "source-sha256", ...
    std::string value;
    Type type = Type::String;
};

// The facts in a fixed order; the SHA-256 is left out when it is unknown,
// source-read-to-document-end is there only when it is true.  With an
// origin, OriginProvenance's items follow; without one the items are the
// same as they always were.
std::vector<ProvenanceItem> ProvenanceOf(const DocumentFacts& facts,
                                         const std::optional<SourceOrigin>& origin = std::nullopt);

// Where a document lay inside an image or archive, as provenance items:
//   source-container, -type, -sha256   the outermost image or archive
//   source-container-N, -N-type, ...   each archive inside it (N = 2, 3, ...)
//   source-file-system, source-partition, source-partition-offset
//   source-path                        inside the innermost level, "/" between parts
//   source-address                     inode, directory entry, member index
//   source-entry-size                  the size the entry states
//   source-modified, -accessed, -created  ISO 8601 as stored; a time kept
//       without a zone (FAT's, DOS times in archives) is written without
//       one and followed by source-modified-time-zone (...) "local"; any
//       other ends in "Z"
//   source-deleted; source-name-guessed and source-carved, -carved-offset
//       only when true
// Names are the bytes the file system or archive holds: each format
// escapes them as it must and replaces what it cannot carry (U+FFFD); a
// name so altered (not UTF-8, or holding a control character) is followed
// by the same item with "-hex" that gives its exact bytes.
std::vector<ProvenanceItem> OriginProvenance(const SourceOrigin& origin);

// The maker the outputs name: options.generator, else this converter
// ("pfsconv/1.0.0"), whichever front end drives the library.
std::string GeneratorOf(const ConvertOptions& options);

// The time SOURCE_DATE_EPOCH names, as an ISO 8601 date and time in UTC
// ("2024-05-01T12:00:00Z"); nullopt when it is unset or not a number, so
// that outputs carry no date unless a reproducible one is given.
std::optional<std::string> SourceDate();

}  // namespace pfshost
