// A byte of First Choice text, as both First Choice readers take it: a
// character with bit 7 is followed by an attribute byte, and that by a
// second byte when the attribute byte has 0x40.
#pragma once

#include <cstdint>

#include "io/bytecursor.h"
#include "text/attributes.h"
#include "text/paragraph.h"
#include "text/textbytes.h"

namespace pfs {

// Bits of the attribute byte.
inline constexpr std::uint16_t kKeepHighBit = 0x08;    // the character keeps bit 7
inline constexpr std::uint16_t kSecondFollows = 0x40;  // a second byte follows

// Takes byte, which is no line end of the reader's: a character (with its
// prefix), its attributes sent and the character taken into para; or the
// end of the text, which is sent.  False when the text ended; a character
// whose prefix is cut off by the end of the file is not sent.
inline bool TakeFirstChoiceChar(ByteCursor& in, ProcData* proc, Paragraph& para,
                                std::uint16_t byte) {
    const std::uint8_t attrState = proc->save.attrState;
    std::uint16_t ch = byte;
    if (byte >= kSpace && byte < kHighBit) {
        // A character without attribute prefix: the common case.
        if (attrState != 0) SendAttrChanges(0, proc);
    } else if (byte == kEndOfText || byte == kEndOfFile) {
        EndOfText(in, proc, byte);
        return false;
    } else {
        // A control byte sent as it is, or a character with its prefix.
        std::uint8_t attrChange = 0;
        if ((byte & kHighBit) != 0) {
            std::uint16_t attr;
            std::uint16_t second = 0;
            if (!NextNeededByte(in, proc, attr)) return false;
            if ((attr & kSecondFollows) != 0 && !NextNeededByte(in, proc, second)) return false;
            if ((attr & kKeepHighBit) == 0) ch = byte & 0x7F;
            DecodeAttrByte(static_cast<std::uint8_t>(attr), static_cast<std::uint8_t>(second), 1,
                           &attrChange);
        }
        if (attrChange != attrState) SendAttrChanges(attrChange, proc);
    }
    para.TakeChar(ch, in, proc, true);
    return true;
}

// In a line that has text: the characters that follow with the attributes
// now in force and are plain once their prefix is taken off, sent while the
// window holds their bytes.  Each is sent as TakeFirstChoiceChar would send
// it (no change of attributes, no leading space counted, the character
// itself), one loop instead of a call for each: the words of an
// attributed run.
inline void TakeAttributedRun(ByteCursor& in, ProcData* proc, Paragraph& para) {
    const std::uint8_t state = proc->save.attrState;
    for (;;) {
        const std::uint8_t* p = in.Ahead(2);
        if (p == nullptr || (p[0] & kHighBit) == 0) return;
        std::int16_t size = 2;
        std::uint8_t second = 0;
        if ((p[1] & kSecondFollows) != 0) {
            if (in.Ahead(3) == nullptr) return;
            second = p[2];
            size = 3;
        }
        std::uint8_t bits = 0;
        DecodeAttrByte(p[1], second, 1, &bits);
        const std::uint8_t ch =
            (p[1] & kKeepHighBit) != 0 ? p[0] : static_cast<std::uint8_t>(p[0] & 0x7F);
        if (bits != state || !kPlainBytes[ch]) return;
        in.Skip(size);
        PutChar(proc, ch);
        ++para.column;
        para.lastWasSpace = ch == kSpace;
    }
}

}  // namespace pfs
