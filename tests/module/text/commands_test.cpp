/*
 * Runs the word scanner and the star-command handler over tables of small in-memory documents.
 * ScanCommandWord reads one word at the current position and answers its number, or 0.
 * HandleEmbeddedCommand starts just after an opening star and either echoes the command or puts
 * the position back and sends nothing. Each case builds its own Direct, so neither events nor
 * positions carry over to the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "text/commands.h"
#include "direct.h"

namespace text1test {
namespace {

using pfs::HandleEmbeddedCommand;
using pfs::ScanCommandWord;

// Long and short forms have numbers of their own, such as 4 for JUSTIFY and 5 for JY, and the
// closing space or star is part of the word that is kept.
TEST(CommandWord, EveryEntryAndNearMisses) {
    struct Case {
        // A std::string, so that a case can begin with a zero byte. That case gives its length, 3,
        // because a bare literal would stop at the zero and turn into the empty-file case.
        std::string text;
        int expected;      // the word's number, 0: none
        const char* word;  // what is kept of it, upper-cased, when it is one
    };
    const Case cases[] = {
        // The words and their numbers as written in documents.
        {"N*", 1, "N*"},
        {"NEW ", 2, "NEW "},
        {"PAGE*", 3, "PAGE*"},
        {"JUSTIFY ", 4, "JUSTIFY "},
        {"JY ", 5, "JY "},
        {"YES*", 6, "YES*"},
        {"Y*", 7, "Y*"},
        {"NO*", 8, "NO*"},
        {"PRINTER ", 9, "PRINTER "},
        {"P ", 10, "P "},
        {"CENTER*", 11, "CENTER*"},
        {"C*", 12, "C*"},
        {"GRAPH ", 13, "GRAPH "},
        {"G ", 14, "G "},
        {"JOIN ", 15, "JOIN "},
        {"J ", 16, "J "},
        {"RIGHT*", 17, "RIGHT*"},
        {"R*", 18, "R*"},
        {"new ", 2, "NEW "},
        {"pAgE*", 3, "PAGE*"},
        {"j ", 16, "J "},
        {"jy ", 5, "JY "},
        {"NEW*", 0, ""},          // a word must end as its entry does
        {"N ", 0, ""},
        {"PAGE ", 0, ""},
        {"JY*", 0, ""},
        {" ", 0, ""},
        {"*", 0, ""},
        {"ABCDEFGHIJ", 0, ""},    // nine bytes and no end
        {"JUSTIFYX ", 0, ""},
        {"N\r*", 0, ""},          // a line end is stored, and matches nothing
        {"\xCE*", 0, ""},         // an attribute byte is not interpreted
        {std::string("\0N*", 3), 0, ""},
        {"\x01N*", 0, ""},
        {"\x02N*", 0, ""},
        {"\x03N*", 0, ""},
        {"N\x07*", 0, ""},
        {"NE\x0E ", 0, ""},
        {"", 0, ""},              // end of the file
        {"NE", 0, ""},            // end of the file inside the word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        Direct d(Chars(c.text));
        // At most nine bytes of the word and the zero that the string comparison below relies on.
        std::uint8_t word[10];
        EXPECT_EQ(ScanCommandWord(d.file, word), c.expected);
        // What the buffer holds after a word that matched nothing is not pinned down.
        if (c.expected != 0) {
            EXPECT_STREQ(reinterpret_cast<const char*>(word), c.word);
        }
    }
}

// A word stops at a space or star, or after nine bytes; the rest is left.
TEST(CommandWord, StopsWhereTheWordEnds) {
    struct Case {
        std::string text;
        // The offset after the scan counts the closing space or star: NEW and its space give 4,
        // with PAGE* still unread.
        std::uint32_t after;
    };
    const Case cases[] = {{"NEW PAGE*", 4}, {"N*x", 2}, {"ABCDEFGHIJKL", 9}, {"PRINTER x", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Direct d(Chars(c.text));
        std::uint8_t word[10];
        ScanCommandWord(d.file, word);
        EXPECT_EQ(pfs::TellBufferedFile(d.file), c.after);
    }
}

TEST(EmbeddedCommand, RecogniseEchoOrRestore) {
    struct Case {
        const char* what;
        std::string after;   // the text after the opening star, to the end of the file
        bool command;
        bool pageBreak;
        // The closing star counts too: PRINTER and its space are 8 bytes, HP LaserJet 11 and the
        // star 1, together 20.
        std::size_t echoed;  // bytes after the star that are echoed
    };
    // A known word ending in a star is a command by itself, even PAGE* or YES*. NEW needs PAGE*
    // after it, and JUSTIFY or JY needs a yes or no word. After PRINTER, GRAPH, JOIN and their
    // short forms, free text runs to the next star or the end of the file.
    const Case cases[] = {
        {"lower-case new page", "new page*rest", true, true, 9},
        {"star N star", "N*rest", true, true, 2},
        {"lower-case n", "n*", true, true, 2},
        {"NEW alone", "NEW*", false, false, 0},
        {"justify yes", "JUSTIFY YES*x", true, false, 12},
        {"jy n", "JY N*", true, false, 5},
        {"justify no", "justify no*", true, false, 11},
        {"justify y", "JUSTIFY Y*", true, false, 10},
        {"justify maybe", "JUSTIFY MAYBE*", false, false, 0},
        {"justify n is no page break", "JUSTIFY N*", true, false, 10},
        {"jy yes", "JY YES*", true, false, 7},
        {"jy y", "jy y*", true, false, 5},
        {"jy no", "JY NO*", true, false, 6},
        {"jy page", "JY PAGE*", false, false, 0},
        {"jy maybe", "JY MAYBE*", false, false, 0},
        {"jy then eof", "JY ", false, false, 0},
        {"justify then eof", "JUSTIFY ", false, false, 0},
        {"page alone", "PAGE*", true, false, 5},
        {"yes alone", "YES*", true, false, 4},
        {"y alone", "Y*", true, false, 2},
        {"no alone", "NO*", true, false, 3},
        {"new then yes", "NEW YES*", false, false, 0},
        {"c alone", "C*", true, false, 2},
        {"center", "CENTER*", true, false, 7},
        {"right", "RIGHT*", true, false, 6},
        {"r", "R*", true, false, 2},
        {"printer name", "PRINTER HP LaserJet*more", true, false, 20},
        {"p and two spaces", "P  x*", true, false, 5},
        {"graph", "GRAPH pie*", true, false, 10},
        {"g", "G chart*", true, false, 8},
        {"join", "JOIN file*", true, false, 10},
        {"j", "J f*", true, false, 4},
        {"ten letters", "ABCDEFGHIJ*", false, false, 0},
        {"two spaces before page", "NEW  PAGE*", false, false, 0},
        {"0x0E in the word", "N\x0E*", false, false, 0},
        {"0x07 in the second word", "NEW P\x07GE*", false, false, 0},
        {"line end in the word", "N\r*", false, false, 0},
        {"attributed letter", "\xCE\x01*", false, false, 0},
        {"echo runs over control bytes", "P a\r\x0E\x07\xFF*b", true, false, 8},
        {"echo meets the end of the file", "P abc", true, false, 5},
        {"word meets the end of the file", "N", false, false, 0},
        {"nothing after the star", "", false, false, 0},
    };
    const std::size_t pads[] = {0, 2040, 2045, 2046, 2047, 2048};
    for (const Case& c : cases) {
        for (std::size_t pad : pads) {
            SCOPED_TRACE(testing::Message() << c.what << ", star at " << pad);
            Direct d(Cat(Filler(pad), Chars("*" + c.after)));
            pfs::SeekBufferedFile(d.file, static_cast<std::uint32_t>(pad));
            // The handler expects the opening star to be consumed already, so start is pad + 1,
            // the place a refused command must return to.
            ASSERT_EQ(pfs::GetByte(d.file), pfs::kStar);
            const std::uint32_t start = pfs::TellBufferedFile(d.file);
            std::int16_t column = 12;
            EXPECT_EQ(HandleEmbeddedCommand(d.file, &column, d.proc), c.command ? 1 : 0);
            Events expected;
            // The page break goes out before the echo, and the order of events is compared.
            if (c.pageBreak) expected.push_back("Special 4");
            if (c.command) expected = expected + CharsOf("*" + c.after.substr(0, c.echoed), "Typed");
            EXPECT_EQ(d.Take(), expected);
            // The opening star is echoed as well, hence the extra 1: N* moves the column from 12
            // to 15. A refused command leaves it at 12.
            EXPECT_EQ(column, c.command ? 12 + 1 + static_cast<int>(c.echoed) : 12);
            if (!c.command || c.echoed < c.after.size()) {
                EXPECT_EQ(pfs::TellBufferedFile(d.file), start + (c.command ? c.echoed : 0));
            } else {
                // The end of the file is left unread.
                EXPECT_EQ(pfs::TellBufferedFile(d.file), pad + 1 + c.after.size());
                // A read at the end also advances the position, so an echo that kept that read
                // would be one too far above.
                EXPECT_EQ(pfs::GetByte(d.file), pfs::kEndOfFile);
            }
        }
    }
}

}  // namespace
}  // namespace text1test
