// What the body readers share: the paragraph being read and its end, the
// characters of a line (leading spaces counted, stars offered to the
// command handler, the rest sent), plain runs, and the end of the text.
// Each reader file holds only what its variant does differently: its line
// ends and its byte decoding.
#pragma once

#include <cstdint>

#include "filter/procdata.h"
#include "io/bytecursor.h"
#include "text/commands.h"
#include "text/nextword.h"
#include "text/textbytes.h"

namespace pfs {

// Sends the plain bytes that follow in the window, one SoPutChar each (the
// host's routine and user words taken once for the run); answers how many,
// and the last of them in *last when there were any.
inline std::int16_t SendPlainRun(ByteCursor& in, ProcData* proc, std::uint8_t* last) {
    const SoPutCharRtn put = Callback<SoPutCharRtn>(proc, SO_ID_PUTCHAR);
    const std::uint32_t user1 = proc->user1;
    const std::uint32_t user2 = proc->user2;
    return in.TakePlainRun<kPlainBytes>([=](std::uint8_t byte) { put(byte, user1, user2); }, last);
}

// Offers a star to the embedded-command handler: true when it was a
// command, handled, echoed and counted in column.  (The column is handed
// over through a copy so that the reader's own stays in a register.)
inline bool OfferCommand(ByteCursor& in, std::int16_t& column, ProcData* proc) {
    std::int16_t counted = column;
    in.Store();
    const bool handled = HandleEmbeddedCommand(in.File(), &counted, proc);
    in.Load();
    column = counted;
    return handled;
}

// A paragraph break; true when the host asked to stop.
inline bool ParagraphBreak(ByteCursor& in, ProcData* proc) {
    in.Store();
    const bool stop = PutBreak(proc, SO_BREAK_PARAGRAPH);
    in.Load();
    return stop;
}

// The end of the text: the byte 0x0E, or the end of the file, which ends a
// body cut short the same way; nothing is sent for the open paragraph.  The
// end-of-file value is pushed back, so that the position stays at the end
// of the file rather than counting the read past it.
inline void EndOfText(ByteCursor& in, ProcData* proc, std::uint16_t value) {
    if (value == kEndOfFile) in.Unget();
    in.Store();
    PutBreak(proc, SO_BREAK_DOCUMENT);
}

// A byte that what was read before it cannot do without: a character's
// attribute byte or the byte after it, a line record's continuation.  False
// when the file ends instead: the text ends there (EndOfText), and nothing
// of what the byte belongs to is sent.
inline bool NextNeededByte(ByteCursor& in, ProcData* proc, std::uint16_t& byte) {
    byte = in.Next();
    if (byte != kEndOfFile) return true;
    EndOfText(in, proc, kEndOfFile);
    return false;
}

// The state of the paragraph and line being read.  Leading spaces are not
// sent: those of a paragraph's first line become its first-line indent,
// those of its last line its left indent.
struct Paragraph {
    std::int16_t column;        // of the next character
    std::int16_t leadSpaces = 0;   // leading spaces of this line
    std::int16_t firstSpaces = 0;  // leading spaces of the paragraph's first line
    bool lastWasSpace = false;
    bool lineBlank = true;      // nothing but spaces on the line so far
    bool paraStart = true;      // this line opens a paragraph
    // Spaces are counted as leading spaces while the line is blank, unless
    // a format record of DocTypes 4 and 5 stood between them: those after
    // it are sent.
    bool leadCounting = true;

    explicit Paragraph(std::int16_t leftMargin) : column(leftMargin) {}

    // Sends the plain bytes that follow in the window (SendPlainRun).
    void TakePlainRun(ByteCursor& in, ProcData* proc) {
        std::uint8_t last = 0;
        const std::int16_t sent = SendPlainRun(in, proc, &last);
        if (sent != 0) {
            column = static_cast<std::int16_t>(column + sent);
            lastWasSpace = last == kSpace;
        }
    }

    // One character of the line: a leading space is counted, a star that
    // opens a command is handled, anything else is sent (kBlankChar as a
    // space when blankAsSpace).  True when it was sent.
    bool TakeChar(std::uint16_t ch, ByteCursor& in, ProcData* proc, bool blankAsSpace) {
        const bool space = ch == kSpace;
        lastWasSpace = space;
        if (space && lineBlank && leadCounting) {
            if (paraStart) ++firstSpaces;
            ++leadSpaces;
            ++column;
            return false;
        }
        lineBlank = lineBlank && space;
        if (ch == kStar && OfferCommand(in, column, proc)) return false;
        PutChar(proc, blankAsSpace && ch == kBlankChar ? kSpace : ch);
        ++column;
        return true;
    }

    // Ends the paragraph: its indents just before the break and back to 0
    // after it.  True when the host asked to stop; the indents then stay,
    // and the next read resets them.
    bool End(ByteCursor& in, ProcData* proc) {
        const bool indents = firstSpaces > 0 || leadSpaces > 0;
        if (indents) PutParaIndents(proc, leadSpaces * kColumn, 0, firstSpaces * kColumn);
        if (ParagraphBreak(in, proc)) return true;
        if (indents) PutParaIndents(proc, 0, 0, 0);
        firstSpaces = 0;
        paraStart = true;
        return false;
    }

    // Whether the line that ends here was wrapped: the next line's first
    // word, read by the reader's Token rule, would not have fitted on it.
    // An empty line is never measured.  The word is first measured in place
    // while the window holds it, up to where Parting says the lookahead's
    // reading and the reader's could part; else by the measure kept from
    // one line end to the next, since such a word may run over many of the
    // reader's line ends.
    template <typename Token, typename Parting>
    bool WasWrapped(ByteCursor& in, ProcData* proc) const {
        if (column == leadSpaces) return false;
        const std::int32_t room = std::int32_t{proc->save.rightMargin} - column;
        const int longer =
            WindowWordLongerThan<Token, Parting>(in.WindowBegin(), in.WindowEnd(), room);
        if (longer >= 0) return longer == 1;
        in.Store();
        const bool wrapped = NextWordLongerThan<Token>(proc->nextWord, in.File(), room);
        in.Load();
        return wrapped;
    }

    // The end of a line that ends its paragraph (End), or that was wrapped
    // and is joined to the next with a space; then a new line.  True when
    // the host asked to stop.
    bool EndLine(ByteCursor& in, ProcData* proc, bool wrapped) {
        if (!wrapped) {
            if (End(in, proc)) return true;
        } else {
            if (!lastWasSpace) PutChar(proc, kSpace);
            paraStart = false;
        }
        NewLine(proc->save.leftMargin);
        return false;
    }

    // A new line at the left margin.
    void NewLine(std::int16_t leftMargin) {
        lineBlank = true;
        leadCounting = true;
        lastWasSpace = false;
        leadSpaces = 0;
        column = leftMargin;
    }
};

}  // namespace pfs
