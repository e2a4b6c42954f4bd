// A host whose callbacks only count what the module sends: the cheapest
// host there can be, so that a conversion measures the module alone.
#pragma once

#include <cstdint>

#include "module.h"
#include "pfsfilter/pfsfilter.h"

namespace pfsbench {

// One Counts serves one conversion. The callbacks add to it through the user words, and the loop
// that drives the module reads it between two reads: ended stops that loop, and chars, typedChars
// and paragraphs show whether the last read moved on. Nothing here sets ended back to false, so a
// Counts used a second time would stop the loop before its first read.
struct Counts {
    std::uint64_t chars = 0;       // SoPutChar
    std::uint64_t typedChars = 0;  // SoPutTypedChar
    std::uint64_t attrs = 0;       // SoPutCharAttr
    std::uint64_t paragraphs = 0;  // SoPutBreak(1, 0)
    std::uint64_t other = 0;       // every other call
    bool ended = false;            // SoPutBreak(2, 0) arrived

    // Leaves ended out because it is a state, not a call: the break that sets it is already
    // counted in other.
    std::uint64_t Calls() const { return chars + typedChars + attrs + paragraphs + other; }
};

// The counts travel in the two user words, low half first.
inline void SplitPointer(Counts* counts, std::uint32_t& user1, std::uint32_t& user2) {
    // For an address 0x00007F1234567890, user1 becomes 0x34567890 and user2 0x00007F12. The value
    // is widened to 64 bits before the shift because shifting a 32-bit uintptr_t by 32 would be
    // undefined; there user2 is simply 0.
    const auto bits = reinterpret_cast<std::uintptr_t>(counts);
    user1 = static_cast<std::uint32_t>(bits & 0xFFFFFFFFu);
    user2 = static_cast<std::uint32_t>(static_cast<std::uint64_t>(bits) >> 32);
}

// The exact inverse of SplitPointer, so the two must change together. user2 is widened first, or
// its bits would be lost in the shift. The callbacks use the result without a null test, so the
// user words must be set before the module makes its first call.
inline Counts* JoinPointer(std::uint32_t user1, std::uint32_t user2) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(user2) << 32) | user1;
    return reinterpret_cast<Counts*>(static_cast<std::uintptr_t>(bits));
}

namespace counting {

// Like the other callbacks here, it ignores what was sent and returns 0 whatever arrives; the only
// work is rebuilding the pointer and one increment.
inline std::int32_t PutChar(std::uint16_t, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->chars;
    return 0;
}
inline std::int32_t PutTypedChar(std::uint16_t, std::uint16_t, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->typedChars;
    return 0;
}
inline std::int32_t PutCharAttr(std::uint16_t, std::uint16_t, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->attrs;
    return 0;
}
inline std::int32_t PutBreak(std::uint16_t code, std::uint16_t, std::uint32_t u1, std::uint32_t u2) {
    Counts* c = JoinPointer(u1, u2);
    if (code == SO_BREAK_PARAGRAPH) {
        ++c->paragraphs;
    } else {
        ++c->other;
        // The closing break is counted in other as well, so Calls() includes it.
        if (code == SO_BREAK_DOCUMENT) c->ended = true;
    }
    return 0;
}
// Named for its argument list, not its meaning: one function stands in for each callback type with
// these parameters, here the special characters and the header/footer kinds.
inline std::int32_t TwoWords(std::uint16_t, std::uint16_t, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->other;
    return 0;
}
inline std::int32_t OneWord(std::uint16_t, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->other;
    return 0;
}
inline std::int32_t NoArgs(std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->other;
    return 0;
}
inline std::int32_t Indents(std::int32_t, std::int32_t, std::int32_t, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->other;
    return 0;
}
// The record is never read, so its pointer need not be valid.
inline std::int32_t TabStop(const TabStopRec*, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->other;
    return 0;
}
inline std::int32_t Margins(std::int32_t, std::int32_t, std::uint32_t u1, std::uint32_t u2) {
    ++JoinPointer(u1, u2)->other;
    return 0;
}
inline std::int32_t Spacing(std::uint16_t, std::int32_t, std::int32_t, std::int32_t, std::uint32_t u1,
                            std::uint32_t u2) {
    ++JoinPointer(u1, u2)->other;
    return 0;
}

}  // namespace counting

// Installs the counting callbacks on proc, each under its own type.
inline void InstallCountingHost(const Module& m, ProcData* proc, Counts* counts) {
    // The static_cast at each use makes the compiler check the callback against the type expected
    // for that id. After the reinterpret_cast nothing checks it any more, so an id paired with the
    // wrong type would compile and then be called with the wrong arguments.
    auto set = [&](std::int16_t id, auto fn) { m.setSoRtn(id, reinterpret_cast<SoRoutine>(fn), proc); };
    set(SO_ID_PUTCHAR, static_cast<SoPutCharRtn>(&counting::PutChar));
    set(SO_ID_PUTTYPEDCHAR, static_cast<SoPutTypedCharRtn>(&counting::PutTypedChar));
    set(SO_ID_PUTSPECIAL, static_cast<SoPutSpecialRtn>(&counting::TwoWords));
    set(SO_ID_PUTCHARATTR, static_cast<SoPutCharAttrRtn>(&counting::PutCharAttr));
    set(SO_ID_PUTCHARSIZE, static_cast<SoPutCharSizeRtn>(&counting::OneWord));
    set(SO_ID_PUTPARAALIGN, static_cast<SoPutParaAlignRtn>(&counting::OneWord));
    set(SO_ID_PUTPARAINDENTS, static_cast<SoPutParaIndentsRtn>(&counting::Indents));
    set(SO_ID_STARTTABS, static_cast<SoStartTabsRtn>(&counting::NoArgs));
    set(SO_ID_ENDTABS, static_cast<SoEndTabsRtn>(&counting::NoArgs));
    set(SO_ID_PUTTABSTOP, static_cast<SoPutTabStopRtn>(&counting::TabStop));
    set(SO_ID_PUTMARGINS, static_cast<SoPutMarginsRtn>(&counting::Margins));
    set(SO_ID_PUTHDRFTRKIND, static_cast<SoPutHdrFtrKindRtn>(&counting::TwoWords));
    set(SO_ID_PUTBREAK, static_cast<SoPutBreakRtn>(&counting::PutBreak));
    set(SO_ID_PUTSECTIONKIND, static_cast<SoPutSectionKindRtn>(&counting::OneWord));
    set(SO_ID_PUTPARASPACING, static_cast<SoPutParaSpacingRtn>(&counting::Spacing));
    // Only the address is handed over, so the Counts must stay in place until the module has made
    // its last call for proc.
    std::uint32_t u1 = 0, u2 = 0;
    SplitPointer(counts, u1, u2);
    m.setUser(u1, u2, proc);
}

}  // namespace pfsbench
