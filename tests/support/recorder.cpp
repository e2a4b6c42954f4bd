/*
 * Turns the module's callbacks into lines of text kept in call order. Install registers one free
 * function for each callback id and hands the module the Recorder's address as two 32-bit user
 * words. The module passes these words back with each call, Self joins them into the pointer
 * again, and the function adds its event. Take empties the list, so a caller that uses it after
 * each read gets the events of that read alone.
 */
#include "support/recorder.h"

#include <cstdio>

namespace pfstest {
namespace {

Recorder* Self(std::uint32_t user1, std::uint32_t user2) {
    // user1 is the low half of the address. The shift is done in 64 bits so that the line also
    // compiles where a pointer has 32 bits; there user2 is ignored.
    const std::uintptr_t bits =
        static_cast<std::uintptr_t>(user1) |
        (sizeof(std::uintptr_t) > 4 ? static_cast<std::uintptr_t>(static_cast<std::uint64_t>(user2) << 32) : 0);
    return reinterpret_cast<Recorder*>(bits);
}

std::string Num(long long v) { return std::to_string(v); }

std::int32_t OnChar(std::uint16_t ch, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add(CharEvent("Char", ch));
    return 0;
}
std::int32_t OnTypedChar(std::uint16_t ch, std::uint16_t cls, std::uint32_t u1, std::uint32_t u2) {
    std::string e = CharEvent("Typed", ch);
    // Class 7 is left out of the text as the ordinary case, so an event shows a class just when it
    // is another one.
    if (cls != 7) e += " class " + Num(cls);
    Self(u1, u2)->Add(e);
    return 0;
}
std::int32_t OnSpecial(std::uint16_t code, std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    // The second argument is expected to be 0 and shows up in the event when it is not, which
    // makes a test comparing events fail.
    Self(u1, u2)->Add("Special " + Num(code) + (zero != 0 ? " " + Num(zero) : ""));
    return 0;
}
std::int32_t OnAttr(std::uint16_t attr, std::uint16_t state, std::uint32_t u1, std::uint32_t u2) {
    // States other than 0 and 1 are written out as numbers, so that an odd value is not mistaken
    // for on or off.
    Self(u1, u2)->Add("Attr " + Num(attr) +
                      (state == 1 ? " on" : state == 0 ? " off" : " state " + Num(state)));
    return 0;
}
std::int32_t OnSize(std::uint16_t size, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("Size " + Num(size));
    return 0;
}
std::int32_t OnAlign(std::uint16_t align, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("Align " + Num(align));
    return 0;
}
std::int32_t OnIndents(std::int32_t l, std::int32_t r, std::int32_t f, std::uint32_t u1,
                       std::uint32_t u2) {
    Self(u1, u2)->Add("Indents " + Num(l) + " " + Num(r) + " " + Num(f));
    return 0;
}
std::int32_t OnStartTabs(std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("StartTabs");
    return 0;
}
std::int32_t OnEndTabs(std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("EndTabs");
    return 0;
}
std::int32_t OnTabStop(const TabStopRec* s, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("Tab " + Num(s->kind) + " " + Num(s->alignChar) + " " + Num(s->position) +
                      (s->zero != 0 ? " zero " + Num(s->zero) : ""));
    return 0;
}
std::int32_t OnMargins(std::int32_t l, std::int32_t r, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("Margins " + Num(l) + " " + Num(r));
    return 0;
}
std::int32_t OnHdrFtr(std::uint16_t kind, std::uint16_t three, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("HdrFtr " + Num(kind) + " " + Num(three));
    return 0;
}
std::int32_t OnBreak(std::uint16_t code, std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    Recorder* r = Self(u1, u2);
    // breakAnswer runs before the event is added: a callback that looks at events does not find
    // this break there yet.
    const std::int32_t answer = r->breakAnswer ? r->breakAnswer(code) : 0;
    std::string e = "Break " + Num(code);
    if (zero != 0) e += " zero " + Num(zero);
    // The low 16 bits alone decide whether the event says stop, so 0x10001 counts as 1. The module
    // still gets the whole answer.
    if ((answer & 0xFFFF) == 1) e += " -> stop";
    r->Add(e);
    return answer;
}
std::int32_t OnSection(std::uint16_t zero, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("Section " + Num(zero));
    return 0;
}
std::int32_t OnSpacing(std::uint16_t kind, std::int32_t line, std::int32_t before,
                       std::int32_t after, std::uint32_t u1, std::uint32_t u2) {
    Self(u1, u2)->Add("Spacing " + Num(kind) + " " + Num(line) + " " + Num(before) + " " +
                      Num(after));
    return 0;
}

template <typename Rtn>
SoRoutine Generic(Rtn rtn) {
    // The cast only stores the function under a common pointer type; it has to be called through
    // its own type again, so each id must be paired with the right Rtn.
    return reinterpret_cast<SoRoutine>(rtn);
}

}  // namespace

void Recorder::Install(ProcData* proc, VwSetSoRtnFn setSoRtn, VwSetUserFn setUser) {
    if (setSoRtn == nullptr) setSoRtn = &VwSetSoRtn;
    if (setUser == nullptr) setUser = &VwSetUser;
    setSoRtn(SO_ID_PUTCHAR, Generic<SoPutCharRtn>(&OnChar), proc);
    setSoRtn(SO_ID_PUTTYPEDCHAR, Generic<SoPutTypedCharRtn>(&OnTypedChar), proc);
    setSoRtn(SO_ID_PUTSPECIAL, Generic<SoPutSpecialRtn>(&OnSpecial), proc);
    setSoRtn(SO_ID_PUTCHARATTR, Generic<SoPutCharAttrRtn>(&OnAttr), proc);
    setSoRtn(SO_ID_PUTCHARSIZE, Generic<SoPutCharSizeRtn>(&OnSize), proc);
    setSoRtn(SO_ID_PUTPARAALIGN, Generic<SoPutParaAlignRtn>(&OnAlign), proc);
    setSoRtn(SO_ID_PUTPARAINDENTS, Generic<SoPutParaIndentsRtn>(&OnIndents), proc);
    setSoRtn(SO_ID_STARTTABS, Generic<SoStartTabsRtn>(&OnStartTabs), proc);
    setSoRtn(SO_ID_ENDTABS, Generic<SoEndTabsRtn>(&OnEndTabs), proc);
    setSoRtn(SO_ID_PUTTABSTOP, Generic<SoPutTabStopRtn>(&OnTabStop), proc);
    setSoRtn(SO_ID_PUTMARGINS, Generic<SoPutMarginsRtn>(&OnMargins), proc);
    setSoRtn(SO_ID_PUTHDRFTRKIND, Generic<SoPutHdrFtrKindRtn>(&OnHdrFtr), proc);
    setSoRtn(SO_ID_PUTBREAK, Generic<SoPutBreakRtn>(&OnBreak), proc);
    setSoRtn(SO_ID_PUTSECTIONKIND, Generic<SoPutSectionKindRtn>(&OnSection), proc);
    setSoRtn(SO_ID_PUTPARASPACING, Generic<SoPutParaSpacingRtn>(&OnSpacing), proc);
    // The module keeps the address of this Recorder, so the object must stay where it is for as
    // long as callbacks can come. 0x00007F0012345678 goes out as low 0x12345678 and high
    // 0x00007F00.
    const auto bits = reinterpret_cast<std::uintptr_t>(this);
    const auto low = static_cast<std::uint32_t>(bits & 0xFFFFFFFFu);
    const auto high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(bits) >> 32);
    setUser(low, high, proc);
}

std::vector<std::string> Recorder::Take() {
    std::vector<std::string> out;
    // The swap leaves events empty and copies no strings.
    out.swap(events);
    return out;
}

std::string CharEvent(const char* kind, std::uint16_t ch) {
    char buf[32];
    // The quote itself is written as 0x27, since it would be confusing between quotes.
    if (ch >= 0x20 && ch < 0x7F && ch != '\'') {
        std::snprintf(buf, sizeof buf, "%s '%c'", kind, static_cast<char>(ch));
    } else {
        std::snprintf(buf, sizeof buf, "%s 0x%02X", kind, static_cast<unsigned>(ch));
    }
    return buf;
}

std::string Join(const std::vector<std::string>& events) {
    std::string out;
    for (const std::string& e : events) out += e + "\n";
    return out;
}

}  // namespace pfstest
