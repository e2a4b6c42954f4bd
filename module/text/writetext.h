// The body reader of DocTypes 1, 2 and 3.
#pragma once
#include <cstdint>
#include "filter/procdata.h"
#include "text/nextword.h"
#include "text/textbytes.h"

namespace pfs {

void ReadWriteText(BufferedFile* file, ProcData* proc);

// The token rule of the reader's next-word measure (NextWordLongerThan):
// one character, a value with bit 7 taking the byte after it (in DocType 3
// too, whose reader takes an attribute byte only after 0xC0 and above).
struct WriteWordToken {
    static WordToken Next(BufferedFile* file) {
        constexpr std::uint16_t kLineEnd = 0x0D;
        const std::uint16_t v = GetByte(file);
        if (v == kEndOfFile || v == kLineEnd || v == kEndOfText) return WordToken::kStop;
        if ((v & kHighBit) != 0) {
            GetByte(file);
            return WordToken::kChar;
        }
        return v == kSpace ? WordToken::kSpace : WordToken::kChar;
    }
};

}  // namespace pfs
