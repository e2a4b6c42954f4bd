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
#include <type_traits>

#include "text/attributes.h"
#include "text/nextword.h"
#include "text/paragraph.h"
#include "text/readstart.h"
#include "text/wordtokens.h"

namespace pfs {
namespace {

constexpr std::uint16_t kIgnored = 0x0C;
constexpr std::uint16_t kLineEnd = 0x0D;
constexpr std::uint16_t kIbmAttrPrefix = 0xC0;  // both top bits: an attribute byte follows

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

// A carriage return: the end of a line, which the next line's first word
// tells wrapped or not.  True when the host asked to stop.
template <bool kIbm>
bool EndWriteLine(ByteCursor& in, ProcData* proc, Paragraph& para) {
    SaveArea& save = proc->save;
    if (save.skipFirstCr != 0) {
        save.skipFirstCr = 0;
        return false;
    }
    if (para.lineBlank) {
        // A line of nothing but spaces keeps them, as typed spaces.
        para.column = 0;
        for (std::int16_t i = 0; i < para.leadSpaces; ++i) {
            PutTypedChar(proc, kSpace);
            ++para.column;
        }
        para.leadSpaces = 0;
    }
    // (In DocType 3 characters 0x80-0xBF take no attribute byte in the
    // reader, so a measured word that holds one may run over many line
    // ends: it is left to the kept measure.)
    using Parting = std::conditional_t<kIbm, IbmReadingsPart, ReadingsNeverPart>;
    const bool wrapped = para.WasWrapped<WriteWordToken, Parting>(in, proc);
    if (!wrapped && para.lineBlank) para.firstSpaces = 0;
    return para.EndLine(in, proc, wrapped);
}

// Any other byte: a character, with its attribute byte if it has one,
// decoded into ch and the attributes it takes.  False when the file ends
// before its attribute byte (the text has then ended).
template <bool kIbm>
bool DecodeWriteChar(ByteCursor& in, ProcData* proc, std::uint16_t byte, std::uint16_t& ch,
                     std::uint8_t& attrChange) {
    ch = byte;
    attrChange = 0;
    if constexpr (!kIbm) {
        if (byte & kHighBit) {
            std::uint16_t attr;
            if (!NextNeededByte(in, proc, attr)) return false;
            ch = byte & 0x7F;
            DecodeAttrByte(static_cast<std::uint8_t>(attr), 0, 0, &attrChange);
        }
    } else {
        if ((byte & kIbmAttrPrefix) == kIbmAttrPrefix) {
            std::uint16_t attr;
            if (!NextNeededByte(in, proc, attr)) return false;
            DecodeAttrByte(static_cast<std::uint8_t>(attr & 0x0F), 0, 0, &attrChange);
            ch = IbmAttributedChar(byte, attr);
        }
        ch = kIbmCharMap[ch];
    }
    return true;
}

// Attributed characters come in words: those that follow an attributed
// character with the same attributes, ordinary characters or spaces, need
// nothing but sending.  (The attribute bits of the Write form, and of the
// four bits DocType 3 keeps, are the attribute byte's own bits.)
template <bool kIbm>
void TakeAttributedRun(ByteCursor& in, ProcData* proc, Paragraph& para) {
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    while (in.PeekPair(b, a)) {
        std::uint16_t next;
        std::uint8_t bits;
        if constexpr (!kIbm) {
            if ((b & kHighBit) == 0) break;
            next = b & 0x7F;
            bits = a & kAllAttrBits;
        } else {
            if ((b & kIbmAttrPrefix) != kIbmAttrPrefix) break;
            next = kIbmCharMap[IbmAttributedChar(b, a)];
            bits = a & 0x0F;
        }
        if (bits != proc->save.attrState || !kPlainBytes[next]) break;
        in.SkipPair();
        PutChar(proc, next);
        ++para.column;
        para.lastWasSpace = next == kSpace;
    }
}

// The body's bytes to the end of the text or a break the host stops at.
template <bool kIbm>
void ReadWriteBody(ByteCursor& in, ProcData* proc) {
    Paragraph para(proc->save.leftMargin);
    for (;;) {
        const std::uint16_t byte = in.Next();
        if (kPlainBytes[byte & 0xFF] && !(para.lineBlank && byte == kSpace)) {
            // A run of bytes that need nothing but sending: nothing but the
            // host changes the attributes within it, so they are turned off
            // once, at its start.  (The end-of-file value, masked to a
            // byte, falls on 0xFF, which is not plain.)
            if (proc->save.attrState != 0) SendAttrChanges(0, proc);
            para.lineBlank = false;
            PutChar(proc, byte);
            ++para.column;
            para.lastWasSpace = byte == kSpace;
            para.TakePlainRun(in, proc);
            continue;
        }
        if (byte == kEndOfText || byte == kEndOfFile) {
            // A body cut short by the end of the file ends as one closed by
            // its end-of-text byte.
            EndOfText(in, proc, byte);
            return;
        }
        if (byte == kIgnored) continue;
        if (byte == kLineEnd) {
            if (EndWriteLine<kIbm>(in, proc, para)) return;
            continue;
        }
        std::uint16_t ch;
        std::uint8_t attrChange;
        if (!DecodeWriteChar<kIbm>(in, proc, byte, ch, attrChange)) return;
        if (attrChange != proc->save.attrState) SendAttrChanges(attrChange, proc);
        if (para.TakeChar(ch, in, proc, false) && ch != kSpace && attrChange != 0) {
            TakeAttributedRun<kIbm>(in, proc, para);
        }
    }
}

}  // namespace

void ReadWriteText(BufferedFile* file, ProcData* proc) {
    if (!SendReadOpening(file, proc, OpeningOrder::kAttrsThenMargins)) return;
    ByteCursor in(file);
    if (proc->doc.docType == kDocIbm) {
        ReadWriteBody<true>(in, proc);
    } else {
        ReadWriteBody<false>(in, proc);
    }
}

}  // namespace pfs
