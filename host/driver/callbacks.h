// The module's callbacks, listed once.  Everything that names them all (the
// EventSink's virtual functions, the C routines that the module calls, their
// installation, the sinks' override declarations, the trace's names) is
// made from PFSHOST_CALLBACKS, so that a callback is added in one place.
//
// PFSHOST_CALLBACKS(X) expands X(Name, Result, Id, Routine, Type1, name1,
// ...) for every callback, in the order of pfsfilter.h:
//   Name     the EventSink function (and, after "So", the callback's name)
//   Result   what that function answers (void, or bool for a break)
//   Id       the slot that VwSetSoRtn installs it in
//   Routine  the routine type of pfsfilter.h that the module calls it as
//   Type, name ...  its own arguments as the module passes them, before
//            the two user words
#pragma once

#include <cstdint>

#include "pfsfilter/pfsfilter.h"

#define PFSHOST_CALLBACKS(X)                                                                                       \
    X(PutChar, void, SO_ID_PUTCHAR, SoPutCharRtn, std::uint16_t, ch)                                             \
    X(PutTypedChar, void, SO_ID_PUTTYPEDCHAR, SoPutTypedCharRtn, std::uint16_t, ch, std::uint16_t, charClass)    \
    X(PutSpecial, void, SO_ID_PUTSPECIAL, SoPutSpecialRtn, std::uint16_t, code, std::uint16_t, zero)             \
    X(PutCharAttr, void, SO_ID_PUTCHARATTR, SoPutCharAttrRtn, std::uint16_t, attr, std::uint16_t, state)         \
    X(PutCharSize, void, SO_ID_PUTCHARSIZE, SoPutCharSizeRtn, std::uint16_t, size)                               \
    X(PutParaAlign, void, SO_ID_PUTPARAALIGN, SoPutParaAlignRtn, std::uint16_t, align)                           \
    X(PutParaIndents, void, SO_ID_PUTPARAINDENTS, SoPutParaIndentsRtn, std::int32_t, left, std::int32_t, right,  \
      std::int32_t, firstLine)                                                                                   \
    X(StartTabs, void, SO_ID_STARTTABS, SoStartTabsRtn)                                                          \
    X(EndTabs, void, SO_ID_ENDTABS, SoEndTabsRtn)                                                                \
    X(PutTabStop, void, SO_ID_PUTTABSTOP, SoPutTabStopRtn, const TabStopRec*, stop)                              \
    X(PutMargins, void, SO_ID_PUTMARGINS, SoPutMarginsRtn, std::int32_t, left, std::int32_t, right)              \
    X(PutHdrFtrKind, void, SO_ID_PUTHDRFTRKIND, SoPutHdrFtrKindRtn, std::uint16_t, kind, std::uint16_t, three)   \
    X(PutBreak, bool, SO_ID_PUTBREAK, SoPutBreakRtn, std::uint16_t, code, std::uint16_t, zero)                   \
    X(PutSectionKind, void, SO_ID_PUTSECTIONKIND, SoPutSectionKindRtn, std::uint16_t, zero)                      \
    X(PutParaSpacing, void, SO_ID_PUTPARASPACING, SoPutParaSpacingRtn, std::uint16_t, kind, std::int32_t,        \
      lineSpacing, std::int32_t, before, std::int32_t, after)

// PFSHOST_EACH(M, Type1, name1, ...): M(Type, name) for every argument,
// separated by commas; nothing for none.  Callbacks take at most four.
#define PFSHOST_CAT_(a, b) a##b
#define PFSHOST_XCAT_(a, b) PFSHOST_CAT_(a, b)
#define PFSHOST_PAIRS_(...) PFSHOST_PICK_(__VA_ARGS__ __VA_OPT__(, ) 4, -, 3, -, 2, -, 1, -, 0)
#define PFSHOST_PICK_(a1, a2, a3, a4, a5, a6, a7, a8, n, ...) n
#define PFSHOST_EACH_0(m)
#define PFSHOST_EACH_1(m, t1, n1) m(t1, n1)
#define PFSHOST_EACH_2(m, t1, n1, ...) m(t1, n1), PFSHOST_EACH_1(m, __VA_ARGS__)
#define PFSHOST_EACH_3(m, t1, n1, ...) m(t1, n1), PFSHOST_EACH_2(m, __VA_ARGS__)
#define PFSHOST_EACH_4(m, t1, n1, ...) m(t1, n1), PFSHOST_EACH_3(m, __VA_ARGS__)
#define PFSHOST_EACH(m, ...) PFSHOST_XCAT_(PFSHOST_EACH_, PFSHOST_PAIRS_(__VA_ARGS__))(m __VA_OPT__(, ) __VA_ARGS__)

// An argument as the module passes it, as the EventSink takes it, and its
// name alone.
#define PFSHOST_MODULE_PARAM_(type, name) type name
#define PFSHOST_EVENT_PARAM_(type, name) ::pfshost::EventArg<type> name
#define PFSHOST_EVENT_TYPE_(type, name) ::pfshost::EventArg<type>
#define PFSHOST_ARG_NAME_(type, name) name

namespace pfshost {

// How an EventSink takes an argument of the module: as it is, but a tab
// stop's record by reference (the module passes its address, valid during
// the call).
template <class T>
struct EventArgOf {
    using type = T;
};
template <>
struct EventArgOf<const TabStopRec*> {
    using type = const TabStopRec&;
};
template <class T>
using EventArg = typename EventArgOf<T>::type;

}  // namespace pfshost
