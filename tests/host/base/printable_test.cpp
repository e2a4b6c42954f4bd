// The shown form of file names: ordinary names unchanged, every byte that
// could end a line or reach the terminal as a control written as an escape.
#include <gtest/gtest.h>

#include <string>

#include "host/base/printable.h"

namespace {

struct NameCase {
    const char* what;
    std::string name;
    std::string shown;
};

TEST(PrintableName, ShowsEveryNameSafelyAndOrdinaryNamesUnchanged) {
    const NameCase cases[] = {
        {"plain ASCII", "letters/LETTER1.DOC", "letters/LETTER1.DOC"},
        {"spaces and punctuation", "my file (1)~.doc", "my file (1)~.doc"},
        {"UTF-8 letters", "Caf\xC3\xA9.doc", "Caf\xC3\xA9.doc"},
        {"UTF-8 of three and four bytes", "\xE2\x82\xAC \xF0\x9F\x93\x84", "\xE2\x82\xAC \xF0\x9F\x93\x84"},
        {"empty", "", ""},
        {"newline", "a\nb", "a\\nb"},
        {"tab and carriage return", "a\tb\r", "a\\tb\\r"},
        {"ESC sequence", "x\x1B[2Jy", "x\\e[2Jy"},
        {"other C0 controls", std::string("\x01\x07\x1F", 3) + std::string(1, '\0'), "\\x01\\x07\\x1f\\x00"},
        {"DEL", "a\x7F", "a\\x7f"},
        {"lone 0x9B (C1 CSI as one byte)", "a\x9B" "2J", "a\\x9b2J"},
        {"C1 CSI in UTF-8", "a\xC2\x9B" "2J", "a\\xc2\\x9b2J"},
        {"NEL and the last C1 in UTF-8", "\xC2\x85\xC2\x9F", "\\xc2\\x85\\xc2\\x9f"},
        {"first letter past the C1 controls", "\xC2\xA0", "\xC2\xA0"},
        {"lone 0xFF", "a\xFF" "b", "a\\xffb"},
        {"lone continuation byte", "\x80", "\\x80"},
        {"cut-short sequence at the end", "a\xE2\x82", "a\\xe2\\x82"},
        {"cut-short sequence before ASCII", "\xC3" "A", "\\xc3A"},
        {"overlong slash", "\xC0\xAF", "\\xc0\\xaf"},
        {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"backslash", "a\\b", "a\\\\b"},
        {"backslash before a letter of an escape", "a\\n", "a\\\\n"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pfshost::PrintableName(c.name), c.shown);
    }
}

// A backslash is doubled where it can be part of a name and kept where it
// only separates folders (so that a Windows path shown can be given
// again); every other escape is the same under both rules.
struct BackslashCase {
    const char* what;
    std::string name;
    std::string doubled;
    std::string asIs;
};

TEST(PrintableName, ShowsABackslashAsTheRuleSays) {
    const BackslashCase cases[] = {
        {"a Windows path", "Z:\\tmp\\LETTER.DOC", "Z:\\\\tmp\\\\LETTER.DOC", "Z:\\tmp\\LETTER.DOC"},
        {"a share", "\\\\server\\docs\\a.doc", "\\\\\\\\server\\\\docs\\\\a.doc", "\\\\server\\docs\\a.doc"},
        {"a backslash before a newline", "a\\\nb", "a\\\\\\nb", "a\\\\nb"},
        {"a trailing backslash", "dir\\", "dir\\\\", "dir\\"},
        {"controls and bad bytes", "x\x1B\xFF\\y", "x\\e\\xff\\\\y", "x\\e\\xff\\y"},
        {"no backslash", "a/b.doc", "a/b.doc", "a/b.doc"},
    };
    for (const BackslashCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pfshost::PrintableName(c.name, pfshost::Backslash::kDoubled), c.doubled);
        EXPECT_EQ(pfshost::PrintableName(c.name, pfshost::Backslash::kAsIs), c.asIs);
    }
}

}  // namespace
