// The per-stream instance record: the save area that survives between reads
// (and that a host may copy out and back), the facts learnt when the stream
// was opened, the host's 65 callbacks and the two user words.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "filter/nextwordstate.h"
#include "io/bufferedfile.h"
#include "pfsfilter/pfsfilter.h"

namespace pfs {

inline constexpr int kTabSlots = 100;

// The conversion state that travels between reads.  Its bytes are part of
// the interface: a host may keep snapshots of it on disk.  The values of
// its fields are named below it.
struct SaveArea {
    std::uint32_t savedPos;     // where conversion resumes
    std::int16_t leftMargin;    // character columns
    std::int16_t rightMargin;
    std::int16_t lastIndent;    // last left indent of the type 4/5 reader, in columns
    std::uint16_t hfPending;    // kHfClosePending | kHfLineBits of the lines to send
    std::int16_t tabCount;
    std::uint8_t attrState;     // attribute bits (kAttr*) on at the host
    std::uint8_t hfAttr;        // attribute bits of the header/footer block being sent
    std::uint8_t skipFirstCr;   // 1: the Write reader drops the text's first line end
    std::uint8_t lineState;     // kLineSend, kLineSendArmed or kLineDropping (types 4/5)
    std::uint8_t hfOpen;        // 1: a block's first line was sent and its second follows
    std::uint8_t charSize;
    std::uint16_t tabPos[kTabSlots];  // columns; kTabEndMarker after the last stop
    std::uint8_t tabKind[kTabSlots];  // kTabOrdinary or kTabDecimal
    std::uint8_t unused[8];
};

// Header and footer lines in file order.
enum HdrFtrLine : int { kHeader1 = 0, kHeader2 = 1, kFooter1 = 2, kFooter2 = 3 };

// hfPending: a block whose close is still to be sent, and one bit for each
// line still to be sent (indexed by HdrFtrLine).
inline constexpr std::uint16_t kHfClosePending = 0x01;
inline constexpr std::uint16_t kHfLineBits[4] = {0x02, 0x04, 0x08, 0x10};
// The bits of hfPending that mean something.  Others can only come from a
// save area that a host handed back; they are ignored (SendHdrFtrLine drops
// them), so no loop over pending lines can run forever.
inline constexpr std::uint16_t kHfKnownBits = 0x1F;

// attrState, hfAttr and the header and footer attributes of DocFacts: the
// module's attribute bits.  Bits 0x20 to 0x80 are none.
inline constexpr std::uint8_t kAttrUnderline = 0x01;
inline constexpr std::uint8_t kAttrBold = 0x02;
inline constexpr std::uint8_t kAttrItalic = 0x04;
inline constexpr std::uint8_t kAttrSuperscript = 0x08;
inline constexpr std::uint8_t kAttrSubscript = 0x10;
inline constexpr std::uint8_t kAllAttrBits = 0x1F;

// lineState: whether the type 4/5 reader sends the characters of a line.
inline constexpr std::uint8_t kLineSend = 0;
inline constexpr std::uint8_t kLineSendArmed = 1;  // sends; a further 0x02/0x03 drops the rest
inline constexpr std::uint8_t kLineDropping = 2;   // this value and above drop

// tabPos and tabKind.
inline constexpr std::uint16_t kTabEndMarker = 0xFFFF;
inline constexpr std::uint8_t kTabOrdinary = 0;
inline constexpr std::uint8_t kTabDecimal = 0x2E;

static_assert(std::endian::native == std::endian::little,
              "the save area is copied byte for byte and is little-endian");
static_assert(sizeof(SaveArea) == VW_SAVEAREA_SIZE);
static_assert(offsetof(SaveArea, savedPos) == 0);
static_assert(offsetof(SaveArea, leftMargin) == 4);
static_assert(offsetof(SaveArea, rightMargin) == 6);
static_assert(offsetof(SaveArea, lastIndent) == 8);
static_assert(offsetof(SaveArea, hfPending) == 10);
static_assert(offsetof(SaveArea, tabCount) == 12);
static_assert(offsetof(SaveArea, attrState) == 14);
static_assert(offsetof(SaveArea, hfAttr) == 15);
static_assert(offsetof(SaveArea, skipFirstCr) == 16);
static_assert(offsetof(SaveArea, lineState) == 17);
static_assert(offsetof(SaveArea, hfOpen) == 18);
static_assert(offsetof(SaveArea, charSize) == 19);
static_assert(offsetof(SaveArea, tabPos) == 20);
static_assert(offsetof(SaveArea, tabKind) == 220);
static_assert(offsetof(SaveArea, unused) == 320);

// DocFacts' docType: the document variants the readers tell apart.
enum DocType : std::uint8_t {
    kDocNone = 0,
    kDocWriteA = 1,        // "WRD PC" / "TYPE 2" with version "1"
    kDocWriteB = 2,        // the same with version "2"
    kDocIbm = 3,           // "IBM   "
    kDocProWrite1 = 4,     // "TYPE 3"
    kDocProWrite2 = 5,     // "TYPE 4"
    kDocFirstChoice = 6,   // "GERBILDOC"
};

// The alignment of header and footer lines as DocFacts keeps it.
inline constexpr std::uint8_t kStoredAlignCentre = 0;
inline constexpr std::uint8_t kStoredAlignLeft = 1;
inline constexpr std::uint8_t kStoredAlignRight = 2;

// What VwStreamOpen learns from the document; unchanged afterwards.
struct DocFacts {
    std::uint8_t docType;          // a DocType; kDocNone when recognition failed
    std::uint8_t variant;          // its row of kVariants (filter/variants.h) when recognised
    std::uint32_t hfTextPos[4];    // offset of each header/footer text
    std::int16_t hfTextLen[4];     // its length; -1 when read past the end
    std::uint8_t footerAttr;       // attribute bits (kAttr*)
    std::uint8_t headerAttr;
    std::uint8_t headerAlign;      // kStoredAlign*
    std::uint8_t footerAlign;
    std::uint16_t fcVersion;       // 3 or 2
};

}  // namespace pfs

// Lives in the global namespace: the public header declares it there.
struct ProcData {
    pfs::SaveArea save;             // first VW_SAVEAREA_SIZE bytes
    pfs::DocFacts doc;
    pfs::NextWordState nextWord;    // the lookahead's kept measure, not saved
    SoRoutine soRtn[SO_ID_COUNT];   // slot id - 1
    std::uint32_t user1;
    std::uint32_t user2;
};

static_assert(offsetof(ProcData, save) == 0);

namespace pfs {

// The routine that fills an empty slot: a no-op of that slot's own type.
SoRoutine NoOpRoutine(int id);
// Resets every slot to its no-op.
void ResetCallbacks(ProcData* proc);

// Typed calls of the host's callbacks, user words appended.
template <typename Rtn>
inline Rtn Callback(const ProcData* proc, int id) {
    return reinterpret_cast<Rtn>(proc->soRtn[id - 1]);
}

inline void PutChar(ProcData* p, std::uint16_t ch) {
    Callback<SoPutCharRtn>(p, SO_ID_PUTCHAR)(ch, p->user1, p->user2);
}
inline void PutTypedChar(ProcData* p, std::uint16_t ch) {
    Callback<SoPutTypedCharRtn>(p, SO_ID_PUTTYPEDCHAR)(ch, SO_CHAR_CLASS_TYPED, p->user1, p->user2);
}
inline void PutSpecial(ProcData* p, std::uint16_t code) {
    Callback<SoPutSpecialRtn>(p, SO_ID_PUTSPECIAL)(code, 0, p->user1, p->user2);
}
inline void PutCharAttr(ProcData* p, std::uint16_t attr, std::uint16_t state) {
    Callback<SoPutCharAttrRtn>(p, SO_ID_PUTCHARATTR)(attr, state, p->user1, p->user2);
}
inline void PutCharSize(ProcData* p, std::uint16_t size) {
    Callback<SoPutCharSizeRtn>(p, SO_ID_PUTCHARSIZE)(size, p->user1, p->user2);
}
inline void PutParaAlign(ProcData* p, std::uint16_t align) {
    Callback<SoPutParaAlignRtn>(p, SO_ID_PUTPARAALIGN)(align, p->user1, p->user2);
}
inline void PutParaIndents(ProcData* p, std::int32_t left, std::int32_t right,
                           std::int32_t firstLine) {
    Callback<SoPutParaIndentsRtn>(p, SO_ID_PUTPARAINDENTS)(left, right, firstLine, p->user1,
                                                          p->user2);
}
inline void StartTabs(ProcData* p) {
    Callback<SoStartTabsRtn>(p, SO_ID_STARTTABS)(p->user1, p->user2);
}
inline void EndTabs(ProcData* p) { Callback<SoEndTabsRtn>(p, SO_ID_ENDTABS)(p->user1, p->user2); }
inline void PutTabStop(ProcData* p, const TabStopRec* stop) {
    Callback<SoPutTabStopRtn>(p, SO_ID_PUTTABSTOP)(stop, p->user1, p->user2);
}
inline void PutMargins(ProcData* p, std::int32_t left, std::int32_t right) {
    Callback<SoPutMarginsRtn>(p, SO_ID_PUTMARGINS)(left, right, p->user1, p->user2);
}
inline void PutHdrFtrKind(ProcData* p, std::uint16_t kind) {
    Callback<SoPutHdrFtrKindRtn>(p, SO_ID_PUTHDRFTRKIND)(kind, SO_HDRFTR_SECOND, p->user1, p->user2);
}
// Answers true when the host asked to stop (low 16 bits of its answer 1).
inline bool PutBreak(ProcData* p, std::uint16_t code) {
    const std::int32_t answer =
        Callback<SoPutBreakRtn>(p, SO_ID_PUTBREAK)(code, 0, p->user1, p->user2);
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(answer) & 0xFFFFu) == SO_STOP;
}
inline void PutSectionKind(ProcData* p) {
    Callback<SoPutSectionKindRtn>(p, SO_ID_PUTSECTIONKIND)(0, p->user1, p->user2);
}
inline void PutParaSpacing(ProcData* p, std::int32_t lineSpacing) {
    Callback<SoPutParaSpacingRtn>(p, SO_ID_PUTPARASPACING)(SO_SPACING_KIND, lineSpacing, 0, 0, p->user1,
                                                          p->user2);
}

// Measures handed to the host, in 1/1440 inch.
inline constexpr std::int32_t kColumn = SO_COLUMN_WIDTH;
inline constexpr std::int32_t kSingleLine = SO_LINE_SPACING_SINGLE;
inline constexpr std::int32_t kDoubleLine = SO_LINE_SPACING_DOUBLE;

}  // namespace pfs
