// Documents of every variant built to strain the readers: one huge word,
// thousands of stars, endless continuation bytes, format records that
// announce more than the file holds, long runs of line-opening bytes,
// rulers of hundreds of markers, nothing but line ends, words whose
// measure runs over the reader's line ends.  Shared by the termination
// tests and the fuzz seed corpus.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/docbuilder.h"

namespace robust {

using pfstest::Bytes;

struct Variant {
    const char* name;
    int docType;      // 1..5 Write family, 6 First Choice
    char fcVersion;   // '2' or '3' for docType 6
};

// The seven variants the readers tell apart.
const std::vector<Variant>& Variants();
// The variant of that name ("write-a", ..., "firstchoice3"); nullptr for none.
const Variant* FindVariant(std::string_view name);

struct Pathology {
    const char* name;
    // A body of about n bytes in the variant's encoding, without the
    // end-of-text byte.
    Bytes (*make)(const Variant& variant, std::size_t n);
};

const std::vector<Pathology>& Pathologies();

// The whole file: the variant's header (with header and footer lines when
// asked) and the body.  Wide margins run from column 0 to the widest right
// margin a header can hold, so that every line end measures as far ahead
// as it ever can.
Bytes MakeDocument(const Variant& variant, const Bytes& body, bool withHeaderFooter = false,
                   bool wideMargins = false);

// A realistic document of the variant of about n bytes of body.
Bytes SampleDocument(const Variant& variant, std::size_t n);

}  // namespace robust
