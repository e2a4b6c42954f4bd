// Character attributes: decoding document attribute
// bytes into them, and telling the host.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

// ORs the bits of a document attribute byte into *attrChange.  The Write
// form uses attrByte alone; the First Choice form (firstChoiceForm != 0)
// takes bits 1, 2, 4 from attrByte and 8, 16 from secondByte.
// Inline: the readers call it for every attributed character.
inline void DecodeAttrByte(std::uint8_t attrByte, std::uint8_t secondByte, int firstChoiceForm,
                           std::uint8_t* attrChange) {
    std::uint8_t bits = 0;
    if (attrByte & 0x01) bits |= kAttrUnderline;
    if (attrByte & 0x04) bits |= kAttrItalic;
    if (attrByte & 0x02) bits |= kAttrBold;
    if (firstChoiceForm == 0) {
        if (attrByte & 0x08) bits |= kAttrSuperscript;
        if (attrByte & 0x10) bits |= kAttrSubscript;
    } else {
        // First Choice keeps the raised and lowered bits in the second byte.
        if (secondByte & 0x02) bits |= kAttrSubscript;
        if (secondByte & 0x04) bits |= kAttrSuperscript;
    }
    *attrChange = static_cast<std::uint8_t>(*attrChange | bits);
}
// All five attributes: bold, underline, italic, superscript, subscript.
void SendAttrState(ProcData* proc);
// Only the differences: underline, italic, bold, subscript, superscript;
// attrState follows.
void SendAttrChanges(std::uint8_t attrChange, ProcData* proc);

}  // namespace pfs
