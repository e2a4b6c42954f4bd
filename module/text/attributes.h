// Character attributes: the five attribute bits, decoding document attribute
// bytes into them, and telling the host.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

inline constexpr std::uint8_t kAttrBit1 = 0x01;   // SO_ATTR_UNDERLINE
inline constexpr std::uint8_t kAttrBit2 = 0x02;   // SO_ATTR_BOLD
inline constexpr std::uint8_t kAttrBit4 = 0x04;   // SO_ATTR_ITALIC
inline constexpr std::uint8_t kAttrBit8 = 0x08;   // SO_ATTR_SUPERSCRIPT
inline constexpr std::uint8_t kAttrBit16 = 0x10;  // SO_ATTR_SUBSCRIPT
inline constexpr std::uint8_t kAllAttrBits = 0x1F;

// ORs the bits of a document attribute byte into *attrChange.  The Write
// form uses attrByte alone; the First Choice form (firstChoiceForm != 0)
// takes bits 1, 2, 4 from attrByte and 8, 16 from secondByte.
// Inline: the readers call it for every attributed character.
inline std::int16_t DecodeAttrByte(std::uint8_t attrByte, std::uint8_t secondByte,
                                   int firstChoiceForm, std::uint8_t* attrChange) {
    std::uint8_t bits = 0;
    if (attrByte & 0x01) bits |= kAttrBit1;
    if (attrByte & 0x04) bits |= kAttrBit4;
    if (attrByte & 0x02) bits |= kAttrBit2;
    if (firstChoiceForm == 0) {
        if (attrByte & 0x08) bits |= kAttrBit8;
        if (attrByte & 0x10) bits |= kAttrBit16;
    } else {
        // First Choice keeps the raised and lowered bits in the second byte.
        if (secondByte & 0x02) bits |= kAttrBit16;
        if (secondByte & 0x04) bits |= kAttrBit8;
    }
    *attrChange = static_cast<std::uint8_t>(*attrChange | bits);
    return 0;
}
// All five attributes: bold, underline, italic, superscript, subscript.
std::int16_t SendAttrState(ProcData* proc);
// Only the differences: underline, italic, bold, subscript, superscript;
// attrState follows.
std::int16_t SendAttrChanges(std::uint8_t attrChange, ProcData* proc);

}  // namespace pfs
