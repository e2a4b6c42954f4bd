// The body reader of DocTypes 4 and 5.
//
// These documents mark their own lines: a control byte 0x00..0x03 ends each
// line and, read again, opens the next one, saying whether that line ends
// its paragraph, with which spacing, and whether its characters are sent or
// dropped.  No lookahead is needed.  Leading spaces become indents; the left
// indent last sent is remembered across reads (lastIndent), so a paragraph
// without indents after an indented one resets them.
#include "text/types45text.h"

#include "text/attributes.h"
#include "text/formatrecord.h"
#include "text/paragraph.h"
#include "text/readstart.h"

namespace pfs {
namespace {

// Line-control bytes, as opening bytes and within a line.
constexpr std::uint16_t kLineSoft = 0x00;    // the next line goes on the paragraph
constexpr std::uint16_t kLineSingle = 0x01;  // paragraph end, single spacing
constexpr std::uint16_t kLineDrop = 0x02;    // switches between sending and dropping
constexpr std::uint16_t kLineDouble = 0x03;  // paragraph end, double spacing
constexpr std::uint16_t kIgnored = 0x0C;
constexpr std::uint16_t kUpperHalf = 0x40;  // in the attribute byte: keep bit 7

// leadMode: how a space is taken.
constexpr std::uint8_t kLeadDone = 0;       // a character has been sent
constexpr std::uint8_t kLeadCounting = 1;   // spaces are leading spaces
constexpr std::uint8_t kLeadAfterRecord = 2;  // a format record ended the counting

}  // namespace

void ReadTypes4And5Text(BufferedFile* file, ProcData* proc) {
    if (!SendReadOpening(file, proc, OpeningOrder::kMarginsThenAttrs)) return;
    ByteCursor in(file);

    SaveArea& save = proc->save;
    std::int16_t firstSpaces = 0;
    bool paraStart = true;
    bool firstLineIndentSent = false;

    for (;;) {
        std::int16_t column = save.leftMargin;
        std::int16_t leadSpaces = 0;
        std::uint8_t leadMode = kLeadCounting;
        bool lineBlank = true;
        bool hardEnd = false;

        switch (in.Next()) {
            case kLineSoft:
                save.lineState = kLineSend;
                break;
            case kLineSingle:
                PutParaSpacing(proc, kSingleLine);
                save.lineState = kLineSend;
                hardEnd = true;
                break;
            case kLineDrop:
                save.lineState = save.lineState == kLineSendArmed ? kLineDropping : kLineSendArmed;
                break;
            case kLineDouble:
                PutParaSpacing(proc, kDoubleLine);
                save.lineState = kLineSend;
                hardEnd = true;
                break;
            case kEndOfFile:
                EndOfText(in, proc, kEndOfFile);
                return;
            default:
                in.Unget();  // the line's first byte of text
                break;
        }

        // Only the bytes read below change lineState during the line.
        bool dropping = save.lineState >= kLineDropping;
        for (bool lineDone = false; !lineDone;) {
            if (leadMode == kLeadDone && !dropping && save.attrState == 0) {
                std::uint8_t last = 0;
                column = static_cast<std::int16_t>(column + SendPlainRun(in, proc, &last));
            }
            const std::uint16_t byte = in.Next();

            std::uint16_t ch = byte;
            if (byte >= kSpace && byte < kHighBit) {
                // A character without attribute byte: the common case.
                if (save.attrState != 0) SendAttrChanges(0, proc);
            } else {
                switch (byte) {
                    case kLineSoft:
                        lineDone = true;
                        in.Unget();  // opens the next line
                        continue;
                    case kLineSingle:
                        PutParaSpacing(proc, kSingleLine);
                        lineDone = true;
                        in.Unget();
                        continue;
                    case kLineDouble:
                        PutParaSpacing(proc, kDoubleLine);
                        [[fallthrough]];
                    case kLineDrop:
                        if (save.lineState == kLineSendArmed) {
                            save.lineState = kLineDropping;
                            dropping = true;
                        } else {
                            lineDone = true;
                            in.Unget();
                        }
                        continue;
                    case kFormatRecord:
                        in.Store();
                        ReadFormatRecord(file, proc);
                        in.Load();
                        if (leadMode == kLeadCounting) leadMode = kLeadAfterRecord;
                        continue;
                    case kIgnored:
                        continue;
                    case kEndOfText:
                    case kEndOfFile:
                        EndOfText(in, proc, byte);
                        return;
                    default:
                        break;
                }
                std::uint8_t attrChange = 0;
                if ((byte & kHighBit) != 0) {
                    std::uint16_t attr;
                    if (!NextNeededByte(in, proc, attr)) return;
                    if ((attr & kUpperHalf) == 0) ch = byte & 0x7F;
                    DecodeAttrByte(static_cast<std::uint8_t>(attr), 0, 0, &attrChange);
                }
                if (attrChange != save.attrState) SendAttrChanges(attrChange, proc);
            }
            if (dropping) continue;  // dropped, attributes still sent

            // Spaces and other characters share one path (without branches
            // on which it is) but for the leading spaces, which are counted.
            const bool space = ch == kSpace;
            if (space && leadMode == kLeadCounting) {
                if (paraStart) ++firstSpaces;
                ++leadSpaces;
                ++column;
                continue;
            }
            lineBlank = lineBlank && space;
            leadMode = space ? leadMode : kLeadDone;
            if (ch == kStar && OfferCommand(in, column, proc)) continue;
            PutChar(proc, ch == kBlankChar ? kSpace : ch);
            ++column;
        }

        // End of the line.  A line that sent nothing but spaces ends its
        // paragraph, whatever its opening byte said.
        if (leadMode != kLeadDone) {
            for (std::int16_t i = 0; i < leadSpaces; ++i) PutTypedChar(proc, kSpace);
            hardEnd = true;
            leadSpaces = 0;
        }
        if (!hardEnd && !lineBlank) PutChar(proc, kSpace);
        if (paraStart && lineBlank) firstSpaces = 0;
        paraStart = false;
        if (!hardEnd) continue;

        if (lineBlank) {
            leadSpaces = 0;
            firstSpaces = 0;
        }
        // The host keeps the indents last sent.  Its left indent is in
        // lastIndent; a first-line indent sent in this read must be taken
        // back too, or the next paragraph would show it.  (Every read
        // starts with the indents at 0.)
        if (firstSpaces > 0 || leadSpaces > 0 || save.lastIndent != leadSpaces ||
            firstLineIndentSent) {
            PutParaIndents(proc, leadSpaces * kColumn, 0, firstSpaces * kColumn);
            save.lastIndent = leadSpaces;
            firstLineIndentSent = firstSpaces > 0;
        }
        if (ParagraphBreak(in, proc)) return;
        paraStart = true;
        firstSpaces = 0;
    }
}

}  // namespace pfs
