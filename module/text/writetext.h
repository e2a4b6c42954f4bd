// The body reader of DocTypes 1, 2 and 3.
#pragma once
#include <cstdint>
#include "filter/procdata.h"
#include "text/nextword.h"

namespace pfs {

std::int16_t ReadWriteText(BufferedFile* file, ProcData* proc);
// Clears *hardEnd when the next line's first word would not have fitted.
std::int16_t TestWriteSoftLineEnd(BufferedFile* file, std::int16_t column, std::uint8_t* hardEnd,
                                  ProcData* proc);

// One character of the next word as TestWriteSoftLineEnd reads it, for
// the reader's kept measure (NextWordLongerThan).
struct WriteWordToken {
    static WordToken Next(BufferedFile* file) {
        constexpr std::uint16_t kLineEnd = 0x0D, kEndOfText = 0x0E, kSpace = 0x20, kHighBit = 0x80;
        const std::uint16_t v = GetByte(file);
        if (v == kEndOfFile || v == kLineEnd || v == kEndOfText) return WordToken::kStop;
        if ((v & kHighBit) != 0) {
            GetByte(file);  // a value with bit 7 takes the byte after it, in DocType 3 too
            return WordToken::kChar;
        }
        return v == kSpace ? WordToken::kSpace : WordToken::kChar;
    }
};

}  // namespace pfs
