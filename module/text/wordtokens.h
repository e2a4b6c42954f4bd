// The two token rules of the next-word measure (NextWordLongerThan,
// WindowWordLongerThan): how the lookahead of a reader reads one character
// of the next line's first word, and what ends the word.
#pragma once

#include <cstdint>

#include "io/bufferedfile.h"
#include "text/firstchoicechar.h"
#include "text/nextword.h"
#include "text/textbytes.h"

namespace pfs {

// DocTypes 1, 2 and 3: a value with bit 7 takes the byte after it (in
// DocType 3 too, whose reader takes an attribute byte only after 0xC0 and
// above); a carriage return ends the word.
struct WriteWordToken {
    template <typename Source>
    static WordToken Next(Source& in) {
        constexpr std::uint16_t kLineEnd = 0x0D;
        const std::uint16_t v = in.Get();
        if (v == kEndOfFile || v == kLineEnd || v == kEndOfText) return WordToken::kStop;
        if ((v & kHighBit) != 0) in.Get();
        return v == kSpace ? WordToken::kSpace : WordToken::kChar;
    }
};

// First Choice 2.0: a character with its prefix; unlike the reader, which
// takes exactly one second byte, the lookahead passes every byte up to one
// without 0x40.  Either line end ends the word.
struct FirstChoiceWordToken {
    template <typename Source>
    static WordToken Next(Source& in) {
        constexpr std::uint16_t kLineEndSingle = 0x0C, kLineEndDouble = 0x0D;
        std::uint16_t value = in.Get();
        if (value == kEndOfFile || value == kLineEndSingle || value == kLineEndDouble ||
            value == kEndOfText) {
            return WordToken::kStop;
        }
        if ((value & kHighBit) != 0) {
            const std::uint16_t attr = in.Get();
            if (attr == kEndOfFile) return WordToken::kStop;
            if ((attr & kKeepHighBit) == 0) value &= 0x7F;
            if ((attr & kSecondFollows) != 0) {
                std::uint16_t more;
                do {
                    more = in.Get();
                } while (more != kEndOfFile && (more & kSecondFollows) != 0);
                if (more == kEndOfFile) return WordToken::kStop;
            }
        }
        return value == kSpace ? WordToken::kSpace : WordToken::kChar;
    }
};

}  // namespace pfs
