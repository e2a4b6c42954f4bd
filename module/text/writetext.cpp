// The body reader of DocTypes 1, 2 and 3.
//
// The text holds lines as they were laid out on the page, ended by carriage
// returns, with no paragraph marks.  At each line end a lookahead measures
// the first word of the next line: a word that would not have fitted on this
// line means the line was wrapped (the lines are joined with a space);
// otherwise the writer ended it, and the paragraph ends.  Leading spaces are
// not sent: those of a paragraph's first line become its first-line indent,
// those of its last line its left indent.
#include "text/writetext.h"

#include <array>
#include <cstring>

#include "text/attributes.h"
#include "text/commands.h"
#include "text/nextword.h"
#include "text/readstart.h"

namespace pfs {
namespace {

constexpr std::uint16_t kIgnored = 0x0C;
constexpr std::uint16_t kLineEnd = 0x0D;
constexpr std::uint16_t kEndOfText = 0x0E;
constexpr std::uint16_t kSpace = 0x20;
constexpr std::uint16_t kHighBit = 0x80;
constexpr std::uint16_t kIbmAttrPrefix = 0xC0;  // both top bits: an attribute byte follows
constexpr std::uint8_t kIbmDocType = 3;


// The character set of DocType 3 documents, mapped onto code page 437.
constexpr std::array<std::uint8_t, 256> MakeIbmCharMap() {
    std::array<std::uint8_t, 256> map{};
    for (int c = 0; c < 256; ++c) {
        int out = c;
        if (c >= 0x0F && c <= 0x11) out = c + 0x100 - 0x2B;        // sigma, sigma, mu
        else if (c >= 0x12 && c <= 0x15) out = c + 0x100 - 0x27;   // delta .. epsilon
        else if (c >= 0x16 && c <= 0x19) out = c + 0x100 - 0x26;   // identical .. less-equal
        else if (c >= 0x1A && c <= 0x1E) out = c + 0x100 - 0x24;   // divide .. middle dot
        else if (c == 0x1F) out = 0xFE;                             // black square
        else if (c >= 0xB0 && c <= 0xB1) out = c + 0x03;            // box drawing
        else if (c >= 0xB2 && c <= 0xB8) out = c + 0x0D;
        else if (c >= 0xB9 && c <= 0xBB) out = c + 0x20;
        else if (c >= 0xBC && c <= 0xBF) out = c + 0x24;            // alpha .. pi
        map[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(out);
    }
    return map;
}
constexpr std::array<std::uint8_t, 256> kIbmCharMap = MakeIbmCharMap();

// DocType 3 keeps the character's top bits in the attribute byte's
// selector (bits 0x30); the low six bits come from the character byte.
std::uint16_t IbmAttributedChar(std::uint16_t byte, std::uint16_t attr) {
    switch (attr & 0x30) {
        case 0x10: return byte & 0x7F;
        case 0x20: return byte & 0xBF;
        default: return byte == 0xE0 ? byte : (byte & 0x3F);
    }
}

// The common case, which needs nothing but sending: printable characters
// without attribute byte (the same in all three DocTypes), and spaces once
// the line has a character.  The end-of-file value, masked to a byte, falls
// on 0xFF, which is not in it.
constexpr std::uint8_t kFastChar = 1;
constexpr std::uint8_t kFastSpace = 2;
constexpr std::array<std::uint8_t, 256> MakeFastClass() {
    std::array<std::uint8_t, 256> cls{};
    for (int c = 0x21; c < 0x80; ++c) cls[static_cast<std::size_t>(c)] = kFastChar;
    cls[kStar] = 0;
    cls[kSpace] = kFastSpace;
    return cls;
}
constexpr std::array<std::uint8_t, 256> kFastClass = MakeFastClass();

// Whether all of eight bytes are in kFastClass (0x20 to 0x7F but the star),
// tested together.
inline bool AllFast(const std::uint8_t* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    std::uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    const std::uint64_t upper = w & kHigh;                         // 0x80 and above
    const std::uint64_t below = ~((w | kHigh) - 0x20 * kOnes) & kHigh;  // low 7 bits under 0x20
    const std::uint64_t star = w ^ (kStar * kOnes);
    const std::uint64_t stars = (star - kOnes) & ~star & kHigh;   // any byte that is a star
    return (upper | below | stars) == 0;
}

// The byte read of the body loop, done in place as GetByte does it, with
// the window's cursor and count held in locals.  They go back to the file
// before any other operation reads it and before every break (a host may
// ask for the position there), and are taken up again afterwards.
class BodyBytes {
public:
    explicit BodyBytes(BufferedFile* file) : file_(file) { Load(); }
    std::uint16_t Next() {
        if (unread_ > 0) {
            --unread_;
            return *cursor_++;
        }
        Store();
        const std::uint16_t v = RefillBuffer(file_);
        Load();
        return v;
    }
    // Takes the bytes of the common case (in kFastClass) that follow in the
    // window, at least none: answers where they are and how many.
    const std::uint8_t* TakeFastRun(std::int16_t& length) {
        const std::uint8_t* const run = cursor_;
        const std::uint8_t* p = run;
        const std::uint8_t* const end = run + (unread_ > 0 ? unread_ : 0);
        while (end - p >= 8 && AllFast(p)) p += 8;
        while (p != end && kFastClass[*p] != 0) ++p;
        length = static_cast<std::int16_t>(p - run);
        cursor_ += length;
        unread_ = static_cast<std::int16_t>(unread_ - length);
        return run;
    }
    // The measure of TestWriteSoftLineEnd taken on the window's bytes, when
    // it ends inside the window: 1 the next word fits in room columns, 0 it
    // does not; -1 the window ends first.  Nothing is read.
    int FitsInWindow(std::int32_t room) const {
        const std::uint8_t* p = cursor_;
        const std::uint8_t* const end = cursor_ + (unread_ > 0 ? unread_ : 0);
        std::int32_t length = 0;
        bool leading = true;
        while (length == 0 || length <= room) {
            if (p == end) return -1;
            const std::uint8_t v = *p++;
            if (v == kLineEnd || v == kEndOfText) break;
            if (v & kHighBit) {
                if (p == end) return -1;
                ++p;  // its attribute byte
            } else if (v == kSpace) {
                if (leading) continue;
                break;
            }
            leading = false;
            ++length;
        }
        return length > room && length != 0 ? 0 : 1;
    }
    // The next two bytes, when both are in the window; nothing is read.
    bool PeekPair(std::uint8_t& first, std::uint8_t& second) const {
        if (unread_ < 2) return false;
        first = cursor_[0];
        second = cursor_[1];
        return true;
    }
    void SkipPair() {
        cursor_ += 2;
        unread_ = static_cast<std::int16_t>(unread_ - 2);
    }
    void Store() const {
        file_->unread = unread_;
        file_->cursor = cursor_;
    }
    void Load() {
        unread_ = file_->unread;
        cursor_ = file_->cursor;
    }

private:
    BufferedFile* file_;
    std::uint8_t* cursor_;
    std::int16_t unread_;
};

inline void Advance(std::int16_t& counter) { counter = static_cast<std::int16_t>(counter + 1); }

}  // namespace

std::int16_t TestWriteSoftLineEnd(BufferedFile* file, std::int16_t column, std::uint8_t* hardEnd,
                                  ProcData* proc) {
    const std::uint32_t mark = TellBufferedFile(file);
    const std::int32_t room = static_cast<std::int32_t>(proc->save.rightMargin) - column;
    std::int32_t length = 0;
    bool leading = true;
    // Only whether the word would have fitted matters, so the measuring
    // stops as soon as it would not have.
    while (length == 0 || length <= room) {
        const std::uint16_t v = GetByte(file);
        if (v == kEndOfFile || v == kLineEnd || v == kEndOfText) break;
        if (v & kHighBit) {
            GetByte(file);  // its attribute byte
        } else if (v == kSpace) {
            if (leading) continue;
            break;
        }
        leading = false;
        ++length;
    }
    SeekBufferedFile(file, mark);
    if (length > room && length != 0) *hardEnd = 0;
    return 0;
}

std::int16_t ReadWriteText(BufferedFile* file, ProcData* proc) {
    proc->doc.file = file;
    if (!SendReadOpening(proc, OpeningOrder::kAttrsThenMargins)) return 0;

    SaveArea& save = proc->save;
    const bool ibm = proc->doc.docType == kIbmDocType;

    std::int16_t column = save.leftMargin;
    std::int16_t leadSpaces = 0;
    std::int16_t firstSpaces = 0;
    bool lastWasSpace = false;
    bool lineBlank = true;
    std::uint8_t hardEnd = 1;
    bool paraStart = true;

    BodyBytes in(file);
    // Ends the text at the byte 0x0E or at the end of the file: nothing is
    // sent for the open paragraph.  The end-of-file value is pushed back, so
    // that the position stays at the end of the file rather than counting
    // the read past it.
    auto endOfText = [&](std::uint16_t value) -> std::int16_t {
        in.Store();
        if (value == kEndOfFile) UngetByte(file);
        PutBreak(proc, SO_BREAK_DOCUMENT);
        return 0;
    };

    for (;;) {
        const std::uint16_t byte = in.Next();

        const std::uint8_t fastMask = lineBlank ? kFastChar : (kFastChar | kFastSpace);
        if ((kFastClass[byte & 0xFF] & fastMask) != 0) {
            // A run of them: nothing but the host changes the attributes
            // within it, so they are turned off once, at its start.
            if (save.attrState != 0) SendAttrChanges(0, proc);
            lineBlank = false;
            PutChar(proc, byte);
            std::int16_t length = 0;
            const std::uint8_t* const run = in.TakeFastRun(length);
            for (std::int16_t i = 0; i < length; ++i) PutChar(proc, run[i]);
            column = static_cast<std::int16_t>(column + 1 + length);
            const std::uint16_t ch = length > 0 ? run[length - 1] : byte;
            lastWasSpace = ch == kSpace;
            continue;
        }

        if (byte == kEndOfText || byte == kEndOfFile) {
            // A body cut short by the end of the file ends as one closed by
            // its end-of-text byte.
            return endOfText(byte);
        }
        if (byte == kIgnored) continue;

        if (byte == kLineEnd) {
            if (save.skipFirstCr != 0) {
                save.skipFirstCr = 0;
                continue;
            }
            if (lineBlank) {
                // A line of nothing but spaces keeps them, as typed spaces.
                column = 0;
                for (std::int16_t i = 0; i < leadSpaces; ++i) {
                    PutTypedChar(proc, kSpace);
                    Advance(column);
                }
                leadSpaces = 0;
            }
            // An empty line is never measured and always ends its paragraph.
            if (column != leadSpaces && ibm) {
                // A measured word may run over many of the reader's line ends
                // (characters 0x80-0xBF take no attribute byte in the
                // reader): the measure is kept from one line end to the next.
                in.Store();
                const std::int32_t room = static_cast<std::int32_t>(save.rightMargin) - column;
                if (NextWordLongerThan<WriteWordToken>(proc->nextWord, file, room)) hardEnd = 0;
                in.Load();
            } else if (column != leadSpaces) {
                // Measured in place while the window holds the next word.
                const int fits = in.FitsInWindow(static_cast<std::int32_t>(save.rightMargin) - column);
                if (fits == 0) {
                    hardEnd = 0;
                } else if (fits < 0) {
                    in.Store();
                    TestWriteSoftLineEnd(file, column, &hardEnd, proc);
                    in.Load();
                }
            }
            if (hardEnd != 0) {
                if (lineBlank) {
                    firstSpaces = 0;
                    leadSpaces = 0;
                }
                const bool indented = firstSpaces > 0 || leadSpaces > 0;
                if (indented) {
                    PutParaIndents(proc, leadSpaces * kColumn, 0, firstSpaces * kColumn);
                }
                // A stop leaves the indents: the next read resets them.
                in.Store();
                if (PutBreak(proc, SO_BREAK_PARAGRAPH)) return 0;
                in.Load();
                if (indented) PutParaIndents(proc, 0, 0, 0);
                firstSpaces = 0;
                paraStart = true;
            } else {
                if (!lastWasSpace) PutChar(proc, kSpace);
                paraStart = false;
            }
            lineBlank = true;
            hardEnd = 1;
            column = save.leftMargin;
            lastWasSpace = false;
            leadSpaces = 0;
            continue;
        }

        // Any other character, with its attribute byte if it has one.
        std::uint16_t ch = byte;
        std::uint8_t attrChange = 0;
        if (!ibm) {
            if (byte & kHighBit) {
                const std::uint16_t attr = in.Next();
                // A character whose attribute byte is cut off by the end of
                // the file is not sent; the text ends there.
                if (attr == kEndOfFile) return endOfText(attr);
                ch = byte & 0x7F;
                DecodeAttrByte(static_cast<std::uint8_t>(attr), 0, 0, &attrChange);
            }
        } else {
            if ((byte & kIbmAttrPrefix) == kIbmAttrPrefix) {
                const std::uint16_t attr = in.Next();
                if (attr == kEndOfFile) return endOfText(attr);
                DecodeAttrByte(static_cast<std::uint8_t>(attr & 0x0F), 0, 0, &attrChange);
                ch = IbmAttributedChar(byte, attr);
            }
            ch = kIbmCharMap[ch];
        }
        if (attrChange != save.attrState) SendAttrChanges(attrChange, proc);

        if (ch == kSpace) {
            lastWasSpace = true;
            if (lineBlank) {
                if (paraStart) Advance(firstSpaces);
                Advance(leadSpaces);
            } else {
                PutChar(proc, kSpace);
            }
            Advance(column);
            continue;
        }
        lastWasSpace = false;
        lineBlank = false;
        if (ch == kStar) {
            // The command counts its echo in a copy, so that column itself
            // can stay in a register.
            std::int16_t echoColumn = column;
            in.Store();
            const bool handled = HandleEmbeddedCommand(file, &echoColumn, proc) != 0;
            in.Load();
            column = echoColumn;
            if (handled) continue;
        }
        PutChar(proc, ch);
        Advance(column);

        // Attributed characters come in words: those that follow with the
        // same attributes, ordinary characters or spaces, need nothing but
        // sending.  (The attribute bits of the Write form, and of the four
        // bits DocType 3 keeps, are the attribute byte's own bits.)
        if (attrChange == 0) continue;
        std::uint8_t b = 0;
        std::uint8_t a = 0;
        while (in.PeekPair(b, a)) {
            std::uint16_t next;
            std::uint8_t bits;
            if (!ibm) {
                if ((b & kHighBit) == 0) break;
                next = b & 0x7F;
                bits = a & kAllAttrBits;
            } else {
                if ((b & kIbmAttrPrefix) != kIbmAttrPrefix) break;
                next = kIbmCharMap[IbmAttributedChar(b, a)];
                bits = a & 0x0F;
            }
            if (bits != save.attrState || kFastClass[next] == 0) break;
            in.SkipPair();
            PutChar(proc, next);
            Advance(column);
            lastWasSpace = next == kSpace;
        }
    }
}

}  // namespace pfs
