// The First Choice 3.0 body reader and its ruler lines, run straight over
// bodies.
#include <gtest/gtest.h>

#include <string>

#include "body.h"
#include "text/fc3text.h"

namespace text2 {
namespace {

using pfstest::B;

Bytes X(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }

// Records: a text line that ends its paragraph, one that does not, a ruler
// line with its markers, a page-break line.
Bytes Hard(std::string_view text) { return X({0x40, 0x01}) + B(text) + X({0x0D}); }
// The lead byte 0x00 lacks bit 0x40, so the reader takes no continuation byte and the text starts
// right after it: Soft("A") is 00 41 0D. Hard needs both the 0x40 and the single byte 0x01 to end
// its paragraph.
Bytes Soft(std::string_view text) { return X({0x00}) + B(text) + X({0x0D}); }
// The bytes 1, 2, 3 fill the place that the reader skips after a ruler's lead byte, so the first
// marker stands at column 0.
Bytes Ruler(const Bytes& markers) { return X({0x0C, 0x01, 0x02, 0x03}) + markers + X({0x0D}); }
Bytes Ruler(std::string_view markers) { return Ruler(B(markers)); }

// Sent at a soft line end, but not when the line's text already ended with a space.
const Events kJoin{"Char ' '"};
const Events kBreak{"Break 1"};
// The end of the text gives this event whether the byte 0x0E or the end of the file brought it
// about.
const Events kEnd{"Break 2"};

// A column is 144 units wide, so column 3 gives "Tab 1 0 432".
std::string Tab(int column) { return "Tab 1 0 " + std::to_string(column * 144); }

// An empty list still gives the StartTabs and EndTabs pair, which is what a ruler line without a T
// sends.
Events Tabs(std::initializer_list<int> columns) {
    Events out{"StartTabs"};
    for (int c : columns) out.push_back(Tab(c));
    out.push_back("EndTabs");
    return out;
}

// Both edges are given in columns: Margins(0, 70) is "Margins 0 10080".
std::string Margins(int left, int right) {
    return "Margins " + std::to_string(left * 144) + " " + std::to_string(right * 144);
}

struct Case {
    const char* name;
    Bytes body;
    Events expected;  // after the opening sequence
};

// endsAtFileEnd: the bodies end without the end-of-text byte, and the
// reader leaves the position at the end of the file, not past it.
void RunCases(const std::vector<Case>& cases, bool endsAtFileEnd = false) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRead({&pfs::ReadFirstChoice3Text, false, endsAtFileEnd}, c.body, c.expected);
    }
}

// Bit 0x40 in the lead byte, and again in a continuation byte, means that one more byte follows. A
// line is hard only if its first continuation byte is also the last and has bit 0x01: 40 3F is
// hard, but 40 41 01 is soft although it ends in 01. The end byte 0x0E contains the ruler's bits
// 0x0C, so it has to be told apart before them, while bit 0x10 makes even 0x1C and 0x5C text
// lines.
TEST(FirstChoice3Text, LineRecords) {
    RunCases({
        {"one continuation byte 0x01: hard", Hard("A") + X({0x0E}), Chars("A") + kBreak + kEnd},
        {"one continuation byte 0x00: soft", X({0x40, 0x00}) + B("A") + X({0x0D, 0x0E}),
         Chars("A") + kJoin + kEnd},
        {"no continuation byte: soft", Soft("A") + X({0x0E}), Chars("A") + kJoin + kEnd},
        {"two continuation bytes 0x41 0x01: soft", X({0x40, 0x41, 0x01}) + B("A") + X({0x0D, 0x0E}),
         Chars("A") + kJoin + kEnd},
        {"a long run of continuation bytes: soft",
         X({0x40}) + Bytes(300, 0x41) + X({0x01}) + B("A") + X({0x0D, 0x0E}),
         Chars("A") + kJoin + kEnd},
        {"only bit 0x01 of the continuation byte counts", X({0x40, 0x3F}) + B("A") + X({0x0D, 0x0E}),
         Chars("A") + kBreak + kEnd},
        {"a lead byte with 0x10 is a text line whatever else it has",
         X({0x5C, 0x01}) + B("A") + X({0x0D, 0x1C}) + B("B") + X({0x0D, 0x0E}),
         Chars("A") + kBreak + Chars("B") + kJoin + kEnd},
        {"a lead byte 0x04 alone is a text line", X({0x04}) + B("A") + X({0x0D, 0x0E}),
         Chars("A") + kJoin + kEnd},
        {"a soft line ending with a space is joined without another",
         Soft("A ") + Hard("B") + X({0x0E}), Chars("A B") + kBreak + kEnd},
        {"a soft empty line gives one space", Soft("") + X({0x0E}), kJoin + kEnd},
        {"a soft line of spaces gives one space and a first-line indent",
         Soft("  ") + Hard("B") + X({0x0E}),
         kJoin + Chars("B") + Events{"Indents 0 0 288", "Break 1", "Indents 0 0 0", "Break 2"}},
        {"a hard empty line is a paragraph break", Hard("") + X({0x0E}), kBreak + kEnd},
        {"0x0C within a text line is a character", Hard("A\x0C" "B") + X({0x0E}),
         Events{"Char 'A'", "Char 0x0C", "Char 'B'"} + kBreak + kEnd},
        {"a lead byte 0x0E ends the text", X({0x0E}) + Hard("A"), kEnd},
        {"0x0E within a text line ends the text", X({0x40, 0x01}) + B("A") + X({0x0E}),
         Chars("A") + kEnd},
    });
}

// Leading spaces are counted, not sent. The first line's count gives the third figure of Indents
// and the last line's count the first figure, sent just before the break: 4 spaces, then 2, give
// 576 and 288. A byte with its high bit set is a character followed by an attribute byte, and bit
// 0x40 in that one announces a second: C1 40 02 is 'A' with attribute 10 on. A following plain
// byte switches the attribute off again.
TEST(FirstChoice3Text, IndentsAndCharacters) {
    RunCases({
        {"first line 4 spaces, last line 2", Soft("    A") + Hard("  B") + X({0x0E}),
         Chars("A") + kJoin + Chars("B") +
             Events{"Indents 288 0 576", "Break 1", "Indents 0 0 0", "Break 2"}},
        {"indents start again after a paragraph end", Hard(" A") + Hard("B") + X({0x0E}),
         Chars("A") + Events{"Indents 144 0 144", "Break 1", "Indents 0 0 0"} + Chars("B") +
             kBreak + kEnd},
        {"attribute prefixes", X({0x40, 0x01, 0xC1, 0x03, 0xC1, 0x40, 0x02, 0x42, 0x0D, 0x0E}),
         Events{"Attr 4 on", "Attr 2 on", "Char 'A'", "Attr 4 off", "Attr 2 off", "Attr 10 on",
                "Char 'A'", "Attr 10 off", "Char 'B'", "Break 1", "Break 2"}},
        {"0xFF 0x08 is a space, 0xFF 0x00 the character 0x7F",
         X({0x40, 0x01, 0x41, 0xFF, 0x08, 0xFF, 0x00, 0x0D, 0x0E}),
         Events{"Char 'A'", "Char ' '", "Char 0x7F", "Break 1", "Break 2"}},
        {"0x8D without 0x08 is a character, no line end",
         X({0x40, 0x01, 0x8D, 0x00}) + B("A") + X({0x0D, 0x0E}),
         Events{"Char 0x0D", "Char 'A'", "Break 1", "Break 2"}},
        {"0xA0 0x00 is a leading space", X({0x40, 0x01, 0xA0, 0x00}) + B("A") + X({0x0D, 0x0E}),
         Chars("A") + Events{"Indents 144 0 144", "Break 1", "Indents 0 0 0", "Break 2"}},
        {"a page-break command", Hard("*N*") + X({0x0E}),
         Events{"Special 4", "Typed '*'", "Typed 'N'", "Typed '*'"} + kBreak + kEnd},
        {"a star that opens no command", Hard("*X") + X({0x0E}), Chars("*X") + kBreak + kEnd},
    });
}

// A page-break line has bit 0x08 without 0x04 or 0x10, sends "Special 4" and drops its text. It
// sends no paragraph break, so the first-line indent of "  A" survives it and comes out as 288. In
// 48 41 0D 00 the 0x0D is still a continuation byte; taken as a line end, it would turn 00 and
// "zz" into a text line.
TEST(FirstChoice3Text, PageBreakLines) {
    RunCases({
        {"the paragraph goes on across a page-break line",
         Soft("  A") + X({0x08}) + B("zz") + X({0x0D}) + Hard(" B") + X({0x0E}),
         Chars("A") + kJoin + Events{"Special 4", "Char 'B'", "Indents 144 0 288", "Break 1",
                                     "Indents 0 0 0", "Break 2"}},
        {"continuation bytes are read before the skipped text",
         X({0x48, 0x41, 0x0D, 0x00}) + B("zz") + X({0x0D}) + Hard("B") + X({0x0E}),
         Events{"Special 4", "Char 'B'", "Break 1", "Break 2"}},
        {"a page-break line with other bits", X({0x2B, 0x0D}) + Hard("B") + X({0x0E}),
         Events{"Special 4", "Char 'B'", "Break 1", "Break 2"}},
    });
}

// Wherever the file ends, what was complete is sent and "Break 2" follows. A character still
// waiting for its attribute bytes is dropped, while a ruler line cut short still sends its stops
// and margins. The triple FF FF FF is one character with both attribute bytes, and bit 0x08 makes
// it a space.
TEST(FirstChoice3Text, EndOfFileEndsTheText) {
    RunCases({
        {"an empty body", X({}), kEnd},
        {"as a lead byte", Hard("A"), Chars("A") + kBreak + kEnd},
        {"as the continuation byte", X({0x40}), kEnd},
        {"as a later continuation byte", X({0x40, 0x41, 0x7F}), kEnd},
        {"within a text line", X({0x40, 0x01}) + B("AB"), Chars("AB") + kEnd},
        {"in place of an attribute byte", X({0x40, 0x01, 0x41, 0xC1}), Chars("A") + kEnd},
        {"in place of a second byte", X({0x40, 0x01, 0x41, 0xC1, 0x40}), Chars("A") + kEnd},
        {"within a page-break line", X({0x08}) + B("zz"), Events{"Special 4"} + kEnd},
        {"within the bytes a ruler line skips", X({0x0C, 0x01}),
         Tabs({}) + Events{Margins(0, 70)} + kEnd},
        {"within a ruler line's markers", X({0x0C, 1, 2, 3}) + B("[ T"),
         Tabs({2}) + Events{Margins(0, 70)} + kEnd},
        {"after the first byte of a ruler pair", X({0x0C, 1, 2, 3}) + B("T") + X({0xC2}),
         Tabs({0}) + Events{Margins(0, 70)} + kEnd},
        {"bytes 0xFF are no end of file", X({0x40, 0x01, 0xFF, 0xFF, 0xFF, 0x0D, 0x0E}),
         Events{"Attr 4 on", "Attr 3 on", "Attr 2 on", "Attr 10 on", "Attr 11 on", "Char ' '",
                "Break 1", "Break 2"}},
    }, true);
}

// Each case starts with margins 5 and 60, so a ruler line without a marker for one side must leave
// that number as it was.
struct RulerCase {
    const char* name;
    Bytes markers;
    Events expected;  // what the ruler line sends
    std::int16_t left, right;          // margins after
    // The table holds plain columns; only the events carry them times 144.
    std::vector<std::uint16_t> stops;  // the table after
};

TEST(FirstChoice3Text, RulerLines) {
    // Five more than the 100 stops the table takes.
    Bytes many(105, 'T');
    Bytes hundred(100, 'T');
    std::vector<std::uint16_t> hundredStops;
    for (std::uint16_t c = 0; c < 100; ++c) hundredStops.push_back(c);
    // Only the first 30 stops are sent, although 100 are stored.
    Events thirty{"StartTabs"};
    for (int c = 0; c < 30; ++c) thirty.push_back(Tab(c));
    thirty.push_back("EndTabs");

    // Each byte or 0xC2/0xC5 pair moves on one column, counted from 0: in "[  T T ]" the stops
    // stand at 3 and 5 and the right margin at 7. The second byte of a pair is taken blindly, so a
    // 0x0D there does not end the line. After the hundredth T the markers no longer count, and "]"
    // leaves the right margin at 60. The counter is 8 bits wide, so the T after 256 spaces is at
    // column 0.
    const RulerCase cases[] = {
        {"margins and two stops", B("[  T T ]"), Tabs({3, 5}) + Events{Margins(0, 7)}, 0, 7,
         {3, 5}},
        {"0xC2 0x41 fills one column", X({0xC2, 0x41}) + B("T"), Tabs({1}) + Events{Margins(5, 60)},
         5, 60, {1}},
        {"0xC5 and a line end fill one column", X({0x20, 0xC5, 0x0D}) + B("T]"),
         Tabs({2}) + Events{Margins(5, 3)}, 5, 3, {2}},
        {"no T empties the table", B("  [   "), Tabs({}) + Events{Margins(2, 60)}, 2, 60, {}},
        {"only the left margin marker", B("  [ T"), Tabs({4}) + Events{Margins(2, 60)}, 2, 60,
         {4}},
        {"only the right margin marker", B("T   ]"), Tabs({0}) + Events{Margins(5, 4)}, 5, 4, {0}},
        {"more than 100 T: 100 stored, the rest of the line read over",
         many + B("[]"), thirty + Events{Margins(5, 60)}, 5, 60, hundredStops},
        {"exactly 100 T then a margin marker", hundred + B("]"), thirty + Events{Margins(5, 60)},
         5, 60, hundredStops},
        {"a pair after 100 T still takes its second byte", hundred + X({0xC2, 0x0D}) + B("x"),
         thirty + Events{Margins(5, 60)}, 5, 60, hundredStops},
        {"the column counter wraps after 255", Bytes(256, ' ') + B("T"),
         Tabs({0}) + Events{Margins(5, 60)}, 5, 60, {0}},
    };
    for (const RulerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Body b(Ruler(c.markers) + Hard("A") + X({0x0E}), 5, 60);
        b.proc->save.tabCount = 3;  // replaced, whatever it held
        const Events got = b.Run(&pfs::ReadFirstChoice3Text);
        // The opening still shows margins 5 and 60, because it is sent before the ruler line is
        // read.
        EXPECT_EQ(got, Opening(false, 5, 60) + c.expected + Chars("A") + kBreak + kEnd)
            << pfstest::Join(got);
        EXPECT_EQ(b.proc->save.leftMargin, c.left);
        EXPECT_EQ(b.proc->save.rightMargin, c.right);
        // Has to hold before the loop below compares entry by entry.
        ASSERT_EQ(b.proc->save.tabCount, static_cast<std::int16_t>(c.stops.size()));
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            EXPECT_EQ(b.proc->save.tabPos[i], c.stops[i]);
            EXPECT_EQ(b.proc->save.tabKind[i], 0);
        }
        // A table that is not full ends with 0xFFFF after its last stop; with 100 stops there is
        // no such entry to check.
        if (c.stops.size() < 100) {
            EXPECT_EQ(b.proc->save.tabPos[c.stops.size()], 0xFFFF);
        }
    }
}

// The join space of the soft line goes out before the ruler's events, and the first-line indent
// lasts until the paragraph ends. In the second case the three bytes 0x41 are the skipped ones, so
// the T lands at column 0; read as continuation bytes they would shift the skip onto the marker.
TEST(FirstChoice3Text, RulerLinesKeepTheParagraph) {
    RunCases({
        {"a ruler line between two lines of a paragraph",
         Soft("  A") + Ruler("T") + Hard(" B") + X({0x0E}),
         Chars("A") + kJoin + Tabs({0}) + Events{Margins(0, 70), "Char 'B'", "Indents 144 0 288",
                                                 "Break 1", "Indents 0 0 0", "Break 2"}},
        {"a ruler lead byte with 0x40 reads no continuation bytes",
         X({0x4C, 0x41, 0x41, 0x41}) + B("T") + X({0x0D}) + Hard("B") + X({0x0E}),
         Tabs({0}) + Events{Margins(0, 70), "Char 'B'", "Break 1", "Break 2"}},
    });
}

// Each read starts with an opening made from the saved margins, so what a ruler line changed shows
// up in the next read's opening.
TEST(FirstChoice3Text, StopAndResume) {
    const Bytes body = Hard("  ab") + Ruler("[ T ]") + Hard("cd") + X({0x0E});
    Body b(body);
    b.StopAtBreaks(true);
    // The stop cuts the read off before the "Indents 0 0 0" that otherwise follows an indented
    // paragraph's break.
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice3Text),
              (Opening(false, 0, 70) + Chars("ab") + Events{"Indents 288 0 288", "Break 1 -> stop"}));
    // Taken between the first paragraph and the ruler line, so it holds no stops and the right
    // margin 70.
    const std::vector<std::uint8_t> snapshot = b.Snapshot();
    const Events rest = Opening(false, 0, 70) + Tabs({2}) + Events{Margins(0, 4)} + Chars("cd") +
                        Events{"Break 1 -> stop"};
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice3Text), rest);
    EXPECT_EQ(b.proc->save.tabCount, 1);
    // The right margin 4 set by the ruler line was kept across the stop; only the end of the text
    // is left.
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice3Text), Opening(false, 0, 4) + kEnd);
    // Goes back to before the ruler line. The same events must come again, so neither the stop
    // table nor the margins of the later reads may leak through.
    b.Restore(snapshot);
    EXPECT_EQ(b.proc->save.tabCount, 0);
    EXPECT_EQ(b.proc->save.rightMargin, 70);
    EXPECT_EQ(b.Run(&pfs::ReadFirstChoice3Text), rest);
}

}  // namespace
}  // namespace text2
