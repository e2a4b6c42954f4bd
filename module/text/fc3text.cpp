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
#include "text/attributes.h"
#include "text/commands.h"
#include "text/readstart.h"

namespace pfs {
namespace {

constexpr std::uint16_t kLineEnd = 0x0D;
constexpr std::uint16_t kEndOfText = 0x0E;
constexpr std::uint16_t kSpace = 0x20;
constexpr std::uint16_t kHighBit = 0x80;
constexpr std::uint16_t kBlankChar = 0xFF;  // sent as a space

// Lead and continuation bytes.
constexpr std::uint16_t kContinued = 0x40;   // continuation bytes follow
constexpr std::uint16_t kKindMask = 0x1C;
constexpr std::uint16_t kRulerKind = 0x0C;   // 0x10 clear, 0x08 and 0x04 set
constexpr std::uint16_t kPageKind = 0x08;    // 0x10 and 0x04 clear, 0x08 set
constexpr std::uint16_t kParagraphEnd = 0x01;  // in the only continuation byte

// Bits of the attribute byte that follows a character with bit 7.
constexpr std::uint16_t kKeepHighBit = 0x08;
constexpr std::uint16_t kSecondFollows = 0x40;

// Ruler markers.
constexpr std::uint16_t kRulerSkipped = 3;  // bytes after the lead byte
constexpr std::uint16_t kTabMarker = 'T';
constexpr std::uint16_t kLeftMarker = '[';
constexpr std::uint16_t kRightMarker = ']';
constexpr std::uint16_t kPairFirst1 = 0xC2;  // takes one more byte: one column
constexpr std::uint16_t kPairFirst2 = 0xC5;

// Offers a star to the embedded-command handler: true when it was a
// command, handled, echoed and counted in column.  (The column is handed
// over through a copy so that the reader's own stays in a register.)
bool OfferCommand(BufferedFile* file, std::int16_t& column, ProcData* proc) {
    std::int16_t counted = column;
    const bool handled = HandleEmbeddedCommand(file, &counted, proc) != 0;
    column = counted;
    return handled;
}

std::int16_t EndOfText(ProcData* proc) {
    PutBreak(proc, 2);
    return 0;
}

}  // namespace

std::int16_t ReadRulerLine(BufferedFile* file, ProcData* proc) {
    SaveArea& save = proc->save;
    for (std::uint16_t i = 0; i < kRulerSkipped; ++i) GetByte(file);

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
        if (byte == kLineEnd || byte == kEndOfFile) break;
        if (byte == kPairFirst1 || byte == kPairFirst2) {
            if (GetByte(file) == kEndOfFile) break;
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
    return 0;
}

std::int16_t ReadFirstChoice3Text(BufferedFile* file, ProcData* proc) {
    proc->doc.file = file;
    if (!SendReadOpening(proc, OpeningOrder::kAttrsThenMargins)) return 0;

    SaveArea& save = proc->save;
    std::int16_t firstSpaces = 0;
    bool paraStart = true;

    for (;;) {
        bool hardEnd = false;
        bool lineBlank = true;
        bool lastWasSpace = false;
        std::int16_t leadSpaces = 0;
        std::int16_t column = save.leftMargin;

        const std::uint16_t lead = GetByte(file);
        // A body cut short ends like one closed by its end-of-text byte.
        if (lead == kEndOfText || lead == kEndOfFile) return EndOfText(proc);
        if ((lead & kKindMask) == kRulerKind) {
            ReadRulerLine(file, proc);
            continue;
        }
        int continuations = 0;
        std::uint16_t continuation = 0;
        if ((lead & kContinued) != 0) {
            do {
                continuation = GetByte(file);
                if (continuation == kEndOfFile) return EndOfText(proc);
                if (continuations < 2) ++continuations;  // one, or more than one
            } while ((continuation & kContinued) != 0);
        }
        if ((lead & kKindMask) == kPageKind) {
            PutSpecial(proc, 4);
            std::uint16_t skipped;
            do {
                skipped = GetByte(file);
                if (skipped == kEndOfFile) return EndOfText(proc);
            } while (skipped != kLineEnd);
            continue;
        }
        hardEnd = continuations == 1 && (continuation & kParagraphEnd) != 0;

        for (;;) {
            const std::uint16_t byte = GetByte(file);
            std::uint16_t ch = byte;

            if (byte >= kSpace && byte < kHighBit) {
                // A character without attribute prefix: the common case.
                if (save.attrState != 0) SendAttrChanges(0, proc);
            } else if (byte == kLineEnd) {
                break;
            } else if (byte == kEndOfText || byte == kEndOfFile) {
                return EndOfText(proc);
            } else {
                // A control byte sent as it is, or a character with its
                // attribute prefix.
                std::uint8_t attrChange = 0;
                if ((byte & kHighBit) != 0) {
                    const std::uint16_t attr = GetByte(file);
                    std::uint16_t second = 0;
                    if (attr != kEndOfFile && (attr & kSecondFollows) != 0) second = GetByte(file);
                    // A character whose prefix is cut off by the end of the
                    // file is not sent.
                    if (attr == kEndOfFile || second == kEndOfFile) return EndOfText(proc);
                    if ((attr & kKeepHighBit) == 0) ch = byte & 0x7F;
                    DecodeAttrByte(static_cast<std::uint8_t>(attr),
                                   static_cast<std::uint8_t>(second), 1, &attrChange);
                }
                if (attrChange != save.attrState) SendAttrChanges(attrChange, proc);
            }

            // Spaces and other characters share one path (without branches
            // on which it is) but for the leading spaces, which are counted.
            const bool space = ch == kSpace;
            lastWasSpace = space;
            if (space && lineBlank) {
                if (paraStart) ++firstSpaces;
                ++leadSpaces;
                ++column;
                continue;
            }
            lineBlank = lineBlank && space;
            if (ch == kStar && OfferCommand(file, column, proc)) continue;
            PutChar(proc, ch == kBlankChar ? kSpace : ch);
            ++column;
        }

        // The line end.
        paraStart = false;
        if (hardEnd) {
            const bool indents = firstSpaces > 0 || leadSpaces > 0;
            if (indents) PutParaIndents(proc, leadSpaces * kColumn, 0, firstSpaces * kColumn);
            if (PutBreak(proc, 1)) return 0;
            if (indents) PutParaIndents(proc, 0, 0, 0);
            firstSpaces = 0;
            paraStart = true;
        } else if (!lastWasSpace || lineBlank) {
            PutChar(proc, kSpace);
        }
    }
}

}  // namespace pfs
