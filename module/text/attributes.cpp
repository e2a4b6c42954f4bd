// Character attributes: keeping the host's attributes in step with the
// filter's five attribute bits (the decoding of document attribute bytes is
// inline in the header).
#include "text/attributes.h"

namespace pfs {
namespace {

struct AttrCode {
    std::uint8_t bit;
    std::uint16_t code;
};

// The whole state goes out in this order ...
constexpr AttrCode kStateOrder[5] = {
    {kAttrBit2, SO_ATTR_BOLD},        {kAttrBit1, SO_ATTR_UNDERLINE},
    {kAttrBit4, SO_ATTR_ITALIC},      {kAttrBit8, SO_ATTR_SUPERSCRIPT},
    {kAttrBit16, SO_ATTR_SUBSCRIPT}};
// ... the changes in this one.
constexpr AttrCode kChangeOrder[5] = {
    {kAttrBit1, SO_ATTR_UNDERLINE},   {kAttrBit4, SO_ATTR_ITALIC},
    {kAttrBit2, SO_ATTR_BOLD},        {kAttrBit16, SO_ATTR_SUBSCRIPT},
    {kAttrBit8, SO_ATTR_SUPERSCRIPT}};

}  // namespace

std::int16_t SendAttrState(ProcData* proc) {
    const std::uint8_t state = proc->save.attrState;
    for (const AttrCode& a : kStateOrder) {
        PutCharAttr(proc, a.code, (state & a.bit) != 0 ? SO_ATTR_ON : SO_ATTR_OFF);
    }
    return 0;
}

std::int16_t SendAttrChanges(std::uint8_t attrChange, ProcData* proc) {
    std::uint8_t& state = proc->save.attrState;
    // Bits beyond the five can only come from a save area handed back by a
    // host; they mean nothing, are never sent and are left as they are.
    const std::uint8_t differ = static_cast<std::uint8_t>((state ^ attrChange) & kAllAttrBits);
    if (differ == 0) return 0;
    // Written out bit by bit: this runs at every change of attributes.
    auto change = [&](const AttrCode& a) {
        if ((differ & a.bit) == 0) return;
        // The state holds the new bit before the host hears of it.
        state = static_cast<std::uint8_t>(state ^ a.bit);
        PutCharAttr(proc, a.code, (attrChange & a.bit) != 0 ? SO_ATTR_ON : SO_ATTR_OFF);
    };
    change(kChangeOrder[0]);
    change(kChangeOrder[1]);
    change(kChangeOrder[2]);
    change(kChangeOrder[3]);
    change(kChangeOrder[4]);
    return 0;
}

}  // namespace pfs
