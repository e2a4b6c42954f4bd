// What a document's signature found at a sector boundary of an image turns
// out to be: a document of a kind and of an exact length, or no document
// that opens.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pfshost/input.h"
#include "pfshost/kinds.h"

namespace pfshost {

struct Candidate {
    enum class Verdict {
        Document,   // kind and length hold
        Unopened,   // the header is no document's, or the text begins past the region's end
        Failed,     // the image could not be read, or the module not loaded: error says why
    };
    enum class Failure { None, Read, Module };
    Verdict verdict = Verdict::Unopened;
    Identification kind;
    // From the boundary on: up to and including the end-of-text byte where
    // the module's reading of the text ends there, else the whole region
    // (a document cut short, or one whose end lies past the region).
    std::uint64_t length = 0;
    Failure failure = Failure::None;   // which, when Failed
    std::string error;
};

// Judges the bytes of region, from the boundary to the end of the space
// carved (at most kMaxInputSize bytes); head holds its first bytes
// (kIdentifyBytes, or all the region has).  name is the candidate as
// messages name it.  The module (found as a conversion finds it without
// a path) reads the text to find where it ends.
Candidate JudgeCandidate(Input& region, std::span<const std::uint8_t> head, const std::string& name);

}  // namespace pfshost
