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
    {kAttrBit2, 2}, {kAttrBit1, 4}, {kAttrBit4, 3}, {kAttrBit8, 11}, {kAttrBit16, 10}};
// ... the changes in this one.
constexpr AttrCode kChangeOrder[5] = {
    {kAttrBit1, 4}, {kAttrBit4, 3}, {kAttrBit2, 2}, {kAttrBit16, 10}, {kAttrBit8, 11}};

}  // namespace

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
