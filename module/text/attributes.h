// Character attributes: the five attribute bits, decoding document attribute
// bytes into them, and telling the host.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

inline constexpr std::uint8_t kAttrBit1 = 0x01;   // host code 4 (underline)
inline constexpr std::uint8_t kAttrBit2 = 0x02;   // host code 2 (bold)
inline constexpr std::uint8_t kAttrBit4 = 0x04;   // host code 3 (italic)
inline constexpr std::uint8_t kAttrBit8 = 0x08;   // host code 11 (superscript)
inline constexpr std::uint8_t kAttrBit16 = 0x10;  // host code 10 (subscript)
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
// All five attributes, codes 2, 4, 3, 11, 10.
std::int16_t SendAttrState(ProcData* proc);
// Only the differences, codes 4, 3, 2, 10, 11; attrState follows.
std::int16_t SendAttrChanges(std::uint8_t attrChange, ProcData* proc);

}  // namespace pfs
