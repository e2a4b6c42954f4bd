// The measure of the next line's first word, remembered from one line end
// to the next within a read.
//
// The lookaheads of DocType 3 and of First Choice 2.0 split the bytes
// differently from their readers (an IBM character 0x80-0xBF takes an
// attribute byte in the lookahead only; a First Choice continuation run is
// one byte long in the reader, any length in the lookahead), so one
// measured word may hold many of the line ends the reader meets after it.
// Measured afresh at each of them, a long word of such lines costs its
// length at every line end: a conversion whose work grows with the square
// of the file.  The measure is kept instead, in the stream's record from
// one read to the next: the word's first and last byte and the count of
// its characters, and a mark that follows the reader.  A line end inside the word, at a character boundary of the
// measure, has the rest of the word as its answer: the same answer as a
// fresh measure, whose characters would be the same ones, since a
// character is read the same way from wherever it starts.  A word the
// window holds, up to the first character the lookahead reads otherwise
// than the reader, is measured in place instead (WindowWordLongerThan),
// with the same answer at less cost; the kept measure takes the others.
//
// Token is the lookahead's way of reading one character:
//   template <typename Source> static WordToken Token::Next(Source&)
// reads one character with what belongs to it from the source's Get() and
// answers its kind.
// The measure depends on the file's bytes alone, not on the reader's
// state, so a host that hands back an earlier SaveArea gets the same
// answers; VwStreamOpen clears it with the rest of the document's facts.
#pragma once

#include <cstdint>

#include "filter/nextwordstate.h"
#include "io/bufferedfile.h"

namespace pfs {

enum class WordToken : std::uint8_t { kStop, kSpace, kChar };

// The bytes a token rule reads: the file ...
struct FileBytes {
    BufferedFile* file;
    std::uint16_t Get() { return GetByte(file); }
};

// ... or the window's bytes in place, the file left as it is; past them
// Get answers kEndOfFile and ranOut is set.
struct WindowBytes {
    const std::uint8_t* p;
    const std::uint8_t* end;
    bool ranOut = false;
    std::uint16_t Get() {
        if (p == end) {
            ranOut = true;
            return kEndOfFile;
        }
        return *p++;
    }
};

// The length of the next word in characters, the spaces before it passed,
// counted until it ends or is longer than room: only whether it is matters.
// A measure taken on from the middle of a word starts from the length
// counted so far.
template <typename Token, typename Source>
std::int32_t MeasureWord(Source& in, std::int32_t room, std::int32_t length = 0) {
    while (length == 0 || length <= room) {
        const WordToken t = Token::Next(in);
        if (t == WordToken::kStop) break;
        if (t == WordToken::kSpace) {
            if (length == 0) continue;   // a space before the word
            break;
        }
        ++length;
    }
    return length;
}

// Where a lookahead reads the characters as its reader does, for the
// in-window measure: Parting::At(p, end) is true where the two readings of
// the bytes from p could part (one takes bytes into a character that the
// other reads as characters of their own, a line end among them).
struct ReadingsNeverPart {
    static bool At(const std::uint8_t*, const std::uint8_t*) { return false; }
};

// Token's rule over the window, giving up (as at the window's end) at the
// first character where Parting says the readings could part.  Up to there
// each character the measure passes is one of the reader's, so a line end
// the reader meets is never inside a word measured in place: each byte is
// measured in place for one line end at most, and the words that do run
// over the reader's line ends are left to the kept measure.
template <typename Token, typename Parting>
struct UntilReadingsPart {
    static WordToken Next(WindowBytes& in) {
        if (Parting::At(in.p, in.end)) {
            in.ranOut = true;
            return WordToken::kStop;
        }
        return Token::Next(in);
    }
};

// The next word measured in place on the bytes left in the window: 1 it is
// longer than room (and not empty), 0 it is not, -1 the window ends, or the
// readings could part, before the answer is known.  Where it answers, the
// answer is the kept measure's: the same rule over the same bytes.
//
// Spaces and the characters 0x21-0x7F are one token each, a space or a
// character, in every reader's rule and its reader's own reading (none is
// a line end, an end of text or a prefix): the spaces before the word and
// its first run of such characters are passed in one loop each before the
// rule takes over.
template <typename Token, typename Parting = ReadingsNeverPart>
int WindowWordLongerThan(const std::uint8_t* begin, const std::uint8_t* end, std::int32_t room) {
    constexpr std::uint8_t kSpaceByte = 0x20;
    const std::uint8_t* p = begin;
    while (p != end && *p == kSpaceByte) ++p;
    std::int32_t length = 0;
    while (p != end && *p > kSpaceByte && *p < 0x80 && (length == 0 || length <= room)) {
        ++p;
        ++length;
    }
    if (length != 0 && length > room) return 1;
    if (p != end && *p == kSpaceByte) return 0;   // the word ended within the room
    WindowBytes in{p, end};
    length = MeasureWord<UntilReadingsPart<Token, Parting>>(in, room, length);
    if (in.ranOut) return -1;
    return length != 0 && length > room ? 1 : 0;
}

namespace nextword {

// Beyond the room that one line needs, a word is measured this many bytes
// further at a time, so that the measures of later lines, and the windows
// they fill, cost no more than the bytes they pass.
inline constexpr std::uint32_t kAhead = 2 * kWindowSize;

inline std::int64_t Rest(const NextWordState& m) { return m.inWord != 0 ? m.count - m.passed : m.count; }

// A measure from at: the spaces before the word, then its first character
// (Extend takes more when they are needed).
template <typename Token>
void Measure(NextWordState& m, BufferedFile* file, std::uint32_t at) {
    m.file = file;
    m.mark = at;
    m.passed = 0;
    m.count = 0;
    FileBytes in{file};
    for (;;) {
        const std::uint32_t before = TellBufferedFile(file);
        const WordToken t = Token::Next(in);
        if (t == WordToken::kSpace) continue;
        m.start = before;
        if (t == WordToken::kChar) {
            m.end = WordEnd::kOpen;
            m.count = 1;
            m.last = TellBufferedFile(file);
        } else {
            m.end = WordEnd::kStop;
            m.last = before;
        }
        break;
    }
    m.inWord = m.mark == m.start ? 1 : 0;
}

// Takes more of an open word: at least until it has a character past the
// mark, is longer than room and reaches kAhead bytes further, or until it
// ends.
template <typename Token>
void Extend(NextWordState& m, BufferedFile* file, std::int32_t room) {
    SeekBufferedFile(file, m.last);
    const std::uint32_t from = m.last;
    FileBytes in{file};
    while (m.end == WordEnd::kOpen && (Rest(m) == 0 || Rest(m) <= room || m.last - from < kAhead)) {
        const WordToken t = Token::Next(in);
        if (t == WordToken::kChar) {
            ++m.count;
            m.last = TellBufferedFile(file);
        } else {
            m.end = t == WordToken::kSpace ? WordEnd::kSpace : WordEnd::kStop;
        }
    }
}

// Moves the mark on to at, a character at a time; false when at lies
// outside the measure or between the bytes of one character.
template <typename Token>
bool Follow(NextWordState& m, BufferedFile* file, std::uint32_t at) {
    if (m.file != file || at < m.mark || at > m.last) return false;
    if (at == m.mark) return true;
    SeekBufferedFile(file, m.mark);
    FileBytes in{file};
    while (m.mark < at) {
        if (m.mark == m.start) m.inWord = 1;
        // Within the measure every character is one; a stop, or a read
        // that does not move on, means the host's file now answers
        // otherwise (a read that failed or succeeds this time).
        const WordToken t = Token::Next(in);
        const std::uint32_t next = TellBufferedFile(file);
        if (t == WordToken::kStop || next <= m.mark) {
            m.file = nullptr;
            SeekBufferedFile(file, at);
            return false;
        }
        m.mark = next;
        if (m.inWord != 0) ++m.passed;
    }
    if (m.mark == m.start) m.inWord = 1;
    SeekBufferedFile(file, at);
    return m.mark == at;
}

}  // namespace nextword

// Whether the first word after the file's current position is longer than
// room columns (and not empty): the line before it was wrapped.  Leaves the
// position where it found it.
template <typename Token>
bool NextWordLongerThan(NextWordState& m, BufferedFile* file, std::int32_t room) {
    using namespace nextword;
    const std::uint32_t at = TellBufferedFile(file);
    if (!Follow<Token>(m, file, at)) {
        SeekBufferedFile(file, at);
        Measure<Token>(m, file, at);
    }
    for (;;) {
        if (m.end == WordEnd::kOpen && (Rest(m) == 0 || Rest(m) <= room)) Extend<Token>(m, file, room);
        if (Rest(m) != 0 || m.end != WordEnd::kSpace) break;
        // The word ended here; a fresh measure passes the spaces (and ends
        // this loop: it has a character or meets a stop).
        SeekBufferedFile(file, at);
        Measure<Token>(m, file, at);
    }
    SeekBufferedFile(file, at);
    const std::int64_t rest = Rest(m);
    return rest != 0 && rest > room;
}

}  // namespace pfs
