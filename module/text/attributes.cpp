// Character attributes: decoding document attribute bytes into the filter's
// five attribute bits, and keeping the host's attributes in step with them.
#include "text/attributes.h"

namespace pfs {
namespace {

// Bits of a document attribute byte.
constexpr std::uint8_t kByteBit1 = 0x01;
constexpr std::uint8_t kByteBit2 = 0x02;
constexpr std::uint8_t kByteBit4 = 0x04;
constexpr std::uint8_t kByteBit8 = 0x08;
constexpr std::uint8_t kByteBit16 = 0x10;

struct AttrCode {
    std::uint8_t bit;
    std::uint16_t code;
};

// The whole state goes out in this order ...
constexpr AttrCode kStateOrder[5] = {
    {kAttrBit2, 2}, {kAttrBit1, 4}, {kAttrBit4, 3}, {kAttrBit8, 11}, {kAttrBit16, 10}};
// ... the changes in this one.
constexpr AttrCode kChangeOrder[5] = {
    {kAttrBit1, 4}, {kAttrBit4, 3}, {kAttrBit2, 2}, {kAttrBit16, 10}, {kAttrBit8, 11}};

}  // namespace

std::int16_t DecodeAttrByte(std::uint8_t attrByte, std::uint8_t secondByte, int firstChoiceForm,
                            std::uint8_t* attrChange) {
    std::uint8_t bits = 0;
    if (attrByte & kByteBit1) bits |= kAttrBit1;
    if (attrByte & kByteBit4) bits |= kAttrBit4;
    if (attrByte & kByteBit2) bits |= kAttrBit2;
    if (firstChoiceForm == 0) {
        if (attrByte & kByteBit8) bits |= kAttrBit8;
        if (attrByte & kByteBit16) bits |= kAttrBit16;
    } else {
        // First Choice keeps the raised and lowered bits in the second byte.
        if (secondByte & 0x02) bits |= kAttrBit16;
        if (secondByte & 0x04) bits |= kAttrBit8;
    }
    *attrChange = static_cast<std::uint8_t>(*attrChange | bits);
    return 0;
}

std::int16_t SendAttrState(ProcData* proc) {
    const std::uint8_t state = proc->save.attrState;
    for (const AttrCode& a : kStateOrder) {
        PutCharAttr(proc, a.code, (state & a.bit) != 0 ? 1 : 0);
    }
    return 0;
}

std::int16_t SendAttrChanges(std::uint8_t attrChange, ProcData* proc) {
    // Most characters change nothing: one comparison and no call.
    if (proc->save.attrState == attrChange) return 0;
    for (const AttrCode& a : kChangeOrder) {
        const bool want = (attrChange & a.bit) != 0;
        const bool have = (proc->save.attrState & a.bit) != 0;
        if (want == have) continue;
        // The state holds the new bit before the host hears of it.
        proc->save.attrState = static_cast<std::uint8_t>(proc->save.attrState ^ a.bit);
        PutCharAttr(proc, a.code, want ? 1 : 0);
    }
    return 0;
}

}  // namespace pfs
