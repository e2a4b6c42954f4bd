// The body reader of DocTypes 4 and 5.
//
// These documents mark their own lines: a control byte 0x00..0x03 ends each
// line and, read again, opens the next one, saying whether that line ends
// its paragraph, with which spacing, and whether its characters are sent or
// dropped.  No lookahead is needed.  Leading spaces become indents; the left
// indent last sent is remembered across reads (lastIndent), so a paragraph
// without indents after an indented one resets them.
#include "text/types45text.h"

#include <array>

#include "header/formatrecord.h"
#include "text/attributes.h"
#include "text/commands.h"
#include "text/readstart.h"

namespace pfs {
namespace {

// Line-control bytes, as opening bytes and within a line.
constexpr std::uint16_t kLineSoft = 0x00;    // the next line goes on the paragraph
constexpr std::uint16_t kLineSingle = 0x01;  // paragraph end, single spacing
constexpr std::uint16_t kLineDrop = 0x02;    // switches between sending and dropping
constexpr std::uint16_t kLineDouble = 0x03;  // paragraph end, double spacing
constexpr std::uint16_t kIgnored = 0x0C;
constexpr std::uint16_t kEndOfText = 0x0E;
constexpr std::uint16_t kSpace = 0x20;
constexpr std::uint16_t kHighBit = 0x80;
constexpr std::uint16_t kUpperHalf = 0x40;  // in the attribute byte: keep bit 7
constexpr std::uint16_t kBlankChar = 0xFF;  // sent as a space

// lineState: 0 send; 1 send, and a further 0x02/0x03 drops the rest of the
// line; 2 or more drop.
constexpr std::uint8_t kSendArmed = 1;
constexpr std::uint8_t kDropping = 2;

// leadMode: how a space is taken.
constexpr std::uint8_t kLeadDone = 0;       // a character has been sent
constexpr std::uint8_t kLeadCounting = 1;   // spaces are leading spaces
constexpr std::uint8_t kLeadAfterRecord = 2;  // a format record ended the counting

// Bytes that, once a line has text and no attribute is on, are sent as
// they are, one SoPutChar each: spaces and printable characters but the
// star, which may open an embedded command.
constexpr std::array<bool, 256> MakePlainBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = true;
    plain[0x2A] = false;
    return plain;
}
constexpr std::array<bool, 256> kPlainBytes = MakePlainBytes();

// The byte read of the body loop, done in place as GetByte does it, with
// the window's cursor and count held in locals.  They go back to the file
// before any other operation reads it, before every break (a host may ask
// for the position there) and before the reader returns, and are taken up
// again afterwards.
class BodyBytes {
public:
    explicit BodyBytes(BufferedFile* file) : file_(file) { Load(); }
    std::uint16_t Next() {
        if (unread_ > 0) {
            --unread_;
            return *cursor_++;
        }
        Store();
        const std::uint16_t value = RefillBuffer(file_);
        Load();
        return value;
    }
    void Unget() {
        Store();
        UngetByte(file_);
        Load();
    }
    void Store() const {
        file_->unread = unread_;
        file_->cursor = cursor_;
    }
    void Load() {
        unread_ = file_->unread;
        cursor_ = file_->cursor;
    }
    BufferedFile* File() const { return file_; }

    // Sends the plain bytes that follow in the window, one SoPutChar each,
    // up to the first other byte (left unread); answers how many, and the
    // last of them in *last when there were any.  This is the path of most
    // of a document's bytes: the host's routine and user words are taken
    // once for the run.
    std::int16_t SendPlainRun(ProcData* proc, std::uint8_t* last) {
        const SoPutCharRtn put = Callback<SoPutCharRtn>(proc, SO_ID_PUTCHAR);
        const std::uint32_t user1 = proc->user1;
        const std::uint32_t user2 = proc->user2;
        const std::uint8_t* const start = cursor_;
        const std::uint8_t* const end = cursor_ + (unread_ > 0 ? unread_ : 0);
        const std::uint8_t* p = start;
        while (p != end && kPlainBytes[*p]) put(*p++, user1, user2);
        const auto count = static_cast<std::int16_t>(p - start);
        if (count != 0) *last = p[-1];
        cursor_ += count;
        unread_ = static_cast<std::int16_t>(unread_ - count);
        return count;
    }

private:
    BufferedFile* file_;
    std::uint8_t* cursor_;
    std::int16_t unread_;
};

// Offers a star to the embedded-command handler: true when it was a
// command, handled, echoed and counted in column.  (The column is handed
// over through a copy so that the reader's own stays in a register.)
bool OfferCommand(BodyBytes& in, std::int16_t& column, ProcData* proc) {
    std::int16_t counted = column;
    in.Store();
    const bool handled = HandleEmbeddedCommand(in.File(), &counted, proc) != 0;
    in.Load();
    column = counted;
    return handled;
}

// A paragraph break; true when the host asked to stop.
bool ParagraphBreak(BodyBytes& in, ProcData* proc) {
    in.Store();
    const bool stop = PutBreak(proc, SO_BREAK_PARAGRAPH);
    in.Load();
    return stop;
}

// The end of the text: the byte 0x0E, or the end of the file, which ends a
// body cut short the same way.  The end-of-file value is pushed back, so
// that the position stays at the end of the file rather than counting the
// read past it.
std::int16_t EndOfText(BodyBytes& in, ProcData* proc, std::uint16_t value) {
    if (value == kEndOfFile) in.Unget();
    in.Store();
    PutBreak(proc, SO_BREAK_DOCUMENT);
    return 0;
}

}  // namespace

std::int16_t ReadTypes4And5Text(BufferedFile* file, ProcData* proc) {
    proc->doc.file = file;
    if (!SendReadOpening(proc, OpeningOrder::kMarginsThenAttrs)) return 0;
    BodyBytes in(file);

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
                save.lineState = 0;
                break;
            case kLineSingle:
                PutParaSpacing(proc, kSingleLine);
                save.lineState = 0;
                hardEnd = true;
                break;
            case kLineDrop:
                save.lineState = save.lineState == kSendArmed ? kDropping : kSendArmed;
                break;
            case kLineDouble:
                PutParaSpacing(proc, kDoubleLine);
                save.lineState = 0;
                hardEnd = true;
                break;
            case kEndOfFile:
                return EndOfText(in, proc, kEndOfFile);
            default:
                in.Unget();  // the line's first byte of text
                break;
        }

        // Only the bytes read below change lineState during the line.
        bool dropping = save.lineState >= kDropping;
        for (bool lineDone = false; !lineDone;) {
            if (leadMode == kLeadDone && !dropping && save.attrState == 0) {
                std::uint8_t last = 0;
                column = static_cast<std::int16_t>(column + in.SendPlainRun(proc, &last));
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
                        if (save.lineState == kSendArmed) {
                            save.lineState = kDropping;
                            dropping = true;
                        } else {
                            lineDone = true;
                            in.Unget();
                        }
                        continue;
                    case kFormatRecord:
                        in.Store();
                        ReadFormatRecord(proc);
                        in.Load();
                        if (leadMode == kLeadCounting) leadMode = kLeadAfterRecord;
                        continue;
                    case kIgnored:
                        continue;
                    case kEndOfText:
                    case kEndOfFile:
                        return EndOfText(in, proc, byte);
                    default:
                        break;
                }
                std::uint8_t attrChange = 0;
                if ((byte & kHighBit) != 0) {
                    const std::uint16_t attr = in.Next();
                    // A character whose attribute byte is cut off by the end
                    // of the file is not sent.
                    if (attr == kEndOfFile) return EndOfText(in, proc, attr);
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
        if (ParagraphBreak(in, proc)) return 0;
        paraStart = true;
        firstSpaces = 0;
    }
}

}  // namespace pfs
