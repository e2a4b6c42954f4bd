// The two token rules of the next-word measure (NextWordLongerThan,
// WindowWordLongerThan): how the lookahead of a reader reads one character
// of the next line's first word, and what ends the word; and for the
// measure in place, where the reader's own reading of the bytes could part
// from its lookahead's.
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

// Where DocType 3's reader parts from that rule: a character 0x80-0xBF,
// which takes no attribute byte in the reader.
struct IbmReadingsPart {
    static bool At(const std::uint8_t* p, const std::uint8_t* end) {
        return p != end && (*p & 0xC0) == kHighBit;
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

// Where the reader of First Choice 2.0 parts from that rule: a character
// whose attribute byte has 0x40 and whose second byte has it too (the
// reader takes the second byte and reads on from the byte after it, the
// lookahead passes that byte as well).  A second byte without 0x40 ends
// both readings alike.
struct FirstChoice2ReadingsPart {
    static bool At(const std::uint8_t* p, const std::uint8_t* end) {
        return end - p >= 3 && (p[0] & kHighBit) != 0 && (p[1] & kSecondFollows) != 0 &&
               (p[2] & kSecondFollows) != 0;
    }
};

}  // namespace pfs
