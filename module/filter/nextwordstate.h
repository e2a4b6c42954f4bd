// The kept measure of the next line's first word, as the stream's record
// holds it from one read to the next (text/nextword.h measures and follows
// it).  Plain data: the file it was taken on and positions in it.
#pragma once

#include <cstdint>

#include "io/bufferedfile.h"

namespace pfs {

// What follows the last character measured.
enum class WordEnd : std::uint8_t { kOpen, kSpace, kStop };

// The kept measure; all zero is no measure.
struct NextWordState {
    BufferedFile* file;     // the file measured; null: nothing kept
    std::uint8_t inWord;    // the mark stands inside the word (or at its start)
    WordEnd end;
    std::uint32_t mark;     // a character boundary at or before the reader
    std::uint32_t start;    // the word's first character
    std::uint32_t last;     // just past the last character measured
    std::int64_t count;     // characters from start to last (a word may fill the file)
    std::int64_t passed;    // of them, before the mark
};

}  // namespace pfs
