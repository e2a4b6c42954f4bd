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

// What a line's opening byte says.
enum class Opening : std::uint8_t { kSoft, kHard, kTextEnded };

// Reads a line's opening byte: its spacing sent and lineState set.  A byte
// that is no line-control byte is the line's first byte of text, left
// unread.
Opening OpenLine(ByteCursor& in, ProcData* proc) {
    SaveArea& save = proc->save;
    switch (in.Next()) {
        case kLineSoft:
            save.lineState = kLineSend;
            return Opening::kSoft;
        case kLineSingle:
            PutParaSpacing(proc, kSingleLine);
            save.lineState = kLineSend;
            return Opening::kHard;
        case kLineDrop:
            save.lineState = save.lineState == kLineSendArmed ? kLineDropping : kLineSendArmed;
            return Opening::kSoft;
        case kLineDouble:
            PutParaSpacing(proc, kDoubleLine);
            save.lineState = kLineSend;
            return Opening::kHard;
        case kEndOfFile:
            EndOfText(in, proc, kEndOfFile);
            return Opening::kTextEnded;
        default:
            in.Unget();
            return Opening::kSoft;
    }
}

// What a byte of a line that is no plain character did.
enum class Step : std::uint8_t { kChar, kNext, kLineDone, kTextEnded };

// A byte of a line below 0x20 or from 0x80 up: a line-control byte (which
// ends the line and is left unread, to open the next one, or starts the
// dropping of the rest), a format record, a byte ignored, the end of the
// text, or a character (kChar), its attribute byte read and its attributes
// sent, in ch.
Step TakeOther(ByteCursor& in, ProcData* proc, Paragraph& para, std::uint16_t byte,
               std::uint16_t& ch, bool& dropping) {
    SaveArea& save = proc->save;
    switch (byte) {
        case kLineSoft:
            in.Unget();
            return Step::kLineDone;
        case kLineSingle:
            PutParaSpacing(proc, kSingleLine);
            in.Unget();
            return Step::kLineDone;
        case kLineDouble:
            PutParaSpacing(proc, kDoubleLine);
            [[fallthrough]];
        case kLineDrop:
            if (save.lineState != kLineSendArmed) {
                in.Unget();
                return Step::kLineDone;
            }
            save.lineState = kLineDropping;
            dropping = true;
            return Step::kNext;
        case kFormatRecord:
            in.Store();
            ReadFormatRecord(in.File(), proc);
            in.Load();
            para.leadCounting = false;
            return Step::kNext;
        case kIgnored: return Step::kNext;
        case kEndOfText:
        case kEndOfFile: EndOfText(in, proc, byte); return Step::kTextEnded;
        default: break;
    }
    std::uint8_t attrChange = 0;
    if ((byte & kHighBit) != 0) {
        std::uint16_t attr;
        if (!NextNeededByte(in, proc, attr)) return Step::kTextEnded;
        if ((attr & kUpperHalf) == 0) ch = byte & 0x7F;
        DecodeAttrByte(static_cast<std::uint8_t>(attr), 0, 0, &attrChange);
    }
    if (attrChange != save.attrState) SendAttrChanges(attrChange, proc);
    return Step::kChar;
}

// In a line that has text and is sent: the characters that follow with the
// attributes now in force and are plain once bit 7 is taken off, sent while
// the window holds their bytes.  Each is sent as the loop of ReadLine would
// send it (no change of attributes, no leading space counted, the character
// itself), one loop instead of the whole path for each: the words of an
// attributed run.
void TakeAttributedRun(ByteCursor& in, ProcData* proc, Paragraph& para) {
    const std::uint8_t state = proc->save.attrState;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    while (in.PeekPair(b, a)) {
        if ((b & kHighBit) == 0) return;
        std::uint8_t bits = 0;
        DecodeAttrByte(a, 0, 0, &bits);
        const std::uint8_t ch = (a & kUpperHalf) != 0 ? b : static_cast<std::uint8_t>(b & 0x7F);
        if (bits != state || !kPlainBytes[ch]) return;
        in.SkipPair();
        PutChar(proc, ch);
        ++para.column;
        para.lastWasSpace = ch == kSpace;
    }
}

// The characters of a line, up to the line-control byte that ends it; false
// when the text ended.
bool ReadLine(ByteCursor& in, ProcData* proc, Paragraph& para) {
    const SaveArea& save = proc->save;
    // Only the bytes read below change lineState during the line.
    bool dropping = save.lineState >= kLineDropping;
    for (;;) {
        if (!para.lineBlank && !dropping && save.attrState == 0) para.TakePlainRun(in, proc);
        const std::uint16_t byte = in.Next();
        std::uint16_t ch = byte;
        if (byte >= kSpace && byte < kHighBit) {
            // A character without attribute byte: the common case.
            if (save.attrState != 0) SendAttrChanges(0, proc);
        } else {
            const Step step = TakeOther(in, proc, para, byte, ch, dropping);
            if (step == Step::kLineDone) return true;
            if (step == Step::kTextEnded) return false;
            if (step == Step::kNext) continue;
        }
        if (dropping) continue;  // dropped, attributes still sent
        para.TakeChar(ch, in, proc, true);
        if ((byte & kHighBit) != 0 && !para.lineBlank) TakeAttributedRun(in, proc, para);
    }
}

// The end of a line: joined to the next with a space, or (hardEnd) the end
// of its paragraph, with its indents.  True when the host asked to stop.
bool EndLine(ByteCursor& in, ProcData* proc, Paragraph& para, bool hardEnd,
             bool& firstLineIndentSent) {
    if (para.lineBlank) {
        // A line that sent nothing but spaces keeps them, as typed spaces,
        // and ends its paragraph, whatever its opening byte said.
        for (std::int16_t i = 0; i < para.leadSpaces; ++i) PutTypedChar(proc, kSpace);
        para.leadSpaces = 0;
        para.firstSpaces = 0;
        hardEnd = true;
    }
    para.paraStart = hardEnd;
    if (!hardEnd) {
        PutChar(proc, kSpace);
        return false;
    }
    // The host keeps the indents last sent.  Its left indent is in
    // lastIndent; a first-line indent sent in this read must be taken back
    // too, or the next paragraph would show it.  (Every read starts with
    // the indents at 0.)
    SaveArea& save = proc->save;
    if (para.firstSpaces > 0 || para.leadSpaces > 0 || save.lastIndent != para.leadSpaces ||
        firstLineIndentSent) {
        PutParaIndents(proc, para.leadSpaces * kColumn, 0, para.firstSpaces * kColumn);
        save.lastIndent = para.leadSpaces;
        firstLineIndentSent = para.firstSpaces > 0;
    }
    para.firstSpaces = 0;
    return ParagraphBreak(in, proc);
}

}  // namespace

void ReadTypes4And5Text(BufferedFile* file, ProcData* proc) {
    if (!SendReadOpening(file, proc, OpeningOrder::kMarginsThenAttrs)) return;
    ByteCursor in(file);
    Paragraph para(proc->save.leftMargin);
    bool firstLineIndentSent = false;
    for (;;) {
        para.NewLine(proc->save.leftMargin);
        const Opening opening = OpenLine(in, proc);
        if (opening == Opening::kTextEnded || !ReadLine(in, proc, para)) return;
        if (EndLine(in, proc, para, opening == Opening::kHard, firstLineIndentSent)) return;
    }
}

}  // namespace pfs
