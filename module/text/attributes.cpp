// Character attributes: keeping the host's attributes in step with the
// filter's five attribute bits (the decoding of document attribute bytes is
// inline in the header).
#include "text/attributes.h"

#include <array>
#include <cstddef>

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
constexpr std::array<ChangeList, kAllAttrBits + 1> kChangeLists = MakeChangeLists();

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
    // One loop over the bits that differ, in their order (a test of each of
    // the five would be a branch of its own at every change of attributes).
    const ChangeList& list = kChangeLists[differ];
    for (std::uint8_t i = 0; i < list.count; ++i) {
        const AttrCode& a = kChangeOrder[list.order[i]];
        // The state holds the new bit before the host hears of it.
        state = static_cast<std::uint8_t>(state ^ a.bit);
        PutCharAttr(proc, a.code, (attrChange & a.bit) != 0 ? SO_ATTR_ON : SO_ATTR_OFF);
    }
}

}  // namespace pfs
