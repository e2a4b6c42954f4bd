// The body reader of First Choice documents of version 2.
#pragma once
#include <cstdint>
#include "filter/procdata.h"
#include "text/firstchoicechar.h"
#include "text/nextword.h"
#include "text/textbytes.h"

namespace pfs {

void ReadFirstChoice2Text(BufferedFile* file, ProcData* proc);

// The token rule of the reader's next-word measure (NextWordLongerThan):
// one character with its prefix.  Unlike the reader, which takes exactly
// one second byte, the measure passes every byte up to one without 0x40.
struct FirstChoiceWordToken {
    static WordToken Next(BufferedFile* file) {
        constexpr std::uint16_t kLineEndSingle = 0x0C, kLineEndDouble = 0x0D;
        std::uint16_t value = GetByte(file);
        if (value == kEndOfFile || value == kLineEndSingle || value == kLineEndDouble ||
            value == kEndOfText) {
            return WordToken::kStop;
        }
        if ((value & kHighBit) != 0) {
            const std::uint16_t attr = GetByte(file);
            if (attr == kEndOfFile) return WordToken::kStop;
            if ((attr & kKeepHighBit) == 0) value &= 0x7F;
            if ((attr & kSecondFollows) != 0) {
                std::uint16_t more;
                do {
                    more = GetByte(file);
                } while (more != kEndOfFile && (more & kSecondFollows) != 0);
                if (more == kEndOfFile) return WordToken::kStop;
            }
        }
        return value == kSpace ? WordToken::kSpace : WordToken::kChar;
    }
};

}  // namespace pfs
