// Character attributes: decoding document attribute
// bytes into them, and telling the host.
#pragma once
#include <array>
#include <cstddef>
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

namespace attrs {

// An attribute bit of attrState and the host's code for it.
struct AttrCode {
    std::uint8_t bit;
    std::uint16_t code;
};

// The changes go out in this order (the whole state in another,
// attributes.cpp).
inline constexpr AttrCode kChangeOrder[5] = {
    {kAttrUnderline, SO_ATTR_UNDERLINE},   {kAttrItalic, SO_ATTR_ITALIC},
    {kAttrBold, SO_ATTR_BOLD},        {kAttrSubscript, SO_ATTR_SUBSCRIPT},
    {kAttrSuperscript, SO_ATTR_SUPERSCRIPT}};

// For each set of bits that differ (kAllAttrBits at most), their places in
// kChangeOrder, in that order.
struct ChangeList {
    std::uint8_t count;
    std::array<std::uint8_t, 5> order;
};
constexpr std::array<ChangeList, kAllAttrBits + 1> MakeChangeLists() {
    std::array<ChangeList, kAllAttrBits + 1> lists{};
    for (std::size_t differ = 0; differ < lists.size(); ++differ) {
        ChangeList& list = lists[differ];
        for (std::uint8_t i = 0; i < 5; ++i) {
            if ((differ & kChangeOrder[i].bit) != 0) list.order[list.count++] = i;
        }
    }
    return lists;
}
inline constexpr std::array<ChangeList, kAllAttrBits + 1> kChangeLists = MakeChangeLists();

}  // namespace attrs

// Only the differences: underline, italic, bold, subscript, superscript;
// attrState follows.  Inline: the readers call it at every change of
// attributes.
inline void SendAttrChanges(std::uint8_t attrChange, ProcData* proc) {
    std::uint8_t& state = proc->save.attrState;
    // Bits beyond the five can only come from a save area handed back by a
    // host; they mean nothing, are never sent and are left as they are.
    const std::uint8_t differ = static_cast<std::uint8_t>((state ^ attrChange) & kAllAttrBits);
    // One loop over the bits that differ, in their order (a test of each of
    // the five would be a branch of its own at every change of attributes).
    const attrs::ChangeList& list = attrs::kChangeLists[differ];
    for (std::uint8_t i = 0; i < list.count; ++i) {
        const attrs::AttrCode& a = attrs::kChangeOrder[list.order[i]];
        // The state holds the new bit before the host hears of it.
        state = static_cast<std::uint8_t>(state ^ a.bit);
        PutCharAttr(proc, a.code, (attrChange & a.bit) != 0 ? SO_ATTR_ON : SO_ATTR_OFF);
    }
}

}  // namespace pfs
