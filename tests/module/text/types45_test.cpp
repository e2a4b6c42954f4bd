// The body reader of DocTypes 4 and 5, run straight over bodies.
#include <gtest/gtest.h>

#include "body.h"
#include "text/types45text.h"

namespace text2 {
namespace {

using pfstest::B;

// Stands for "not compared" in the two After fields of a case. Both are compared with saved values
// that are 0 or more in these tables, so -1 cannot hide a value a row wants to check.
constexpr int kAny = -1;

// Rows are filled by position, so a field added before the end shifts the meaning of the rows
// below. The Before values are ints for easy writing, but they are narrowed to 16 and 8 bits when
// they go into the save area.
struct Case {
    const char* name;
    Bytes body;
    int lastIndentBefore;
    int lineStateBefore;
    Events expected;  // after the opening sequence
    // A row that checks only the line state still has to fill this slot, which is why the rows on
    // dropping write kAny before their last number.
    int lastIndentAfter = kAny;
    int lineStateAfter = kAny;
};

// A braced list cannot be an operand of +, so the bytes are wrapped here to let a row join control
// bytes and B("...") text in the order they stand in the body.
Bytes X(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }

// endsAtFileEnd: the bodies end without the end-of-text byte, and the
// reader leaves the position at the end of the file, not past it.
void RunCases(const std::vector<Case>& cases, bool endsAtFileEnd = false) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets a body start as if a document had gone before it. A nonzero lastIndent plays the
        // indented paragraph just ended, and a lineState of 1 or 2 plays a line that is armed or
        // dropping.
        const auto prepare = [&c](Body& b) {
            b.proc->save.lastIndent = static_cast<std::int16_t>(c.lastIndentBefore);
            b.proc->save.lineState = static_cast<std::uint8_t>(c.lineStateBefore);
        };
        // The saved values matter as much as the events: they are what a later read has to go on
        // after a stop, so a row can pass on its events and still fail here.
        const auto check = [&c](Body& b) {
            if (c.lastIndentAfter != kAny) {
                EXPECT_EQ(b.proc->save.lastIndent, c.lastIndentAfter);
            }
            if (c.lineStateAfter != kAny) {
                EXPECT_EQ(b.proc->save.lineState, c.lineStateAfter);
            }
        };
        ExpectRead({&pfs::ReadTypes4And5Text, true, endsAtFileEnd}, c.body, c.expected, 0, 70,
                   prepare, check);
    }
}

// The byte that ends a line is also the opening byte of the next. In these rows a line opened by
// 0x01 or 0x03 closes its paragraph with Break 1 when it ends, while a text line opened by 0x00 is
// joined to what follows by a space. That double role is why spacing appears twice around a line
// end: once as the old line closes, once as the new one opens.
TEST(Types45Text, OpeningBytesAndParagraphEnds) {
    // An indent is 144 per leading space. The first number of Indents comes from the paragraph's
    // last line and the third from its first: four spaces before A and two before B give 2 * 144 =
    // 288 and 4 * 144 = 576. The event can only come just before the break, when the last line is
    // known. A paragraph without indents sends zeros only if an earlier indent has to be undone;
    // otherwise it sends no Indents at all.
    RunCases({
        {"0x01 opens a line that ends its paragraph at the next 0x00",
         X({0x01}) + B("AB") + X({0x00, 0x0E}), 0, 0,
         Events{"Spacing 1 240 0 0"} + Chars("AB") + Events{"Break 1", "Break 2"}, 0, 0},
        {"the same after an indented paragraph resets the indents",
         X({0x01}) + B("AB") + X({0x00, 0x0E}), 3, 0,
         Events{"Spacing 1 240 0 0"} + Chars("AB") +
             Events{"Indents 0 0 0", "Break 1", "Break 2"},
         0},
        {"0x01 ending a line sends its spacing twice",
         X({0x00}) + B("A") + X({0x01}) + B("B") + X({0x00, 0x0E}), 0, 0,
         Chars("A") + Events{"Spacing 1 240 0 0", "Char ' '", "Spacing 1 240 0 0"} + Chars("B") +
             Events{"Break 1", "Break 2"}},
        {"0x03 ending a line sends its spacing twice",
         X({0x00}) + B("A") + X({0x03}) + B("B") + X({0x00, 0x0E}), 0, 0,
         Chars("A") + Events{"Spacing 1 480 0 0", "Char ' '", "Spacing 1 480 0 0"} + Chars("B") +
             Events{"Break 1", "Break 2"}},
        {"0x03 with two leading spaces, then a paragraph without",
         X({0x03, 0x20, 0x20}) + B("X") + X({0x01}) + B("Y") + X({0x00, 0x0E}), 0, 0,
         Events{"Spacing 1 480 0 0", "Char 'X'", "Spacing 1 240 0 0", "Indents 288 0 288",
                "Break 1", "Spacing 1 240 0 0", "Char 'Y'", "Indents 0 0 0", "Break 1",
                "Break 2"},
         0},
        {"one paragraph of two lines: first-line and left indents",
         X({0x00, 0x20, 0x20, 0x20, 0x20}) + B("A") + X({0x01, 0x20, 0x20}) + B("B") +
             X({0x00, 0x0E}),
         0, 0,
         Events{"Char 'A'", "Spacing 1 240 0 0", "Char ' '", "Spacing 1 240 0 0", "Char 'B'",
                "Indents 288 0 576", "Break 1", "Break 2"},
         2},
        {"a first-line indent is taken back after its paragraph",
         X({0x00, 0x20, 0x20, 0x20}) + B("A") + X({0x01}) + B("B") + X({0x01}) + B("C") +
             X({0x00, 0x0E}),
         0, 0,
         Events{"Char 'A'", "Spacing 1 240 0 0", "Char ' '", "Spacing 1 240 0 0", "Char 'B'",
                "Spacing 1 240 0 0", "Indents 0 0 432", "Break 1", "Spacing 1 240 0 0",
                "Char 'C'", "Indents 0 0 0", "Break 1", "Break 2"},
         0},
        {"a line of three spaces ends its paragraph",
         X({0x00, 0x20, 0x20, 0x20, 0x00, 0x0E}), 0, 0,
         TypedSpaces(3) + Events{"Break 1", "Break 2"}},
        {"a line of three spaces after an indented paragraph",
         X({0x00, 0x20, 0x20, 0x20, 0x00, 0x0E}), 2, 0,
         TypedSpaces(3) + Events{"Indents 0 0 0", "Break 1", "Break 2"}, 0},
        {"an empty line between lines ends the paragraph",
         X({0x00}) + B("A") + X({0x00, 0x00}) + B("B") + X({0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Char ' '", "Break 1", "Char 'B'", "Char ' '", "Break 2"}},
        {"a text line ending with a space is joined with a space all the same",
         X({0x00}) + B("A ") + X({0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Char ' '", "Char ' '", "Break 2"}},
        {"a format record among the leading spaces ends their counting",
         X({0x00, 0x20, 0x20, 0x07, 0x03, 0x02, 0x20, 0x00, 0x0E}), 0, 0,
         Events{"Char ' '"} + TypedSpaces(2) + Events{"Break 1", "Break 2"}},
        {"spaces before a format record stay leading spaces when text follows",
         X({0x01, 0x20, 0x20, 0x07, 0x03, 0x02, 0x20}) + B("A") + X({0x00, 0x0E}), 0, 0,
         Events{"Spacing 1 240 0 0", "Char ' '", "Char 'A'", "Indents 288 0 288", "Break 1",
                "Break 2"},
         2},
        {"a format record within a line is no text",
         X({0x00}) + B("A") + X({0x07, 0x05, 0x01, 0x06, 0x4B}) + B("B") + X({0x00, 0x0E}), 0,
         0, Chars("AB") + Events{"Char ' '", "Break 2"}},
        {"end of text right after the opening byte", X({0x01, 0x0E}), 0, 0,
         Events{"Spacing 1 240 0 0", "Break 2"}},
        {"end of text as the opening byte", X({0x0E}), 0, 0, Events{"Break 2"}},
    });
}

// The line state is 0 for a line that sends, 1 for one that is armed by 0x02, and 2 for one that
// drops its text. A line byte 0x02 or 0x03 met in an armed line turns it to 2 instead of ending
// it, and 0x00 brings it back to 0.
TEST(Types45Text, SendingAndDropping) {
    // Traced for the first row: 0x02 arms the line, A is sent, the second 0x02 starts dropping,
    // 0xC2 0x02 loses its B but still turns attribute 2 on, and 0x00 joins with a space and leaves
    // state 0. Attributes have to go out even while dropping, or the host's idea of them would
    // differ from the reader's. Where nothing of a line was sent, as with the three dropped
    // spaces, its end gives Break 1 rather than a space.
    RunCases({
        {"0x02, text, 0x02, text, 0x00: the second text is dropped, its attributes sent",
         X({0x02}) + B("A") + X({0x02, 0xC2, 0x02, 0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Attr 2 on", "Char ' '", "Break 2"}, kAny, 0},
        {"0x02 while dropping starts a line that sends, armed again",
         X({0x02}) + B("A") + X({0x02}) + B("B") + X({0x00, 0x0E}), 0, 2,
         Events{"Char 'A'", "Char ' '", "Break 2"}, kAny, 0},
        {"0x03 within an armed line drops the rest after its spacing",
         X({0x02}) + B("A") + X({0x03}) + B("B") + X({0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Spacing 1 480 0 0", "Char ' '", "Break 2"}, kAny, 0},
        {"0x02 within a line that is not armed ends it",
         X({0x00}) + B("A") + X({0x02}) + B("B") + X({0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Char ' '", "Char 'B'", "Char ' '", "Break 2"}, kAny, 0},
        {"three spaces opened by 0x02 while armed: dropped, still a paragraph end",
         X({0x02, 0x20, 0x20, 0x20, 0x00, 0x0E}), 0, 1, Events{"Break 1", "Break 2"}, kAny, 0},
        {"a dropping state restored from the save area drops the first line",
         B("AB") + X({0x00}) + B("C") + X({0x00, 0x0E}), 0, 2,
         Events{"Break 1", "Char 'C'", "Char ' '", "Break 2"}, kAny, 0},
        {"the state stays when the body ends inside a dropped line",
         X({0x02}) + B("A") + X({0x02}) + B("B") + X({0x0E}), 0, 0,
         Events{"Char 'A'", "Break 2"}, kAny, 2},
    });
}

// A byte with its high bit set takes the next byte as its attributes, so the pair has to be
// consumed together: in 0xC1 0x1F the second byte is never a character. The character is the first
// byte without its high bit, 0xC1 giving 'A', unless 0x40 is set in the attribute byte, which
// keeps 0xE9 whole.
TEST(Types45Text, BytesWithinALine) {
    // Attribute changes are sent only when a character needs them, so B after an attributed A
    // first turns all five off, while a line end alone turns none off. 0xA0 0x00 becomes 0x20
    // before leading spaces are counted, and so yields an indent of 144 just as a plain space
    // would.
    RunCases({
        {"0x0D inside a line is a character", X({0x00}) + B("A") + X({0x0D}) + B("B") +
                                                  X({0x00, 0x0E}),
         0, 0, Events{"Char 'A'", "Char 0x0D", "Char 'B'", "Char ' '", "Break 2"}},
        {"0x0C is ignored", X({0x00}) + B("A") + X({0x0C}) + B("B") + X({0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Char 'B'", "Char ' '", "Break 2"}},
        {"0xE9 0x40 keeps the upper half, 0xE9 0x01 underlines, 0xFF 0x40 is a space",
         X({0x00, 0xE9, 0x40, 0xE9, 0x01, 0xFF, 0x40, 0x00, 0x0E}), 0, 0,
         Events{"Char 0xE9", "Attr 4 on", "Char 'i'", "Attr 4 off", "Char ' '", "Char ' '",
                "Break 2"}},
        {"0xFF without 0x40 is the character 0x7F", X({0x00, 0xFF, 0x00, 0x00, 0x0E}), 0, 0,
         Events{"Char 0x7F", "Char ' '", "Break 2"}},
        {"all five attribute bits of the Write form",
         X({0x00, 0xC1, 0x1F}) + B("B") + X({0x00, 0x0E}), 0, 0,
         Events{"Attr 4 on", "Attr 3 on", "Attr 2 on", "Attr 10 on", "Attr 11 on", "Char 'A'",
                "Attr 4 off", "Attr 3 off", "Attr 2 off", "Attr 10 off", "Attr 11 off",
                "Char 'B'", "Char ' '", "Break 2"}},
        {"attributes stay on across a line end until the next character",
         X({0x00, 0xC1, 0x02, 0x00, 0x0E}), 0, 0,
         Events{"Attr 2 on", "Char 'A'", "Char ' '", "Break 2"}},
        {"0xA0 without 0x40 is a leading space",
         X({0x01, 0xA0, 0x00}) + B("A") + X({0x00, 0x0E}), 0, 0,
         Events{"Spacing 1 240 0 0", "Char 'A'", "Indents 144 0 144", "Break 1", "Break 2"}, 1},
        {"a page-break command", X({0x00}) + B("*N*") + X({0x00, 0x0E}), 0, 0,
         Events{"Special 4", "Typed '*'", "Typed 'N'", "Typed '*'", "Char ' '", "Break 2"}},
        {"a star that opens no command", X({0x00}) + B("*X") + X({0x00, 0x0E}), 0, 0,
         Events{"Char '*'", "Char 'X'", "Char ' '", "Break 2"}},
        {"a star in a dropped line is not offered as a command",
         X({0x02}) + B("A") + X({0x02}) + B("*N*") + X({0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Char ' '", "Break 2"}},
    });
}

// The characters of an attributed word after its first: each as the line's
// reader sends it, up to the first that needs more than sending.
TEST(Types45Text, AttributedWords) {
    // Only a change of attributes is sent, so a run with the same attribute byte gives one "on"
    // and then bare characters. Bit 0x40 is no attribute: 0x42 after 0x02 keeps the upper half of
    // 0xE9 and sends no change. When bold gives way to underline, 0x02 to 0x01, the new attribute
    // goes on before the old one goes off.
    RunCases({
        {"a bold word, a bold space and a bold word, then plain text",
         X({0x00, 0xC1, 0x02, 0xC2, 0x02, 0xA0, 0x02, 0xC3, 0x02}) + B("D") + X({0x00, 0x0E}), 0, 0,
         Events{"Attr 2 on", "Char 'A'", "Char 'B'", "Char ' '", "Char 'C'", "Attr 2 off", "Char 'D'",
                "Char ' '", "Break 2"}},
        {"another attribute within the word",
         X({0x00, 0xC1, 0x02, 0xC2, 0x02, 0xC3, 0x01, 0xC4, 0x01, 0x00, 0x0E}), 0, 0,
         Events{"Attr 2 on", "Char 'A'", "Char 'B'", "Attr 4 on", "Attr 2 off", "Char 'C'", "Char 'D'",
                "Char ' '", "Break 2"}},
        {"a character that keeps its upper half within the word",
         X({0x00, 0xC1, 0x02, 0xE9, 0x42, 0xC2, 0x02, 0x00, 0x0E}), 0, 0,
         Events{"Attr 2 on", "Char 'A'", "Char 0xE9", "Char 'B'", "Char ' '", "Break 2"}},
        {"0xFF 0x42 within the word is a space",
         X({0x00, 0xC1, 0x02, 0xFF, 0x42, 0xC2, 0x02, 0x00, 0x0E}), 0, 0,
         Events{"Attr 2 on", "Char 'A'", "Char ' '", "Char 'B'", "Char ' '", "Break 2"}},
        {"a word that ends its line, its attributes kept on",
         X({0x00, 0xC1, 0x02, 0xC2, 0x02, 0x00, 0xC3, 0x02, 0x00, 0x0E}), 0, 0,
         Events{"Attr 2 on", "Char 'A'", "Char 'B'", "Char ' '", "Char 'C'", "Char ' '", "Break 2"}},
        {"bold leading spaces are counted, not sent",
         X({0x01, 0xA0, 0x02, 0xA0, 0x02, 0xC1, 0x02, 0x00, 0x0E}), 0, 0,
         Events{"Spacing 1 240 0 0", "Attr 2 on", "Char 'A'", "Indents 288 0 288", "Break 1", "Break 2"},
         2},
        {"a dropped bold word sends its attributes only",
         X({0x02}) + B("A") + X({0x02, 0xC2, 0x02, 0xC3, 0x02, 0x00, 0x0E}), 0, 0,
         Events{"Char 'A'", "Attr 2 on", "Char ' '", "Break 2"}, kAny, 0},
    });
}

// The end of the file acts like the end-of-text byte wherever it is met: Break 2 follows, without
// the joining space a 0x00 would have sent. A character whose attribute byte is missing is not
// sent at all.
TEST(Types45Text, EndOfFileEndsTheText) {
    // The row of 0xFF bytes guards the difference between a data byte and the end-of-file value.
    // 0xFF 0xFF must be read as a character with all five attributes on, and its 0x40 bit makes
    // that character a space.
    RunCases({
        {"an empty body", X({}), 0, 0, Events{"Break 2"}},
        {"as the opening byte", X({0x01}) + B("A") + X({0x00}), 0, 0,
         Events{"Spacing 1 240 0 0", "Char 'A'", "Break 1", "Break 2"}},
        {"within a line", X({0x00}) + B("AB"), 0, 0, Chars("AB") + Events{"Break 2"}},
        {"in place of an attribute byte", X({0x00}) + B("A") + X({0xC2}), 0, 0,
         Chars("A") + Events{"Break 2"}},
        {"inside a dropped line", X({0x02}) + B("A") + X({0x02}) + B("B"), 0, 0,
         Chars("A") + Events{"Break 2"}},
        {"bytes 0xFF are no end of file", X({0x00, 0xFF, 0xFF}), 0, 0,
         Events{"Attr 4 on", "Attr 3 on", "Attr 2 on", "Attr 10 on", "Attr 11 on", "Char ' '",
                "Break 2"}},
    }, true);
    // The record reads over what it announced, past the end of the file.
    RunCases({{"inside a format record", X({0x00}) + B("A") + X({0x07, 0x09, 0x02}), 0, 0,
               Chars("A") + Events{"Break 2"}}});
}

TEST(Types45Text, StopAndResume) {
    // Two paragraphs: an indented one and one without indents, whose break
    // must reset the indents also when it comes in a later read.
    const Bytes body = X({0x03, 0x20, 0x20}) + B("X") + X({0x01}) + B("Y") + X({0x00, 0x0E});
    // The same body object serves all the runs below, so each one carries on from the position and
    // save area that the one before it left behind.
    Body b(body);
    b.StopAtBreaks(true);
    const Events first = b.Run(&pfs::ReadTypes4And5Text);
    // The 0x01 before Y already sends its spacing here, as the end of X's line. It shows up again
    // at the start of the next read, where it opens Y's line.
    EXPECT_EQ(first, (Opening(true, 0, 70) + Events{"Spacing 1 480 0 0", "Char 'X'",
                                                   "Spacing 1 240 0 0", "Indents 288 0 288",
                                                   "Break 1 -> stop"}));
    // Two leading spaces before X. This saved count is how the next read learns that an indent is
    // still in force.
    EXPECT_EQ(b.proc->save.lastIndent, 2);
    // Must be taken before the next run, which moves the position on and sets lastIndent to 0.
    const std::vector<std::uint8_t> snapshot = b.Snapshot();

    // A new read sends the opening sequence again before it goes on with the text. The zero
    // indents before Y's break prove that the reset survives the stop.
    const Events rest = Opening(true, 0, 70) +
                        Events{"Spacing 1 240 0 0", "Char 'Y'", "Indents 0 0 0", "Break 1"};
    b.StopAtBreaks(false);
    EXPECT_EQ(b.Run(&pfs::ReadTypes4And5Text), (rest + Events{"Break 2"}));
    EXPECT_EQ(b.proc->save.lastIndent, 0);

    // Goes back to the stop after X, undoing what the second run changed. The run that follows
    // must give the same events, so nothing the reader needs may live outside the snapshot.
    b.Restore(snapshot);
    EXPECT_EQ(b.proc->save.lastIndent, 2);
    EXPECT_EQ(b.Run(&pfs::ReadTypes4And5Text), (rest + Events{"Break 2"}));
}

// A margin record changes the save area when it is read, but the host hears of margins only in the
// opening sequence. The new values therefore show up one read later.
TEST(Types45Text, FormatRecordMarginsReachTheNextRead) {
    // After 0x07 come the length 5, the type 1 and two margin bytes, each stored less one: 0x06
    // gives 5 and 0x4B, which is 75, gives 74.
    const Bytes body = X({0x01, 0x07, 0x05, 0x01, 0x06, 0x4B}) + B("A") + X({0x00}) + B("B") +
                       X({0x00, 0x0E});
    Body b(body);
    b.StopAtBreaks(true);
    // The opening still says 0 and 70, since it goes out before the record in the body has been
    // reached.
    EXPECT_EQ(b.Run(&pfs::ReadTypes4And5Text),
              (Opening(true, 0, 70) + Events{"Spacing 1 240 0 0", "Char 'A'", "Break 1 -> stop"}));
    EXPECT_EQ(b.proc->save.leftMargin, 5);
    EXPECT_EQ(b.proc->save.rightMargin, 74);
    b.StopAtBreaks(false);
    // B's line was opened by 0x00, so it ends with a joining space and no Break 1 before the end
    // of the text.
    EXPECT_EQ(b.Run(&pfs::ReadTypes4And5Text),
              (Opening(true, 5, 74) + Events{"Char 'B'", "Char ' '", "Break 2"}));
}

}  // namespace
}  // namespace text2
