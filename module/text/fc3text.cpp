// The body reader of First Choice documents of version 3.
//
// The body is a sequence of line records.  A lead byte says what kind of
// line follows; when it has 0x40, continuation bytes follow it, up to one
// without 0x40.  A text line that has exactly one continuation byte, with
// 0x01, ends its paragraph; every other text line is joined to the next.
// Ruler lines replace the tab stops and margins in mid-document; page-break
// lines carry a page break and no text.
#include "text/fc3text.h"

#include "header/tabtable.h"
#include "text/firstchoicechar.h"
#include "text/paragraph.h"
#include "text/readstart.h"

namespace pfs {
namespace {

constexpr std::uint16_t kLineEnd = 0x0D;

// Lead and continuation bytes.
constexpr std::uint16_t kContinued = 0x40;   // continuation bytes follow
constexpr std::uint16_t kKindMask = 0x1C;
constexpr std::uint16_t kRulerKind = 0x0C;   // 0x10 clear, 0x08 and 0x04 set
constexpr std::uint16_t kPageKind = 0x08;    // 0x10 and 0x04 clear, 0x08 set
constexpr std::uint16_t kParagraphEnd = 0x01;  // in the only continuation byte

// Ruler markers.
constexpr std::uint16_t kRulerSkipped = 3;  // bytes after the lead byte
constexpr std::uint16_t kTabMarker = 'T';
constexpr std::uint16_t kLeftMarker = '[';
constexpr std::uint16_t kRightMarker = ']';
constexpr std::uint16_t kPairFirst1 = 0xC2;  // takes one more byte: one column
constexpr std::uint16_t kPairFirst2 = 0xC5;

}  // namespace

void ReadRulerLine(BufferedFile* file, ProcData* proc) {
    SaveArea& save = proc->save;
    for (std::uint16_t i = 0; i < kRulerSkipped; ++i) {
        if (GetByte(file) == kEndOfFile) {
            UngetByte(file);
            break;
        }
    }

    save.tabCount = 0;
    for (int i = 0; i < kTabSlots; ++i) {
        save.tabPos[i] = kTabEndMarker;
        save.tabKind[i] = kTabOrdinary;
    }

    // Once the table is full the rest of the line is read over, pairs
    // included, so that the next record starts after its line end.
    std::uint8_t column = 0;
    for (;;) {
        const std::uint16_t byte = GetByte(file);
        if (byte == kLineEnd) break;
        if (byte == kEndOfFile) {
            UngetByte(file);  // the reader meets it as the next lead byte
            break;
        }
        if (byte == kPairFirst1 || byte == kPairFirst2) {
            if (GetByte(file) == kEndOfFile) {
                UngetByte(file);
                break;
            }
        }
        if (save.tabCount < kTabSlots) {
            if (byte == kTabMarker) {
                save.tabPos[save.tabCount] = column;
                save.tabKind[save.tabCount] = kTabOrdinary;
                ++save.tabCount;
            } else if (byte == kLeftMarker) {
                save.leftMargin = column;
            } else if (byte == kRightMarker) {
                save.rightMargin = column;
            }
        }
        ++column;  // wraps from 255 to 0
    }

    SendTabTable(proc);
    SendMargins(proc);
}

void ReadFirstChoice3Text(BufferedFile* file, ProcData* proc) {
    if (!SendReadOpening(file, proc, OpeningOrder::kAttrsThenMargins)) return;
    ByteCursor in(file);

    SaveArea& save = proc->save;
    Paragraph para(save.leftMargin);

    for (;;) {
        para.NewLine(save.leftMargin);

        const std::uint16_t lead = in.Next();
        if (lead == kEndOfText || lead == kEndOfFile) {
            EndOfText(in, proc, lead);
            return;
        }
        if ((lead & kKindMask) == kRulerKind) {
            in.Store();
            ReadRulerLine(file, proc);
            in.Load();
            continue;
        }
        int continuations = 0;
        std::uint16_t continuation = 0;
        if ((lead & kContinued) != 0) {
            do {
                if (!NextNeededByte(in, proc, continuation)) return;
                if (continuations < 2) ++continuations;  // one, or more than one
            } while ((continuation & kContinued) != 0);
        }
        if ((lead & kKindMask) == kPageKind) {
            PutSpecial(proc, SO_SPECIAL_PAGE_BREAK);
            std::uint16_t skipped;
            do {
                if (!NextNeededByte(in, proc, skipped)) return;
            } while (skipped != kLineEnd);
            continue;
        }
        const bool hardEnd = continuations == 1 && (continuation & kParagraphEnd) != 0;

        for (;;) {
            if (!para.lineBlank && save.attrState == 0) para.TakePlainRun(in, proc);
            const std::uint16_t byte = in.Next();
            if (byte == kLineEnd) break;
            if (!TakeFirstChoiceChar(in, proc, para, byte)) return;
            if ((byte & kHighBit) != 0 && !para.lineBlank) TakeAttributedRun(in, proc, para);
        }

        // The line end.
        para.paraStart = false;
        if (hardEnd) {
            if (para.End(in, proc)) return;
        } else if (!para.lastWasSpace || para.lineBlank) {
            PutChar(proc, kSpace);
        }
    }
}

}  // namespace pfs
