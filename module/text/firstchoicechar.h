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

}  // namespace pfs
