// Character attributes: the whole state sent to the host (the decoding of
// document attribute bytes and the changes are inline in the header).
#include "text/attributes.h"

namespace pfs {
namespace {

using attrs::AttrCode;

// The whole state goes out in this order (the changes in another,
// attrs::kChangeOrder).
constexpr AttrCode kStateOrder[5] = {
    {kAttrBold, SO_ATTR_BOLD},        {kAttrUnderline, SO_ATTR_UNDERLINE},
    {kAttrItalic, SO_ATTR_ITALIC},      {kAttrSuperscript, SO_ATTR_SUPERSCRIPT},
    {kAttrSubscript, SO_ATTR_SUBSCRIPT}};
}  // namespace

void SendAttrState(ProcData* proc) {
    const std::uint8_t state = proc->save.attrState;
    for (const AttrCode& a : kStateOrder) {
        PutCharAttr(proc, a.code, (state & a.bit) != 0 ? SO_ATTR_ON : SO_ATTR_OFF);
    }
}

}  // namespace pfs
