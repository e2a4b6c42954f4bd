// The First Choice 2.0 body reader and its line-end lookahead, run straight
// over bodies.
#include <gtest/gtest.h>

#include "body.h"
#include "text/fc2text.h"
#include "text/wordtokens.h"

namespace text2 {
namespace {

using pfstest::B;

// The right margin defaults to 10 so that a few letters are enough to reach it and decide between
// a wrapped line and a paragraph end.
struct Case {
    const char* name;
    Bytes body;
    Events expected;  // after the opening sequence
    std::int16_t left = 0;
    std::int16_t right = 10;
};

Bytes X(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }

// endsAtFileEnd: the bodies end without the end-of-text byte, and the
// reader leaves the position at the end of the file, not past it.
void RunCases(const std::vector<Case>& cases, bool endsAtFileEnd = false) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This reader sends the attributes before the margins, hence the false.
        ExpectRead({&pfs::ReadFirstChoice2Text, false, endsAtFileEnd}, c.body, c.expected, c.left,
                   c.right);
    }
}

// A line ended by 0x0C reports single spacing and one ended by 0x0D double spacing, before the
// break or the joining space.
const Events kSingle{"Spacing 1 240 0 0"};
const Events kDouble{"Spacing 1 480 0 0"};
const Events kJoin{"Char ' '"};
const Events kBreak{"Break 1"};
const Events kEnd{"Break 2"};

// A line end is soft, a mere wrap, when the next word would not have fitted: the column plus the
// word's length exceeds the right margin. After "abc def" the column is 7, so "ghij" gives 11 > 10
// and is joined with a space, while "ghi" gives exactly 10 and a paragraph break. An empty line
// counts from the left margin, but with left margin 0 it is hard whatever follows, as the
// eleven-letter word shows.
TEST(FirstChoice2Text, LineEnds) {
    RunCases({
        {"a double-spaced line before the end of text is hard", B("AB") + X({0x0D, 0x0E}),
         Chars("AB") + kDouble + kBreak + kEnd, 0, 70},
        {"end of text right after text", B("AB") + X({0x0E}), Chars("AB") + kEnd},
        {"a first word that would not have fitted: soft",
         B("abc def") + X({0x0C}) + B("ghij") + X({0x0E}),
         Chars("abc def") + kSingle + kJoin + Chars("ghij") + kEnd},
        {"a first word that would have fitted: hard",
         B("abc def") + X({0x0C}) + B("ghi") + X({0x0E}),
         Chars("abc def") + kSingle + kBreak + Chars("ghi") + kEnd},
        {"a wrapped line ending with a space is joined without another",
         B("abc def ") + X({0x0C}) + B("ghij") + X({0x0E}),
         Chars("abc def ") + kSingle + Chars("ghij") + kEnd},
        {"the next line's leading spaces are not measured",
         B("abc def") + X({0x0C}) + B("   ghi") + X({0x0E}),
         Chars("abc def") + kSingle + kBreak + Chars("ghi") + kEnd},
        {"the word ends at a space", B("abc def") + X({0x0C}) + B("gh ijkl") + X({0x0E}),
         Chars("abc def") + kSingle + kBreak + Chars("gh ijkl") + kEnd},
        {"the word ends at a line end", B("abc def") + X({0x0C}) + B("gh") + X({0x0D, 0x0E}),
         Chars("abc def") + kSingle + kBreak + Chars("gh") + kDouble + kBreak + kEnd},
        {"a star counts in the word", B("abc def") + X({0x0C}) + B("*abc") + X({0x0E}),
         Chars("abc def") + kSingle + kJoin + Chars("*abc") + kEnd},
        {"two line ends in a row with left margin 0: no lookahead", X({0x0C, 0x0C}) + B("abcdefghijk") + X({0x0E}),
         kSingle + kBreak + kSingle + kBreak + Chars("abcdefghijk") + kEnd},
        {"left margin 5: an empty line before a long word is soft",
         X({0x0C}) + B("abcdef") + X({0x0E}), kSingle + kJoin + Chars("abcdef") + kEnd, 5, 10},
        {"left margin 5: an empty line before a word that fits is hard",
         X({0x0C}) + B("abcde") + X({0x0E}), kSingle + kBreak + Chars("abcde") + kEnd, 5, 10},
        {"a line of spaces joined soft adds no space of its own",
         B("  ") + X({0x0C}) + B("abcdefghij") + X({0x0E}),
         kSingle + Chars("abcdefghij") + kEnd, 1, 10},
    });
}

// Leading spaces are not sent as characters but counted, 144 for each, and reported just before
// the break. The first number comes from the last line and the third from the first line, so 2 and
// 5 spaces give "Indents 288 0 720". They also count in the column: 5 + 3 + 4 = 12 passes the
// margin of 10, where 3 + 4 would not and the line end would be hard. Nonzero indents are reset
// right after the break.
TEST(FirstChoice2Text, Indents) {
    RunCases({
        {"first line 5 spaces, last line 2",
         B("     abc") + X({0x0C}) + B("  defg") + X({0x0C, 0x0E}),
         Chars("abc") + kSingle + kJoin + Chars("defg") + kSingle +
             Events{"Indents 288 0 720", "Break 1", "Indents 0 0 0", "Break 2"}},
        {"a one-line paragraph with 3 spaces", B("   ab") + X({0x0C, 0x0E}),
         Chars("ab") + kSingle + Events{"Indents 432 0 432", "Break 1", "Indents 0 0 0", "Break 2"}},
        {"0xA0 0x00 at the start of a line is a leading space", X({0xA0, 0x00}) + B("a") + X({0x0C, 0x0E}),
         Chars("a") + kSingle + Events{"Indents 144 0 144", "Break 1", "Indents 0 0 0", "Break 2"}},
        {"indents are counted again after a paragraph end",
         B("  a") + X({0x0C}) + B("b") + X({0x0C, 0x0E}),
         Chars("a") + kSingle + Events{"Indents 288 0 288", "Break 1", "Indents 0 0 0"} +
             Chars("b") + kSingle + kBreak + kEnd},
    });
}

// A byte with bit 7 set is a character followed by an attribute byte. In that byte 0x01, 0x02 and
// 0x04 are attributes, 0x08 keeps bit 7 in the character, and 0x40 announces one second byte. So
// 0xC1 0x03 is 'A' with two attributes, and 0xC1 0x19 is the character 0xC1 with one. A character
// without a prefix has no attributes and turns off those still on. A prefixed 0x0D, 0x0C or 0x0E
// loses its control meaning.
TEST(FirstChoice2Text, AttributePrefixes) {
    RunCases({
        {"0xC1 0x08 keeps bit 7 and has no attribute", X({0xC1, 0x08, 0x0E}),
         Events{"Char 0xC1", "Break 2"}},
        {"0xC1 0x03: bits 1 and 2; a plain letter turns both off", X({0xC1, 0x03, 0x42, 0x0E}),
         Events{"Attr 4 on", "Attr 2 on", "Char 'A'", "Attr 4 off", "Attr 2 off", "Char 'B'",
                "Break 2"}},
        {"0xC1 0x40 0x02: the second byte gives bit 16", X({0xC1, 0x40, 0x02, 0x0E}),
         Events{"Attr 10 on", "Char 'A'", "Break 2"}},
        {"0xC1 0x40 0x04: the second byte gives bit 8", X({0xC1, 0x40, 0x04, 0x0E}),
         Events{"Attr 11 on", "Char 'A'", "Break 2"}},
        {"exactly one second byte, even when it has 0x40", X({0xC1, 0x40, 0x42, 0x43, 0x0E}),
         Events{"Attr 10 on", "Char 'A'", "Attr 10 off", "Char 'C'", "Break 2"}},
        {"0x08 and 0x10 of the attribute byte are no attribute bits",
         X({0xC1, 0x19, 0x0E}), Events{"Attr 4 on", "Char 0xC1", "Break 2"}},
        {"0xFF 0x08 is a space", X({0x41, 0xFF, 0x08, 0x42, 0x0E}),
         Events{"Char 'A'", "Char ' '", "Char 'B'", "Break 2"}},
        {"0xFF 0x00 is the character 0x7F", X({0xFF, 0x00, 0x0E}),
         Events{"Char 0x7F", "Break 2"}},
        {"0x8D, 0x8C and 0x8E without 0x08 are ordinary characters",
         X({0x8D, 0x00, 0x8C, 0x00, 0x8E, 0x00, 0x0E}),
         Events{"Char 0x0D", "Char 0x0C", "Char 0x0E", "Break 2"}},
        {"control bytes below 0x0C are characters", X({0x00, 0x0B, 0x0F, 0x0E}),
         Events{"Char 0x00", "Char 0x0B", "Char 0x0F", "Break 2"}},
    });
}

// The reader takes at most one second byte, but the lookahead goes on passing bytes until one
// lacks 0x40. In 0xC1 0x40 0x40 0x02 it swallows the 0x02 as well and measures A, b and c, 7 + 3 =
// 10, which is hard, though the reader then sends four characters. With 0x00 in place of the
// second 0x40 it stops there, counts 0x02 as a letter and measures 4, which is soft. Making the
// two agree would change where paragraphs end.
TEST(FirstChoice2Text, LookaheadPassesAttributeBytesOtherwise) {
    RunCases({
        {"0xC1 0x40 0x40 0x02: the lookahead skips both and measures 3: hard",
         B("abc def") + X({0x0C, 0xC1, 0x40, 0x40, 0x02, 0x62, 0x63, 0x0E}),
         Chars("abc def") + kSingle + kBreak +
             Events{"Char 'A'", "Char 0x02", "Char 'b'", "Char 'c'", "Break 2"}},
        {"0xC1 0x40 0x00 0x02: the lookahead measures 4: soft",
         B("abc def") + X({0x0C, 0xC1, 0x40, 0x00, 0x02, 0x62, 0x63, 0x0E}),
         Chars("abc def") + kSingle + kJoin +
             Events{"Char 'A'", "Char 0x02", "Char 'b'", "Char 'c'", "Break 2"}},
        {"0xA0 0x00 in the lookahead is a leading space",
         B("abc def") + X({0x0C, 0xA0, 0x00}) + B("ghij") + X({0x0E}),
         Chars("abc def") + kSingle + kJoin + Chars("ghij") + kEnd},
        {"0x8D 0x00 in the lookahead is a letter of the word, no line end: soft",
         B("abc def") + X({0x0C, 0x8D, 0x00}) + B("ghi") + X({0x0E}),
         Chars("abc def") + kSingle + kJoin + Events{"Char 0x0D"} + Chars("ghi") + kEnd},
        {"0xA0 0x00 in the lookahead ends the word",
         B("abc def") + X({0x0C}) + B("ghi") + X({0xA0, 0x00}) + B("j") + X({0x0E}),
         Chars("abc def") + kSingle + kBreak + Chars("ghi j") + kEnd},
    });
}

// The echoed bytes of a command take up columns like text. "*N*abcd" ends at 3 + 4 = 7, so "efg"
// still fits into 10 and "efgh" does not.
TEST(FirstChoice2Text, EmbeddedCommands) {
    RunCases({
        {"a page break advances the column by 3",
         B("*N*abcd") + X({0x0C}) + B("efg") + X({0x0E}),
         Events{"Special 4", "Typed '*'", "Typed 'N'", "Typed '*'"} + Chars("abcd") + kSingle +
             kBreak + Chars("efg") + kEnd},
        {"the same before a longer word is soft", B("*N*abcd") + X({0x0C}) + B("efgh") + X({0x0E}),
         Events{"Special 4", "Typed '*'", "Typed 'N'", "Typed '*'"} + Chars("abcd") + kSingle +
             kJoin + Chars("efgh") + kEnd},
        {"a star that opens no command", B("*X") + X({0x0E}), Chars("*X") + kEnd},
    });
}

// The end of the file closes the document with the same event as the byte 0x0E. A character whose
// attribute or second byte is missing is dropped, not sent half decoded. The data byte 0xFF must
// stay distinct from the end-of-file value: three of them make one space with all five attributes
// on.
TEST(FirstChoice2Text, EndOfFileEndsTheText) {
    RunCases({
        {"an empty body", X({}), kEnd},
        {"after text", B("ab"), Chars("ab") + kEnd},
        {"after a line end", B("ab") + X({0x0C}), Chars("ab") + kSingle + kBreak + kEnd},
        {"in place of an attribute byte", B("ab") + X({0xC1}), Chars("ab") + kEnd},
        {"in place of a second byte", B("ab") + X({0xC1, 0x40}), Chars("ab") + kEnd},
        {"the lookahead meets it in place of an attribute byte",
         B("abc def") + X({0x0C, 0xC1}), Chars("abc def") + kSingle + kBreak + kEnd},
        {"the lookahead meets it among bytes with 0x40",
         B("abc def") + X({0x0C, 0xC1, 0x40, 0x40}),
         Chars("abc def") + kSingle + kBreak + Chars("A") + kEnd},
        {"the lookahead meets it after a long word",
         B("abc def") + X({0x0C}) + B("ghij"), Chars("abc def") + kSingle + kJoin + Chars("ghij") + kEnd},
        {"bytes 0xFF are no end of file", X({0xFF, 0xFF, 0xFF}),
         Events{"Attr 4 on", "Attr 3 on", "Attr 2 on", "Attr 10 on", "Attr 11 on", "Char ' '",
                "Break 2"}},
    }, true);
}

// The lookahead may read far ahead but has to leave the stream as it found it, since the reader
// goes on with the same bytes. It is called here directly with the room left on the line, right
// margin minus column.
TEST(FirstChoice2Text, LookaheadLeavesThePositionAndMeasures) {
    struct Lookahead {
        const char* name;
        Bytes next;
        std::int16_t column;
        std::int16_t right;
        bool hard;
    };
    // With 5 columns left, six letters are longer and five are not. Room can be negative: one
    // letter at column 80 against margin 70 is longer than -10. An empty word is never longer,
    // even then, so a line with only spaces before its end stays hard.
    const Lookahead cases[] = {
        {"65 + 6 > 70", B("abcdef "), 65, 70, false},
        {"65 + 5 = 70", B("abcde "), 65, 70, true},
        {"nothing follows", B(""), 65, 70, true},
        {"a column past the margin and a one-letter word", B("a"), 80, 70, false},
        {"only spaces before the line end", X({0x20, 0x20, 0x0D}), 80, 70, true},
        {"a long word", Bytes(5000, 'w'), 0, 70, false},
        {"leading spaces across the window", Bytes(3000, ' ') + B("abcdef"), 65, 70, false},
        {"leading spaces across the window, a short word", Bytes(3000, ' ') + B("abcde"), 65,
         70, true},
        {"negative margin", B("a"), 0, -1, false},
    };
    for (const Lookahead& c : cases) {
        SCOPED_TRACE(c.name);
        Body b(B("x") + c.next);
        // Reading one byte first puts the start at 1, so a lookahead that wrongly went back to the
        // beginning of the file would be noticed.
        pfs::GetByte(b.file);
        pfs::NextWordState measure{};
        // The margin is widened before the subtraction to match the 32-bit room the function is
        // given.
        const bool longer = pfs::NextWordLongerThan<pfs::FirstChoiceWordToken>(
            measure, b.file, std::int32_t{c.right} - c.column);
        EXPECT_EQ(!longer, c.hard);
        EXPECT_EQ(pfs::TellBufferedFile(b.file), 1u);
        // The position alone could be right while the buffer holds other bytes, so the next byte
        // is read as well; after 5000 letters or 3000 spaces this matters most.
        EXPECT_EQ(pfs::GetByte(b.file), c.next.empty() ? pfs::kEndOfFile : c.next[0]);
        // Measuring must not send anything to the host.
        EXPECT_TRUE(b.rec.events.empty());
    }
}

// Each call that the host stops at a break ends there, and the next call begins with a full
// opening sequence and goes on with the following paragraph.
TEST(FirstChoice2Text, StopAndResume) {
    const Bytes body = B("  ab") + X({0x0D}) + B("cd") + X({0x0C, 0x0E});
    Body b(body, 0, 70);
    b.StopAtBreaks(true);
    // No "Indents 0 0 0" follows the stopped break, unlike in an uninterrupted read; the opening
    // of the next call supplies it.
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice2Text),
              (Opening(false, 0, 70) + Chars("ab") + kDouble +
                  Events{"Indents 288 0 288", "Break 1 -> stop"}));
    // Taken between the two paragraphs, so that returning to it must give the second one again.
    const std::vector<std::uint8_t> snapshot = b.Snapshot();
    const Events rest = Opening(false, 0, 70) + Chars("cd") + kSingle + Events{"Break 1 -> stop"};
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice2Text), rest);
    // With both paragraphs read, only the end of the document is left.
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice2Text), Opening(false, 0, 70) + kEnd);
    b.Restore(snapshot);
    // The stream now stands behind the end of the text, so equal events show that both the
    // position and the reading state came back from the snapshot.
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice2Text), rest);
}

}  // namespace
}  // namespace text2
