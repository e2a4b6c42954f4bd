// Documents of DocType 3 and First Choice 2.0 whose line ends measure the
// next word where the two ways of measuring it meet: words that cross the
// end of the file's 2048-byte window, and words that hold the characters
// the lookahead reads otherwise than the reader (DocType 3's 0x80-0xBF,
// which take no attribute byte in the reader; First Choice 2.0's prefixes
// whose second byte has 0x40, after which the lookahead passes more bytes
// than the reader), before, inside and over the reader's line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/docbuilder.h"

namespace module_filter {

struct LookaheadDoc {
    std::string name;
    pfstest::Bytes bytes;
    std::int16_t typeId;
};

std::vector<LookaheadDoc> LookaheadDocuments();

}  // namespace module_filter
