// The body reader of First Choice documents of version 2.
//
// The body is laid out in lines: 0x0C ends a line with single spacing, 0x0D
// with double spacing.  There are no paragraph marks, so at each line end a
// lookahead measures the next line's first word: if it would have fitted on
// this line the writer ended the line (a paragraph break), otherwise the
// line was wrapped and is joined to the next with a space.
#include "text/fc2text.h"

#include "text/attributes.h"
#include "text/commands.h"
#include "text/readstart.h"

namespace pfs {
namespace {

constexpr std::uint16_t kLineEndSingle = 0x0C;
constexpr std::uint16_t kLineEndDouble = 0x0D;
constexpr std::uint16_t kEndOfText = 0x0E;
constexpr std::uint16_t kSpace = 0x20;
constexpr std::uint16_t kHighBit = 0x80;
constexpr std::uint16_t kBlankChar = 0xFF;  // sent as a space

// Bits of the attribute byte that follows a character with bit 7.
constexpr std::uint16_t kKeepHighBit = 0x08;    // the character keeps bit 7
constexpr std::uint16_t kSecondFollows = 0x40;  // a second byte follows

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

std::int16_t TestFirstChoiceSoftLineEnd(BufferedFile* file, std::int16_t column,
                                        std::uint8_t* hardEnd, ProcData* proc) {
    const std::uint32_t start = TellBufferedFile(file);
    // Room left on the line; once the word is longer the answer is known.
    const std::int32_t room = std::int32_t{proc->save.rightMargin} - column;
    std::int32_t length = 0;
    bool leading = true;
    while (length <= room || length == 0) {
        std::uint16_t value = GetByte(file);
        if (value == kEndOfFile || value == kLineEndSingle || value == kLineEndDouble ||
            value == kEndOfText) {
            break;
        }
        if ((value & kHighBit) != 0) {
            const std::uint16_t attr = GetByte(file);
            // The word ends where the file does.
            if (attr == kEndOfFile) break;
            if ((attr & kKeepHighBit) == 0) value &= 0x7F;
            if ((attr & kSecondFollows) != 0) {
                // Unlike the reader, which takes exactly one second byte,
                // every byte up to one without 0x40 is passed over here.
                std::uint16_t more;
                do {
                    more = GetByte(file);
                } while (more != kEndOfFile && (more & kSecondFollows) != 0);
                if (more == kEndOfFile) break;
            }
        }
        if (value == kSpace) {
            if (leading) continue;
            break;
        }
        leading = false;
        ++length;
    }
    SeekBufferedFile(file, start);
    if (length != 0 && length > room) *hardEnd = 0;
    return 0;
}

std::int16_t ReadFirstChoice2Text(BufferedFile* file, ProcData* proc) {
    proc->doc.file = file;
    if (!SendReadOpening(proc, OpeningOrder::kAttrsThenMargins)) return 0;

    SaveArea& save = proc->save;
    std::int16_t column = save.leftMargin;
    std::int16_t leadSpaces = 0;
    std::int16_t firstSpaces = 0;
    bool lastWasSpace = false;
    bool lineBlank = true;
    bool paraStart = true;

    for (;;) {
        const std::uint16_t byte = GetByte(file);
        std::uint16_t ch = byte;

        if (byte >= kSpace && byte < kHighBit) {
            // A character without attribute prefix: the common case.
            if (save.attrState != 0) SendAttrChanges(0, proc);
        } else if (byte == kLineEndSingle || byte == kLineEndDouble) {
            PutParaSpacing(proc, byte == kLineEndDouble ? kDoubleLine : kSingleLine);
            std::uint8_t hardEnd = 1;
            if (column != leadSpaces) TestFirstChoiceSoftLineEnd(file, column, &hardEnd, proc);
            if (hardEnd != 0) {
                const bool indents = firstSpaces > 0 || leadSpaces > 0;
                if (indents) PutParaIndents(proc, leadSpaces * kColumn, 0, firstSpaces * kColumn);
                if (PutBreak(proc, 1)) return 0;
                if (indents) PutParaIndents(proc, 0, 0, 0);
                firstSpaces = 0;
                paraStart = true;
            } else {
                if (!lastWasSpace) PutChar(proc, kSpace);
                paraStart = false;
            }
            lineBlank = true;
            lastWasSpace = false;
            leadSpaces = 0;
            column = save.leftMargin;
            continue;
        } else if (byte == kEndOfText || byte == kEndOfFile) {
            // A body cut short ends like one closed by its end-of-text byte.
            return EndOfText(proc);
        } else {
            // A control byte sent as it is, or a character with its
            // attribute prefix.
            std::uint8_t attrChange = 0;
            if ((byte & kHighBit) != 0) {
                const std::uint16_t attr = GetByte(file);
                std::uint16_t second = 0;
                if (attr != kEndOfFile && (attr & kSecondFollows) != 0) second = GetByte(file);
                // A character whose prefix is cut off by the end of the file
                // is not sent.
                if (attr == kEndOfFile || second == kEndOfFile) return EndOfText(proc);
                if ((attr & kKeepHighBit) == 0) ch = byte & 0x7F;
                DecodeAttrByte(static_cast<std::uint8_t>(attr), static_cast<std::uint8_t>(second),
                               1, &attrChange);
            }
            if (attrChange != save.attrState) SendAttrChanges(attrChange, proc);
        }

        // Spaces and other characters share one path (without branches on
        // which it is) but for the leading spaces, which are counted.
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
}

}  // namespace pfs
