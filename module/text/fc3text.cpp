// The body reader of First Choice documents of version 3.
//
// The body is a sequence of line records.  A lead byte says what kind of
// line follows; when it has 0x40, continuation bytes follow it, up to one
// without 0x40.  A text line that has exactly one continuation byte, with
// 0x01, ends its paragraph; every other text line is joined to the next.
// Ruler lines replace the tab stops and margins in mid-document; page-break
// lines carry a page break and no text.
#include "text/fc3text.h"

#include <array>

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

std::int16_t ReadRulerLine(BufferedFile* file, ProcData* proc) {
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
    return 0;
}

std::int16_t ReadFirstChoice3Text(BufferedFile* file, ProcData* proc) {
    proc->doc.file = file;
    if (!SendReadOpening(proc, OpeningOrder::kAttrsThenMargins)) return 0;
    BodyBytes in(file);

    SaveArea& save = proc->save;
    std::int16_t firstSpaces = 0;
    bool paraStart = true;

    for (;;) {
        bool hardEnd = false;
        bool lineBlank = true;
        bool lastWasSpace = false;
        std::int16_t leadSpaces = 0;
        std::int16_t column = save.leftMargin;

        const std::uint16_t lead = in.Next();
        if (lead == kEndOfText || lead == kEndOfFile) return EndOfText(in, proc, lead);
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
                continuation = in.Next();
                if (continuation == kEndOfFile) return EndOfText(in, proc, continuation);
                if (continuations < 2) ++continuations;  // one, or more than one
            } while ((continuation & kContinued) != 0);
        }
        if ((lead & kKindMask) == kPageKind) {
            PutSpecial(proc, SO_SPECIAL_PAGE_BREAK);
            std::uint16_t skipped;
            do {
                skipped = in.Next();
                if (skipped == kEndOfFile) return EndOfText(in, proc, skipped);
            } while (skipped != kLineEnd);
            continue;
        }
        hardEnd = continuations == 1 && (continuation & kParagraphEnd) != 0;

        for (;;) {
            if (!lineBlank && save.attrState == 0) {
                std::uint8_t last = 0;
                const std::int16_t sent = in.SendPlainRun(proc, &last);
                if (sent != 0) {
                    column = static_cast<std::int16_t>(column + sent);
                    lastWasSpace = last == kSpace;
                }
            }
            const std::uint16_t byte = in.Next();
            std::uint16_t ch = byte;

            if (byte >= kSpace && byte < kHighBit) {
                // A character without attribute prefix: the common case.
                if (save.attrState != 0) SendAttrChanges(0, proc);
            } else if (byte == kLineEnd) {
                break;
            } else if (byte == kEndOfText || byte == kEndOfFile) {
                return EndOfText(in, proc, byte);
            } else {
                // A control byte sent as it is, or a character with its
                // attribute prefix.
                std::uint8_t attrChange = 0;
                if ((byte & kHighBit) != 0) {
                    const std::uint16_t attr = in.Next();
                    std::uint16_t second = 0;
                    if (attr != kEndOfFile && (attr & kSecondFollows) != 0) second = in.Next();
                    // A character whose prefix is cut off by the end of the
                    // file is not sent.
                    if (attr == kEndOfFile || second == kEndOfFile) return EndOfText(in, proc, kEndOfFile);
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
            if (ch == kStar && OfferCommand(in, column, proc)) continue;
            PutChar(proc, ch == kBlankChar ? kSpace : ch);
            ++column;
        }

        // The line end.
        paraStart = false;
        if (hardEnd) {
            const bool indents = firstSpaces > 0 || leadSpaces > 0;
            if (indents) PutParaIndents(proc, leadSpaces * kColumn, 0, firstSpaces * kColumn);
            if (ParagraphBreak(in, proc)) return 0;
            if (indents) PutParaIndents(proc, 0, 0, 0);
            firstSpaces = 0;
            paraStart = true;
        } else if (!lastWasSpace || lineBlank) {
            PutChar(proc, kSpace);
        }
    }
}

}  // namespace pfs
