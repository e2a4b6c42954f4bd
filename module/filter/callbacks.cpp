/*
 * Supplies a callable default for every callback slot, so the typed senders in procdata.h can call
 * through a slot without testing it for null. ResetCallbacks puts a default in every slot when a
 * stream is set up, and VwSetSoRtn asks NoOpRoutine for a single one when the host installs a null
 * routine. Each default answers 0, which PutBreak reads as a wish to go on, so an empty break slot
 * never stops a conversion.
 */
#include "filter/procdata.h"

namespace pfs {
namespace {

// One no-op per callback signature: a slot is only ever called through its
// own id's type, so its default must have exactly that type.
std::int32_t NoOpU16(std::uint16_t, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t NoOpU16U16(std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t NoOpIndents(std::int32_t, std::int32_t, std::int32_t, std::uint32_t,
                         std::uint32_t) {
    return 0;
}
std::int32_t NoOpUser(std::uint32_t, std::uint32_t) { return 0; }
std::int32_t NoOpTabStop(const TabStopRec*, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t NoOpMargins(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) { return 0; }
std::int32_t NoOpSpacing(std::uint16_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t,
                         std::uint32_t) {
    return 0;
}

// The generic type is for storage only. Callback in procdata.h casts the pointer back before the
// call, because calling a function through a type other than its own is undefined behaviour.
template <typename Rtn>
SoRoutine Generic(Rtn rtn) {
    return reinterpret_cast<SoRoutine>(rtn);
}

}  // namespace

SoRoutine NoOpRoutine(int id) {
    // Compile-time checks that each no-op has its id's type.
    static constexpr SoPutCharRtn putChar = NoOpU16;
    // These assignments have no cast, so a no-op with the wrong signature fails to compile; once
    // Generic has erased the type, the compiler can no longer notice.
    static constexpr SoPutTypedCharRtn putTypedChar = NoOpU16U16;
    static constexpr SoPutSpecialRtn putSpecial = NoOpU16U16;
    static constexpr SoPutCharAttrRtn putCharAttr = NoOpU16U16;
    static constexpr SoPutCharSizeRtn putCharSize = NoOpU16;
    static constexpr SoPutParaAlignRtn putParaAlign = NoOpU16;
    static constexpr SoPutParaIndentsRtn putParaIndents = NoOpIndents;
    static constexpr SoStartTabsRtn startTabs = NoOpUser;
    static constexpr SoEndTabsRtn endTabs = NoOpUser;
    static constexpr SoPutTabStopRtn putTabStop = NoOpTabStop;
    static constexpr SoPutMarginsRtn putMargins = NoOpMargins;
    static constexpr SoPutHdrFtrKindRtn putHdrFtrKind = NoOpU16U16;
    static constexpr SoPutBreakRtn putBreak = NoOpU16U16;
    static constexpr SoPutSectionKindRtn putSectionKind = NoOpU16;
    static constexpr SoPutParaSpacingRtn putParaSpacing = NoOpSpacing;

    switch (id) {
        case SO_ID_PUTCHAR: return Generic(putChar);
        case SO_ID_PUTTYPEDCHAR: return Generic(putTypedChar);
        case SO_ID_PUTSPECIAL: return Generic(putSpecial);
        case SO_ID_PUTCHARATTR: return Generic(putCharAttr);
        case SO_ID_PUTCHARSIZE: return Generic(putCharSize);
        case SO_ID_PUTPARAALIGN: return Generic(putParaAlign);
        case SO_ID_PUTPARAINDENTS: return Generic(putParaIndents);
        case SO_ID_STARTTABS: return Generic(startTabs);
        case SO_ID_ENDTABS: return Generic(endTabs);
        case SO_ID_PUTTABSTOP: return Generic(putTabStop);
        case SO_ID_PUTMARGINS: return Generic(putMargins);
        case SO_ID_PUTHDRFTRKIND: return Generic(putHdrFtrKind);
        case SO_ID_PUTBREAK: return Generic(putBreak);
        case SO_ID_PUTSECTIONKIND: return Generic(putSectionKind);
        case SO_ID_PUTPARASPACING: return Generic(putParaSpacing);
        default:
            // Ids the module never calls: any routine will do, since none is
            // ever called through its slot.
            return Generic(&NoOpUser);
    }
}

// Ids start at 1 and slots at 0: id 1 lands in soRtn[0] and id 65 in soRtn[64]. Routines installed
// earlier are overwritten.
void ResetCallbacks(ProcData* proc) {
    for (int id = 1; id <= SO_ID_COUNT; ++id) proc->soRtn[id - 1] = NoOpRoutine(id);
}

}  // namespace pfs
