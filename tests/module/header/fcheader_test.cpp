/*
 * Hands built First Choice documents straight to pfs::ReadFirstChoiceHeader, without calling Open,
 * and checks what it leaves in the ProcData. A table of cases pairs document bytes with a
 * HeaderSummary line, so one string comparison covers margins, lengths, pending bits, alignments,
 * attributes and tab stops. Two more tests read the save area directly, for the edge of a full tab
 * table and for a pending bit set before the call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "facts.h"
#include "header/fcheader.h"

namespace {

using headertest::Direct;
using headertest::HeaderSummary;
using headertest::TabSummary;
using pfstest::B;
using pfstest::Bytes;
using pfstest::operator+;
using pfstest::FirstChoiceDoc;
using pfstest::Truncate;

struct Case {
    const char* what;
    Bytes bytes;
    // Points at text the case doesn't own, so that text must outlive it; the comparison is exact,
    // down to the spacing.
    const char* expected;
};

// The version character picks the ruler form: a bitmap of eight columns a byte for '2' and '3',
// one byte a column for others such as '1' and '4'.
FirstChoiceDoc Doc(char version = '2') {
    FirstChoiceDoc d;
    d.version = version;
    return d;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto add = [&](const char* what, Bytes bytes, const char* expected) {
        cases.push_back({what, std::move(bytes), expected});
    };

    add("plain document", Doc().Build(),
        "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    {
        FirstChoiceDoc d = Doc();
        // Alignment is stored as 0 for centre, 1 for left and 2 for right.
        d.headerAlign = 'C';
        d.footerAlign = 'R';
        add("C centres the header, R sets the footer right", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 0 2 attr 0 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.headerAlign = ' ';
        d.footerAlign = '\0';
        add("a blank or a zero byte gives left", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.headerAlign = 'c';
        d.footerAlign = 'r';
        add("lowercase letters give left", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        // U counts 1 and B counts 2, in either place, so both make 3; the summary prints the
        // header's value before the footer's.
        d.footerAttrLetters = {'U', 'B'};
        d.headerAttrLetters = {'B', ' '};
        add("footer letters U and B, header letter B", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 2 3 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.footerAttrLetters = {'u', 'b'};
        d.headerAttrLetters = {' ', 'U'};
        add("lowercase letters give nothing; U in the second place counts", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 1 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.headerAttrLetters = {'I', 'X'};
        add("other letters give nothing", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    for (char v : {'2', '3'}) {
        FirstChoiceDoc d = Doc(v);
        // The lowest bit is the leftmost column: bit 0 of byte 0 is column 0, bit 7 of byte 1 is 1
        // * 8 + 7 = 15.
        d.rulerOverride = {0x01, 0x80};
        add(v == '2' ? "bitmap ruler, version 2" : "bitmap ruler, version 3", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs 0 15|end");
    }
    {
        FirstChoiceDoc d = Doc('1');
        // The odd bytes are 0x01 and 0x03, at indexes 0 and 2; 0x02 and 0xFE are nonzero yet give
        // no stop.
        d.rulerOverride = {0x01, 0x00, 0x03, 0x02, 0xFE};
        add("byte ruler: only bit 0 of each byte counts", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs 0 2|end");
    }
    {
        FirstChoiceDoc d = Doc('4');
        d.tabColumns = {0, 50, 98};
        add("byte ruler to its last column", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs 0 50 98|end");
    }
    {
        FirstChoiceDoc d = Doc('3');
        d.tabColumns = {5, 100, 247};
        add("bitmap ruler to its last column", d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs 5 100 247|end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.hfLength = {0, 5, 0, 7};
        add("lengths 0 5 0 7", d.Build(),
            "margins 10 70 len 0 5 0 7 pending 0x14 align 1 1 attr 0 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.hfText = {"Top", "Second", "Bottom", "Last"};
        // Here -1 leaves the length of the text in place, while 255 overrides it and must not be
        // read back as -1.
        d.hfLength = {-1, -1, 255, -1};
        add("all four lines", d.Build(),
            "margins 10 70 len 3 6 255 4 pending 0x1E align 1 1 attr 0 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.leftMarginWord = 6;
        d.rightMarginWord = 70;
        add("stored margins 6 and 70", d.Build(),
            "margins 5 69 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc();
        d.leftMarginWord = 0;
        // Margins are stored one too high; taking one off in 16 bits turns 0x8000 into 32767 and 0
        // into -1, with no clamping.
        d.rightMarginWord = 0x8000;
        add("stored margins 0 and 0x8000", d.Build(),
            "margins -1 32767 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    {
        FirstChoiceDoc d = Doc('2');
        d.hfText = {"abc", "", "", ""};
        d.headerAlign = 'R';
        d.footerAttrLetters = {'B', 'U'};
        // Ruler bytes from 380 on lie past the end: every bit set, so the
        // columns from 112 on are stops, as many as the table holds.
        std::string stops;
        // The first missing ruler byte is number 14, and 14 * 8 = 112; the 99 stops then run up to
        // column 210.
        for (int c = 112; c < 112 + 99; ++c) stops += (stops.empty() ? "" : " ") + std::to_string(c);
        // Static because the case keeps only the pointer, which is read after Cases() has
        // returned, when a local string would be gone.
        static std::string expected;
        expected = "margins 10 70 len 3 0 0 0 pending 0x02 align 2 1 attr 0 3 tabs " + stops + "|end";
        add("ruler cut short by the end of the file", Truncate(d.Build(), 380), expected.c_str());
    }
    {
        // Nothing past the version byte: lengths -1, letters left and
        // blank, and the byte form of the ruler (no version byte "2" or
        // "3") with every column set.
        std::string stops;
        for (int c = 0; c < 99; ++c) stops += (stops.empty() ? "" : " ") + std::to_string(c);
        static std::string expected;
        // A length of -1 sets no pending bit, and the margins still come out as 10 and 70.
        expected = "margins 10 70 len -1 -1 -1 -1 pending 0x00 align 1 1 attr 0 0 tabs " + stops + "|end";
        add("header cut short after the signature", Truncate(Doc('2').Build(), 18), expected.c_str());
    }
    return cases;
}

TEST(ReadFirstChoiceHeader, Fields) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        Direct d(c.bytes);
        d.proc()->doc.docType = 6;
        pfs::ReadFirstChoiceHeader(d.file(), d.proc());
        EXPECT_EQ(HeaderSummary(d.proc()), c.expected);
    }
}

// A bitmap ruler can mark up to 248 columns; the table keeps the 99
// leftmost and its end marker, and nothing is written past slot 99.
TEST(ReadFirstChoiceHeader, FullBitmapRulerKeepsTheFirst99Stops) {
    struct Ruler {
        const char* what;
        Bytes bytes;
        int first;  // column of the first stop
    };
    // The second ruler shows that the limit counts stops, not columns: 29 * 8 = 232 columns are
    // marked from 16 on, and the 99 kept end at column 114.
    const Ruler rulers[] = {
        {"all 31 bytes set", Bytes(31, 0xFF), 0},
        {"all set from column 16", Bytes{0, 0} + Bytes(29, 0xFF), 16},
    };
    for (const Ruler& r : rulers) {
        SCOPED_TRACE(r.what);
        FirstChoiceDoc doc = Doc('3');
        doc.rulerOverride = r.bytes;
        Direct d(doc.Build());
        // What lies after the table must stay as it was.
        std::memset(d.proc()->save.unused, 0xA5, sizeof d.proc()->save.unused);
        pfs::ReadFirstChoiceHeader(d.file(), d.proc());
        const pfs::SaveArea& save = d.proc()->save;
        ASSERT_EQ(save.tabCount, 99);
        for (int i = 0; i < 99; ++i) {
            EXPECT_EQ(save.tabPos[i], r.first + i);
            EXPECT_EQ(save.tabKind[i], 0);
        }
        EXPECT_EQ(save.tabPos[99], 0xFFFF);
        for (std::uint8_t b : save.unused) EXPECT_EQ(b, 0xA5);
    }
}

TEST(ReadFirstChoiceHeader, LeavesTheClosePendingBitAlone) {
    FirstChoiceDoc doc = Doc();
    doc.hfText = {"", "", "", "x"};
    Direct d(doc.Build());
    d.proc()->save.hfPending = 0x01;
    pfs::ReadFirstChoiceHeader(d.file(), d.proc());
    EXPECT_EQ(d.proc()->save.hfPending, 0x11);
    EXPECT_EQ(TabSummary(d.proc()), "|end");
}

}  // namespace
