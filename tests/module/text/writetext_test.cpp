/*
 * Checks the Write text reader against hand-written lists of the calls it should make. A case
 * pairs the body bytes of a small document with the expected events, and the table runner builds
 * the document, opens it, reads it once and compares what follows the opening. The runner repeats
 * each case with the body moved along the file and with the host giving out few bytes per read, so
 * a result may not depend on where a buffer happens to end. The last test skips the documents and
 * asks the next-word measure directly whether a line end is a paragraph end or a wrap.
 */
#include <gtest/gtest.h>

#include "support/docbuilder.h"
#include "support/resume.h"
#include "text/wordtokens.h"
#include "text/writetext.h"
#include "direct.h"

namespace text1test {
namespace {

using namespace std::string_literals;

// File offset of the body's first byte when nothing is inserted before it. The shift arithmetic
// below depends on it, so it must follow any change in the layout the document builder writes.
constexpr std::size_t kTextStart = 1025;  // the body after the 0x0C at 1024

// Filled by position in the tables, so the order of the fields matters. The margins come last
// because most cases leave them at their defaults.
struct BodyCase {
    // Not owned: the string must outlive the case. Literals do; built names need storage of their
    // own.
    const char* what;
    int docType;
    std::string body;
    Events expected;   // the events after the read's opening
    // The reader's margins are one less than these words: 11 and 71 give a first column of 10 and
    // a right margin of 70, hence 60 columns of text. A word of 1 gives margin 0, and 0 gives -1.
    std::uint16_t leftMarginWord = 11, rightMarginWord = 71;
};

Bytes WriteFile(const BodyCase& c, std::size_t shift) {
    pfstest::WriteDoc d;
    d.docType = c.docType;
    d.leftMarginWord = c.leftMarginWord;
    d.rightMarginWord = c.rightMarginWord;
    // The filler moves the body down by shift bytes. It must leave no trace in the events, since
    // every shift is compared with the same expected list.
    d.beforeText = Bytes(shift, '.');
    d.body = Chars(c.body);
    return d.Build();
}

// Everything after the opening's paragraph defaults.
Events BodyEvents(const Events& all) {
    // The spacing call is the last of the paragraph defaults, so the body's own events begin right
    // after its first occurrence.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "Spacing 1 240 0 0") return Events(all.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.end());
    }
    // A non-fatal failure, because the fatal macros cannot be used in a function that returns a
    // value. Handing back the whole list makes the caller's comparison fail too.
    ADD_FAILURE() << "no opening in\n" << pfstest::Join(all);
    return all;
}

// One event per character sent as text, as opposed to the typed characters of T, which the reader
// uses for command echoes and for the spaces of a blank line.
Events C(const std::string& text) { return CharsOf(text); }
Events T(const std::string& text) { return CharsOf(text, "Typed"); }
Events E(std::initializer_list<const char*> events) { return Events(events.begin(), events.end()); }
std::string Rep(char c, std::size_t n) { return std::string(n, c); }

// Sent both for the 0x0E byte and for the plain end of the file, so cases with and without that
// byte end alike.
const Events kEnd = {"Break 2"};
// A line end that really ends a paragraph. One that only wraps sends a space instead, or nothing
// if the line already ended with a space.
const Events kPara = {"Break 1"};

// The same cases with the text moved so that each of its bytes in turn is
// the first of the second window.
void RunBodyCases(const std::vector<BodyCase>& cases) {
    for (const BodyCase& c : cases) {
        std::vector<std::size_t> shifts = {0};
        // The index runs to the body's size inclusive, so the position just behind the last byte
        // also lands on the window edge. The second condition keeps the unsigned subtraction below
        // from wrapping around when a long body reaches past the first window.
        for (std::size_t i = 0; i <= c.body.size() && i + kTextStart <= pfs::kWindowSize; ++i) {
            // Body byte i then lies at kTextStart + shift + i, which is exactly kWindowSize.
            shifts.push_back(pfs::kWindowSize - kTextStart - i);
        }
        for (std::size_t shift : shifts) {
            SCOPED_TRACE(testing::Message() << c.what << ", text at " << kTextStart + shift);
            pfstest::Stream s(WriteFile(c, shift));
            ASSERT_EQ(s.Open(VW_TYPE_PFS_WRITE_A), 0);
            // One read takes in the whole body, across every Break 1, because no stopping answer
            // is set on the recorder.
            const Events got = BodyEvents(s.Read());
            // A mismatch leaves this function at once, so the remaining shifts and cases of the
            // table are not run.
            ASSERT_EQ(got, c.expected) << pfstest::Join(got);
        }
        // A host that hands out the file a few bytes at a time.
        for (std::uint32_t piece : {1u, 3u, 7u}) {
            // With one byte per read, every attribute pair, command word and lookahead is split
            // between host reads, so the unshifted text is enough here.
            SCOPED_TRACE(testing::Message() << c.what << ", reads of " << piece << " bytes");
            pfstest::Stream s(WriteFile(c, 0));
            s.mem.maxRead = piece;
            ASSERT_EQ(s.Open(VW_TYPE_PFS_WRITE_A), 0);
            const Events got = BodyEvents(s.Read());
            ASSERT_EQ(got, c.expected) << pfstest::Join(got);
        }
    }
}

// With the default margins, 55 letters bring the column from 10 to 65 and leave room for 5. A
// following word of 5 letters would have fitted, so the line end is a paragraph end; one of 6
// would not, so the line was wrapped.
TEST(WriteText, LinesAndParagraphs) {
    // Indents count 144 per leading space and are sent just before the break, then reset after it.
    // Five spaces on the paragraph's first line and two on its last give 2 * 144 = 288 for the
    // left indent and 5 * 144 = 720 for the first line. In the type 3 lookahead case, 0x90 and the
    // b after it count as one, so six bytes measure 5 and still fit.
    const std::vector<BodyCase> cases = {
        {"the first line end is swallowed", 1, "\rAB\r\rC\x0E", C("AB") + kPara + kPara + C("C") + kEnd},
        {"the swallowed line end may follow text", 1, "AB\rCD\x0E", C("ABCD") + kEnd},
        {"end of text right after text", 1, "\rAB\x0E", C("AB") + kEnd},
        {"0x0C is ignored", 1, "\rA\x0C" "B\x0C\x0E", C("AB") + kEnd},
        {"a line of three spaces", 1, "\r   \rX\x0E", T("   ") + kPara + C("X") + kEnd},
        // The blank line's lookahead starts at column 3, not at the margin.
        {"blank line before a word that fits from column 3", 1, "\r   \r" + Rep('w', 67) + "\x0E",
         T("   ") + kPara + C(Rep('w', 67)) + kEnd},
        {"blank line before a word that does not", 1, "\r   \r" + Rep('w', 68) + "\x0E",
         T("   ") + C(Rep('w', 68)) + kEnd},
        {"first line 5 spaces, last line 2", 1, "\r     " + Rep('a', 50) + "\r  bbbbbb\r\r\x0E",
         C(Rep('a', 50) + " bbbbbb") + E({"Indents 288 0 720", "Break 1", "Indents 0 0 0", "Break 1"}) +
             kEnd},
        {"a 6-letter word after column 65 wraps", 1, "\r" + Rep('a', 55) + "\rbbbbbb\x0E",
         C(Rep('a', 55) + " bbbbbb") + kEnd},
        {"a 5-letter word after column 65 does not", 1, "\r" + Rep('a', 55) + "\rbbbbb\x0E",
         C(Rep('a', 55)) + kPara + C("bbbbb") + kEnd},
        {"leading spaces of the next line are not measured", 1, "\r" + Rep('a', 55) + "\r    bbbbbb\x0E",
         C(Rep('a', 55) + " bbbbbb") + kEnd},
        {"a wrapped line ending with a space is joined without one", 1,
         "\r" + Rep('a', 49) + " \r" + Rep('b', 11) + "\x0E", C(Rep('a', 49) + " " + Rep('b', 11)) + kEnd},
        {"spaces inside a line are sent", 1, "\r  a b\r\r\x0E",
         C("a b") + E({"Indents 288 0 288", "Break 1", "Indents 0 0 0", "Break 1"}) + kEnd},
        {"only the first line counts for the first-line indent", 1,
         "\r" + Rep('a', 55) + "\r   bbbbbb\r\x0E",
         C(Rep('a', 55) + " bbbbbb") + E({"Indents 432 0 0", "Break 1", "Indents 0 0 0"}) + kEnd},
        {"the next word is measured with its attribute bytes dropped", 1,
         "\r" + Rep('a', 59) + "\r\xC2\x41\x0E", C(Rep('a', 59)) + kPara + E({"Attr 4 on"}) + C("B") + kEnd},
        {"type 3: a byte 0x80 to 0xBF in the next word takes the byte after it along", 3,
         "\r" + Rep('a', 55) + "\r\x90" "bbbbb\x0E", C(Rep('a', 55)) + kPara + C("\x90" "bbbbb") + kEnd},
        {"an attribute byte like a line end does not end the next word", 1,
         "\r" + Rep('a', 59) + "\r\xC2\x0D" "b\x0E",
         C(Rep('a', 59) + " ") + E({"Attr 4 on", "Attr 3 on", "Attr 11 on"}) + C("B") +
             E({"Attr 4 off", "Attr 3 off", "Attr 11 off"}) + C("b") + kEnd},
        {"the lookahead ends at the end of the file", 1, "\r" + Rep('a', 60) + "\r" + Rep('b', 12),
         C(Rep('a', 60) + " " + Rep('b', 12)) + kEnd},
        {"0x0C counts in the next word", 1, "\r" + Rep('a', 59) + "\r\x0C" "b\x0E",
         C(Rep('a', 59) + " b") + kEnd},
        {"a star counts in the next word", 1, "\r" + Rep('a', 59) + "\r*b\x0E",
         C(Rep('a', 59) + " *b") + kEnd},
        {"two line ends in a row are never measured", 1, "\rA\r\rB\x0E",
         C("A") + kPara + kPara + C("B") + kEnd, 11, 1},
        {"a tiny right margin wraps every line", 1, "\rA\rB\x0E", C("A B") + kEnd, 11, 1},
        {"a line whose column equals its leading spaces is not measured", 1, "\rA\rB\x0E",
         C("A") + kPara + C("B") + kEnd, 0, 0},
    };
    RunBodyCases(cases);
}

TEST(WriteText, AttributesCommandsAndCharacterSets) {
    // Bodies holding a zero byte need the s suffix, or the string would end at that byte. Literals
    // are split after a hex escape when the next character is itself a hex digit, as in "\x02"
    // "B". In the column case the command takes 9 + 40 + 1 = 50 columns and the four letters bring
    // the column to 64; seven letters do not fit in the 6 left, so the line wraps.
    const std::vector<BodyCase> cases = {
        {"type 1: bit 7 and an attribute byte", 1, "\r\xC1\x02" "B\x0E",
         E({"Attr 2 on"}) + C("A") + E({"Attr 2 off"}) + C("B") + kEnd},
        {"type 2 reads the same", 2, "\r\xC1\x02" "B\x0E",
         E({"Attr 2 on"}) + C("A") + E({"Attr 2 off"}) + C("B") + kEnd},
        {"attributes stay on across a line end", 1, "\r\xC1\x02\r\xC2\x02\x0E",
         E({"Attr 2 on"}) + C("A") + kPara + C("B") + kEnd},
        {"a plain space turns attributes off", 1, "\r\xC1\x03 B\x0E",
         E({"Attr 4 on", "Attr 2 on"}) + C("A") + E({"Attr 4 off", "Attr 2 off"}) + C(" B") + kEnd},
        {"an attributed leading space is counted, not sent", 1, "\r\xA0\x01" "A\r\r\x0E",
         E({"Attr 4 on", "Attr 4 off"}) + C("A") +
             E({"Indents 144 0 144", "Break 1", "Indents 0 0 0", "Break 1"}) + kEnd},
        {"type 1: high attribute bits add nothing", 1, "\r\xC1\xE0\x0E", C("A") + kEnd},
        {"type 1: 0x8D is a character", 1, "\r\x8D\x00\x0E"s, C("\r") + kEnd},
        {"type 1: 0x8E is a character", 1, "\r\x8E\x10\x0E", E({"Attr 10 on"}) + C("\x0E") + kEnd},
        {"type 1: 0xFF is a character", 1, "\r\xFF\x00\x0E"s, C("\x7F") + kEnd},
        {"type 1: plain bytes below 0x20 are characters", 1, "\r\x01\x0F\x1F\x0E", C("\x01\x0F\x1F") + kEnd},
        {"type 3: 0xC5 0x12", 3, "\r\xC5\x12\x0E", E({"Attr 2 on"}) + C("E") + kEnd},
        {"type 3: 0xC5 0x22", 3, "\r\xC5\x22\x0E", E({"Attr 2 on"}) + C("\x85") + kEnd},
        {"type 3: 0xC5 0x02", 3, "\r\xC5\x02\x0E", E({"Attr 2 on"}) + C("\x05") + kEnd},
        {"type 3: 0xC5 0x32", 3, "\r\xC5\x32\x0E", E({"Attr 2 on"}) + C("\x05") + kEnd},
        {"type 3: 0xE0 0x00 stays", 3, "\r\xE0\x00\x0E"s, C("\xE0") + kEnd},
        {"type 3: attribute bits above 0x0F add nothing", 3, "\r\xC5\xD0\x0E", C("E") + kEnd},
        {"type 3: 0xCD with selector 0 is a character", 3, "\r\xCD\x00\x0E"s, C("\r") + kEnd},
        {"type 3: the map after the attribute form", 3, "\r\xD0\x00\x0E"s, C("\xE5") + kEnd},
        {"type 3: the map", 3, "\r\xB2\x1F\x10\x0F\x11\x12\x15\x16\x19\x1A\x1E\xB0\xB1\xB8\xB9\xBB\xBC\xBF\x80\x0E",
         C("\xBF\xFE\xE5\xE4\xE6\xEB\xEE\xF0\xF3\xF6\xFA\xB3\xB4\xC5\xD9\xDB\xE0\xE3\x80") + kEnd},
        {"type 3: 0x80 to 0xBF take no attribute byte", 3, "\r\x90\x41\x0E", C("\x90" "A") + kEnd},
        {"type 3: selector 0x10 on 0xE0", 3, "\r\xE0\x10\x0E", C("`") + kEnd},
        {"a word of attributed characters", 1, "\r\xC1\x02\xC2\x02\xA0\x02\xC3\x02" "d\x0E",
         E({"Attr 2 on"}) + C("AB C") + E({"Attr 2 off"}) + C("d") + kEnd},
        {"attributes change inside a word", 1, "\r\xC1\x02\xC2\x03\xC3\x01\x0E",
         E({"Attr 2 on"}) + C("A") + E({"Attr 4 on"}) + C("B") + E({"Attr 2 off"}) + C("C") + kEnd},
        {"an attributed star inside a word", 1, "\r\xC1\x02\xAA\x02N*\x0E",
         E({"Attr 2 on"}) + C("A") + E({"Special 4"}) + T("*N*") + kEnd},
        {"an attributed line end inside a word", 1, "\r\xC1\x02\x8D\x02\x0E",
         E({"Attr 2 on"}) + C("A\r") + kEnd},
        {"type 3: a word of attributed characters", 3, "\r\xC1\x12\xC2\x12\xD0\x02\xC3\x13\x0E",
         E({"Attr 2 on"}) + C("AB\xE5") + E({"Attr 4 on"}) + C("C") + kEnd},
        {"star N star", 1, "\r*N*\x0E", E({"Special 4"}) + T("*N*") + kEnd},
        {"star X", 1, "\r*X\x0E", C("*X") + kEnd},
        {"an attributed star opens a command", 1, "\r\xAA\x00N*\x0E"s, E({"Special 4"}) + T("*N*") + kEnd},
        {"a command is counted in the column", 1,
         "\r*PRINTER " + Rep('x', 40) + "*" + Rep('a', 4) + "\rbbbbbbb\x0E",
         T("*PRINTER " + Rep('x', 40) + "*") + C(Rep('a', 4) + " bbbbbbb") + kEnd},
        {"a command's echo runs over line ends", 1, "\r*P a\rb*c\x0E", T("*P a\rb*") + C("c") + kEnd},
    };
    RunBodyCases(cases);
}

// Runs of ordinary characters are taken several at a time; a byte that
// needs more than sending must stop a run wherever it stands in it.
TEST(WriteText, EveryKindOfByteInsideARun) {
    struct Special {
        const char* what;
        std::string bytes;
        Events events;
        // An attribute goes off only when the next plain character is sent. With the special bytes
        // last in the text nothing follows, and the off event must not be expected.
        Events beforeNext = {};  // sent only when a character follows
    };
    const Special specials[] = {
        {"star, no command", "*", C("*")},
        {"command", "*N*", E({"Special 4"}) + T("*N*")},
        {"attributed character", "\xC1\x02", E({"Attr 2 on"}) + C("A"), E({"Attr 2 off"})},
        {"byte below a space", "\x1F", C("\x1F")},
        {"ignored byte", "\x0C", {}},
        {"0x7F", "\x7F", C("\x7F")},
        {"space", " ", C(" ")},
    };
    const std::string text = "abcdefghijklmnopqrstu";
    std::vector<BodyCase> cases;
    std::vector<std::string> names;
    // The cases keep pointers into these strings, and a reallocation would move short strings and
    // leave the pointers dangling. Seven specials at 22 places make 154, one more than is used,
    // since the leading space is left out.
    names.reserve(std::size(specials) * (text.size() + 1));
    for (const Special& sp : specials) {
        // Both ends are included: 0 puts the special bytes before the first letter, 21 behind the
        // last.
        for (std::size_t k = 0; k <= text.size(); ++k) {
            if (sp.bytes == " " && k == 0) continue;  // a leading space: counted, not sent
            names.push_back(std::string(sp.what) + " after " + std::to_string(k));
            const std::string before = text.substr(0, k);
            const std::string after = text.substr(k);
            cases.push_back({names.back().c_str(), 1, "\r" + before + sp.bytes + after + "\x0E",
                             C(before) + sp.events + (after.empty() ? Events{} : sp.beforeNext) +
                                 C(after) + kEnd});
        }
    }
    RunBodyCases(cases);
}

// What was begun when the file ends is settled without the missing bytes: an attribute prefix
// without its second byte is dropped, an unfinished command word is sent as plain text, an open
// echo stops where it is, and leading spaces with no line end after them are not sent.
TEST(WriteText, DocumentsCutShort) {
    const std::vector<BodyCase> cases = {
        {"no text at all", 1, "", kEnd},
        {"a line end only", 1, "\r", kEnd},
        {"no end-of-text byte", 1, "\rAB", C("AB") + kEnd},
        {"after a line end", 1, "\rAB\r", C("AB") + kPara + kEnd},
        {"in an attribute prefix", 1, "\rA\xC1", C("A") + kEnd},
        {"in a type 3 attribute prefix", 3, "\rA\xC1", C("A") + kEnd},
        {"inside a command's echo", 1, "\r*P abc", T("*P abc") + kEnd},
        {"inside a command word", 1, "\r*NE", C("*NE") + kEnd},
        {"after a star", 1, "\rA*", C("A*") + kEnd},
        {"in leading spaces", 1, "\r   ", kEnd},
    };
    RunBodyCases(cases);
    // The end of the file is left unread: the position stays at the end of
    // the file, and a read after the end meets it again at once.  (Without
    // any text, the opening has already read past the end.)
    for (const BodyCase& c : cases) {
        if (c.body.empty()) continue;
        // The second shift puts the end of the body exactly on the window edge, where finding the
        // end of the file takes another attempt to fill the window.
        for (std::size_t shift : {std::size_t{0}, pfs::kWindowSize - kTextStart - c.body.size()}) {
            SCOPED_TRACE(testing::Message() << c.what << ", text at " << kTextStart + shift);
            const Bytes doc = WriteFile(c, shift);
            pfstest::Stream s(doc);
            ASSERT_EQ(s.Open(VW_TYPE_PFS_WRITE_A), 0);
            // The events of this read were compared above; here only the position it leaves behind
            // matters.
            s.Read();
            EXPECT_EQ(pfs::TellBufferedFile(s.file), doc.size());
            EXPECT_EQ(BodyEvents(s.Read()), kEnd);
            EXPECT_EQ(pfs::TellBufferedFile(s.file), doc.size());
        }
    }
}

TEST(WriteText, SoftLineEndMeasure) {
    struct Case {
        // Their difference is the room left on the line, and it is negative once the column has
        // passed the margin.
        const char* what;
        std::int16_t column, rightMargin;
        std::string next;
        // True when the line end stays a paragraph end, which is the opposite of what the measure
        // returns.
        bool hard;
    };
    // A word that exactly fills the room still fits: 70 - 65 = 5 takes five letters. With no word
    // before the next line end the answer is hard even at a room of -10, although a length of 0 is
    // greater than that.
    const Case cases[] = {
        {"fits", 65, 70, "bbbbb x", true},
        {"does not fit", 65, 70, "bbbbbb x", false},
        {"leading spaces skipped", 65, 70, "     bbbbbb", false},
        {"nothing but spaces", 65, 70, "        \r", true},
        {"line end", 65, 70, "\rbbbbbbbbbb", true},
        {"end of text", 65, 70, "\x0E" "bbbbbbbb", true},
        {"end of file", 65, 70, "", true},
        {"attribute bytes dropped", 69, 70, "\xC2\x41", true},
        {"two attributed characters", 69, 70, "\xC2\x41\xC2\x41", false},
        {"attribute byte that looks like a line end", 69, 70, "\xC2\x0D" "b", false},
        {"past the margin already, any word", 80, 70, "b", false},
        {"past the margin already, no word", 80, 70, "\r", true},
        {"negative margin", 0, -1, "b", false},
        {"a long word", 10, 70, Rep('b', 5000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starts lie at the front of the file, two bytes before offset 2048 and right on it,
        // so from the second start any longer word runs across that offset.
        for (std::size_t pad : {std::size_t{0}, std::size_t{2046}, std::size_t{2048}}) {
            Direct d(Cat(Filler(pad), Chars(c.next)));
            d.proc->save.rightMargin = c.rightMargin;
            pfs::SeekBufferedFile(d.file, static_cast<std::uint32_t>(pad));
            const std::int32_t room = std::int32_t{c.rightMargin} - c.column;
            // Starts with nothing measured and is shared by both calls below, so the second can
            // answer from what the first one kept.
            pfs::NextWordState measure{};
            EXPECT_EQ(!pfs::NextWordLongerThan<pfs::WriteWordToken>(measure, d.file, room), c.hard);
            // The measure only looks ahead. The reader still has to read these same bytes as text,
            // so the position must come back unchanged.
            EXPECT_EQ(pfs::TellBufferedFile(d.file), pad);
            EXPECT_TRUE(d.Take().empty());
            // Asked again from the same place, the kept measure answers the same.
            EXPECT_EQ(!pfs::NextWordLongerThan<pfs::WriteWordToken>(measure, d.file, room), c.hard);
            EXPECT_EQ(pfs::TellBufferedFile(d.file), pad);
        }
    }
}

}  // namespace
}  // namespace text1test
