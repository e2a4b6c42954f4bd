// What a conversion sends, kept and sent again: the floor of any reader
// that must make the same calls.  A conversion is run once with a host
// that keeps every call it gets (the characters in one array, every other
// call with the count of characters before it); SendAgain makes the same
// calls, in the same order and with the same arguments, to the counting
// host's callbacks, each through a pointer the compiler cannot see into,
// and reads the file through the same host file in windows of the
// module's size as the floor does.  What that costs beyond the floor is
// the cost of what is sent: of the calls besides one character a byte and
// of the runs of characters they break.
#pragma once

#include <cstdint>
#include <vector>

#include "countinghost.h"
#include "module.h"
#include "pfsfilter/pfsfilter.h"

namespace pfsbench {

struct SentCalls {
    struct Other {
        std::uint64_t charsBefore;  // SoPutChar calls sent before this one
        std::int16_t id;            // SO_ID_*
        std::uint16_t kind;         // SoPutParaSpacing's first word
        std::int32_t a, b, c;       // its other arguments, in order (those it has)
        TabStopRec stop;            // SoPutTabStop's record
    };
    std::vector<std::uint16_t> chars;  // every SoPutChar's character
    std::vector<Other> others;
    Counts counts;                     // as the counting host counts them
};

namespace keeping {

inline SentCalls* From(std::uint32_t u1, std::uint32_t u2) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(u2) << 32) | u1;
    return reinterpret_cast<SentCalls*>(static_cast<std::uintptr_t>(bits));
}
inline std::int32_t Keep(std::uint32_t u1, std::uint32_t u2, std::int16_t id, std::int32_t a = 0,
                         std::int32_t b = 0, std::int32_t c = 0, const TabStopRec* stop = nullptr) {
    SentCalls* s = From(u1, u2);
    if (id == SO_ID_PUTTYPEDCHAR) {
        ++s->counts.typedChars;
    } else if (id == SO_ID_PUTBREAK && a == SO_BREAK_PARAGRAPH) {
        ++s->counts.paragraphs;
    } else {
        ++(id == SO_ID_PUTCHARATTR ? s->counts.attrs : s->counts.other);
        if (id == SO_ID_PUTBREAK && a == SO_BREAK_DOCUMENT) s->counts.ended = true;
    }
    SentCalls::Other o{s->chars.size(), id, 0, a, b, c, {}};
    if (stop != nullptr) o.stop = *stop;
    s->others.push_back(o);
    return 0;
}

inline std::int32_t PutChar(std::uint16_t ch, std::uint32_t u1, std::uint32_t u2) {
    SentCalls* s = From(u1, u2);
    s->chars.push_back(ch);
    ++s->counts.chars;
    return 0;
}
// The callbacks of two 16-bit words and of one, each under its own id.
template <std::int16_t Id>
std::int32_t TwoWords(std::uint16_t a, std::uint16_t b, std::uint32_t u1, std::uint32_t u2) {
    return Keep(u1, u2, Id, a, b);
}
template <std::int16_t Id>
std::int32_t OneWord(std::uint16_t a, std::uint32_t u1, std::uint32_t u2) {
    return Keep(u1, u2, Id, a);
}
template <std::int16_t Id>
std::int32_t NoArgs(std::uint32_t u1, std::uint32_t u2) {
    return Keep(u1, u2, Id);
}
inline std::int32_t Indents(std::int32_t a, std::int32_t b, std::int32_t c, std::uint32_t u1,
                            std::uint32_t u2) {
    return Keep(u1, u2, SO_ID_PUTPARAINDENTS, a, b, c);
}
inline std::int32_t TabStop(const TabStopRec* stop, std::uint32_t u1, std::uint32_t u2) {
    return Keep(u1, u2, SO_ID_PUTTABSTOP, 0, 0, 0, stop);
}
inline std::int32_t Margins(std::int32_t a, std::int32_t b, std::uint32_t u1, std::uint32_t u2) {
    return Keep(u1, u2, SO_ID_PUTMARGINS, a, b);
}
// Spacing's first word is its kind; the three measures follow.
inline std::int32_t Spacing(std::uint16_t kind, std::int32_t a, std::int32_t b, std::int32_t c,
                            std::uint32_t u1, std::uint32_t u2) {
    Keep(u1, u2, SO_ID_PUTPARASPACING, a, b, c);
    From(u1, u2)->others.back().kind = kind;
    return 0;
}

}  // namespace keeping

// Installs the keeping callbacks on proc under the ids and types that
// InstallCountingHost uses.
inline void InstallKeepingHost(const Module& m, ProcData* proc, SentCalls* sent) {
    using namespace keeping;
    auto set = [&](std::int16_t id, auto fn) { m.setSoRtn(id, reinterpret_cast<SoRoutine>(fn), proc); };
    set(SO_ID_PUTCHAR, static_cast<SoPutCharRtn>(&PutChar));
    set(SO_ID_PUTTYPEDCHAR, static_cast<SoPutTypedCharRtn>(&TwoWords<SO_ID_PUTTYPEDCHAR>));
    set(SO_ID_PUTSPECIAL, static_cast<SoPutSpecialRtn>(&TwoWords<SO_ID_PUTSPECIAL>));
    set(SO_ID_PUTCHARATTR, static_cast<SoPutCharAttrRtn>(&TwoWords<SO_ID_PUTCHARATTR>));
    set(SO_ID_PUTCHARSIZE, static_cast<SoPutCharSizeRtn>(&OneWord<SO_ID_PUTCHARSIZE>));
    set(SO_ID_PUTPARAALIGN, static_cast<SoPutParaAlignRtn>(&OneWord<SO_ID_PUTPARAALIGN>));
    set(SO_ID_PUTPARAINDENTS, static_cast<SoPutParaIndentsRtn>(&Indents));
    set(SO_ID_STARTTABS, static_cast<SoStartTabsRtn>(&NoArgs<SO_ID_STARTTABS>));
    set(SO_ID_ENDTABS, static_cast<SoEndTabsRtn>(&NoArgs<SO_ID_ENDTABS>));
    set(SO_ID_PUTTABSTOP, static_cast<SoPutTabStopRtn>(&TabStop));
    set(SO_ID_PUTMARGINS, static_cast<SoPutMarginsRtn>(&Margins));
    set(SO_ID_PUTHDRFTRKIND, static_cast<SoPutHdrFtrKindRtn>(&TwoWords<SO_ID_PUTHDRFTRKIND>));
    set(SO_ID_PUTBREAK, static_cast<SoPutBreakRtn>(&TwoWords<SO_ID_PUTBREAK>));
    set(SO_ID_PUTSECTIONKIND, static_cast<SoPutSectionKindRtn>(&OneWord<SO_ID_PUTSECTIONKIND>));
    set(SO_ID_PUTPARASPACING, static_cast<SoPutParaSpacingRtn>(&Spacing));
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(sent));
    m.setUser(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu), static_cast<std::uint32_t>(bits >> 32), proc);
}

// The document read as the floor reads it, and every call of sent made
// again to the counting host (in sentcalls.cpp, out of sight of its caller
// as the module is).
void SendAgain(const std::vector<std::uint8_t>& doc, const SentCalls& sent, Counts& counts);

}  // namespace pfsbench
