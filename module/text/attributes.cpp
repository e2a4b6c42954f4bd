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
    {kAttrBold, SO_ATTR_BOLD},        {kAttrUnderline, SO_ATTR_UNDERLINE},
    {kAttrItalic, SO_ATTR_ITALIC},      {kAttrSuperscript, SO_ATTR_SUPERSCRIPT},
    {kAttrSubscript, SO_ATTR_SUBSCRIPT}};
// ... the changes in this one.
constexpr AttrCode kChangeOrder[5] = {
    {kAttrUnderline, SO_ATTR_UNDERLINE},   {kAttrItalic, SO_ATTR_ITALIC},
    {kAttrBold, SO_ATTR_BOLD},        {kAttrSubscript, SO_ATTR_SUBSCRIPT},
    {kAttrSuperscript, SO_ATTR_SUPERSCRIPT}};

}  // namespace

void SendAttrState(ProcData* proc) {
    const std::uint8_t state = proc->save.attrState;
    for (const AttrCode& a : kStateOrder) {
        PutCharAttr(proc, a.code, (state & a.bit) != 0 ? SO_ATTR_ON : SO_ATTR_OFF);
    }
}

void SendAttrChanges(std::uint8_t attrChange, ProcData* proc) {
    std::uint8_t& state = proc->save.attrState;
    // Bits beyond the five can only come from a save area handed back by a
    // host; they mean nothing, are never sent and are left as they are.
    const std::uint8_t differ = static_cast<std::uint8_t>((state ^ attrChange) & kAllAttrBits);
    if (differ == 0) return;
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
}

}  // namespace pfs
