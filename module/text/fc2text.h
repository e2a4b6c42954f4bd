// The body reader of First Choice documents of version 2.
#pragma once
#include <cstdint>
#include "filter/procdata.h"
#include "text/nextword.h"

namespace pfs {

std::int16_t ReadFirstChoice2Text(BufferedFile* file, ProcData* proc);
// Clears *hardEnd when the next line's first word would not have fitted.
std::int16_t TestFirstChoiceSoftLineEnd(BufferedFile* file, std::int16_t column,
                                        std::uint8_t* hardEnd, ProcData* proc);

// One character of the next word as TestFirstChoiceSoftLineEnd reads it, for
// the reader's kept measure (NextWordLongerThan).
struct FirstChoiceWordToken {
    static WordToken Next(BufferedFile* file) {
        constexpr std::uint16_t kLineEndSingle = 0x0C, kLineEndDouble = 0x0D, kEndOfText = 0x0E;
        constexpr std::uint16_t kSpace = 0x20, kHighBit = 0x80;
        constexpr std::uint16_t kKeepHighBit = 0x08, kSecondFollows = 0x40;  // of the attribute byte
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
                // The whole run of continuation bytes, up to one without 0x40.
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
