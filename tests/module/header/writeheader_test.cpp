/*
 * Feeds documents built by WriteDoc, some altered or cut short, to ReadWriteHeader and compares
 * the resulting ProcData fields as one summary line. Each row names a document type, because
 * margins, alignment, attributes and tab stops depend on it; the test stores that type in docType
 * itself, as no recognition runs first. Rows that end early pin down what reads past the end leave
 * in the fields.
 */
#include <gtest/gtest.h>

#include "facts.h"
#include "header/writeheader.h"

namespace {

using headertest::Direct;
using headertest::HeaderSummary;
using headertest::Poke;
using pfstest::B;
using pfstest::Bytes;
using pfstest::Truncate;
using pfstest::WriteDoc;

WriteDoc Doc(int type) {
    WriteDoc d;
    d.docType = type;
    return d;
}

struct Case {
    const char* what;
    int docType;
    Bytes bytes;
    const char* expected;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto add = [&](const char* what, int type, Bytes bytes, const char* expected) {
        cases.push_back({what, type, std::move(bytes), expected});
    };

    add("plain type 2 document", 2, Doc(2).Build(),
        "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    {
        WriteDoc d = Doc(1);
        d.headerAlignWord = 2;
        d.footerAlignWord = 1;
        d.headerAttr = 0x03;
        d.footerAttr = 0x1F;
        // The four lines own the pending bits 0x02, 0x04, 0x08 and 0x10 in order. Lines one and
        // three have text here, so 0x02 + 0x08 = 0x0A.
        d.hfText = {"Head", "", "Foot", ""};
        add("type 1 centres its lines whatever 822-825 hold, no attributes", 1, d.Build(),
            "margins 10 70 len 4 0 4 0 pending 0x0A align 0 0 attr 0 0 tabs |end");
    }
    {
        WriteDoc d = Doc(5);
        // For other types these words would give margins 20 and 40, and the slots below would give
        // stops; the fixed 9 and 69 and the empty tab list show that type 5 uses neither.
        d.leftMarginWord = 21;
        d.rightMarginWord = 41;
        for (int i = 0; i < 78; ++i) d.tabSlots.push_back({15, static_cast<std::uint16_t>(i + 1)});
        d.headerAlignWord = 2;
        d.footerAlignWord = 0;
        d.headerAttr = 0x03;
        d.footerAttr = 0x10;
        add("type 5 has fixed margins and no stops", 5, d.Build(),
            "margins 9 69 len 0 0 0 0 pending 0x00 align 2 0 attr 3 16 tabs ");
    }
    {
        WriteDoc d = Doc(2);
        // 0x0100 has low byte 0 and gives 0; 0x0302 has low byte 2 and gives 2.
        d.headerAlignWord = 0x0100;
        d.footerAlignWord = 0x0302;
        add("only the low byte of the alignment word counts", 2, d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 0 2 attr 0 0 tabs |end");
    }
    {
        WriteDoc d = Doc(3);
        d.headerAlignWord = 3;
        d.footerAlignWord = 0x00FF;
        d.headerAttr = 0x03;
        add("low bytes 3 and 255 give left; type 3 has no attributes", 3, d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    {
        WriteDoc d = Doc(4);
        d.headerAlignWord = 1;
        d.footerAlignWord = 0x0200;
        d.headerAttr = 0x03;
        d.footerAttr = 0xE4;
        add("type 4 copies its attribute bytes unchanged", 4, d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 0 attr 3 228 tabs |end");
    }
    {
        WriteDoc d = Doc(2);
        // A stored length of 255 is a real length and stays 255, unlike a read at the end of the
        // file, which gives -1.
        d.hfLength = {0, 255, 0, 0};
        add("length 0 raises nothing, 255 its bit", 2, d.Build(),
            "margins 10 70 len 0 255 0 0 pending 0x04 align 1 1 attr 0 0 tabs |end");
    }
    {
        WriteDoc d = Doc(3);
        d.hfText = {"a", "bb", "ccc", "dddd"};
        add("four lines raise exactly the four line bits", 3, d.Build(),
            "margins 10 70 len 1 2 3 4 pending 0x1E align 1 1 attr 0 0 tabs |end");
    }
    {
        WriteDoc d = Doc(1);
        // Kind 15 is an ordinary stop and 16 a decimal one, so columns 30, 40 and 9 drop out; at
        // column 5 the decimal stop comes first.
        d.tabSlots = {{0, 30}, {17, 40}, {15, 0}, {16, 12}, {15, 20}, {15, 5}, {16, 5}, {14, 9}};
        add("slot kinds 15 and 16 make stops, other kinds none", 1, d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 0 0 attr 0 0 tabs 0 5d 5 12d 20|end");
    }
    {
        WriteDoc d = Doc(2);
        // The kind bytes stand at 16, 18 and 20. The 15 poked in at 21 must not turn the third
        // slot, of kind 0, into a stop at column 12.
        d.tabSlots = {{15, 4}, {16, 8}, {0, 12}};
        // The byte after each kind byte carries nothing, not even a kind
        // of its own.
        add("the byte after each kind byte is ignored", 2,
            Poke(Poke(Poke(d.Build(), 17, {0x01}), 19, {0xFF}), 21, {15}),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs 4 8d|end");
    }
    {
        WriteDoc d = Doc(4);
        d.tabSlots = {{15, 0x8000}, {15, 3}, {16, 0xFFFF}};
        add("columns of 0x8000 and above are negative", 4, d.Build(),
            "margins 10 70 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs -32768 -1d 3|end");
    }
    {
        WriteDoc d = Doc(1);
        for (int i = 0; i < 78; ++i) d.tabSlots.push_back({15, static_cast<std::uint16_t>(77 - i)});
        std::string all;
        for (int c = 0; c < 77; ++c) all += (c ? " " : "") + std::to_string(c);
        // Case keeps just a pointer to its expected text, so this string has to outlive the block
        // and the return from Cases; hence static.
        static std::string expected;
        expected = "margins 10 70 len 0 0 0 0 pending 0x00 align 0 0 attr 0 0 tabs " + all + "|end";
        add("78 tab slots give 77 stops, the highest dropped", 1, d.Build(), expected.c_str());
    }
    {
        WriteDoc d = Doc(2);
        d.leftMarginWord = 1;
        d.rightMarginWord = 80;
        add("stored margins 1 and 80", 2, d.Build(),
            "margins 0 79 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    {
        WriteDoc d = Doc(2);
        d.leftMarginWord = 0;
        d.rightMarginWord = 0;
        add("stored margins 0 give -1", 2, d.Build(),
            "margins -1 -1 len 0 0 0 0 pending 0x00 align 1 1 attr 0 0 tabs |end");
    }
    {
        WriteDoc d = Doc(4);
        // With 402 bytes only the first length, at offset 401, can be read. The other lengths
        // become -1 and raise no pending bit, and the attribute bytes become 255, the low byte of
        // the end-of-file value.
        d.hfText = {"abc", "de", "f", "g"};
        d.headerAttr = 1;
        add("type 4 cut short after the first length byte", 4, Truncate(d.Build(), 402),
            "margins 10 70 len 3 -1 -1 -1 pending 0x02 align 1 1 attr 255 255 tabs |end");
    }
    {
        WriteDoc d = Doc(1);
        d.tabSlots.resize(21);
        d.tabSlots[3] = {15, 7};
        // A word read wholly past the end is 0xFFFF + 256 * 0xFFFF, cut to 16 bits 0xFEFF, or
        // -257. Slot 20 therefore becomes a decimal stop at -257 and sorts ahead of 7.
        d.tabSlots[20] = {16, 9};
        // Columns of slots 14 and on lie past the end: a word read there
        // is taken as it comes.
        add("type 1 cut short in the column area", 1, Truncate(d.Build(), 200),
            "margins 10 70 len -1 -1 -1 -1 pending 0x00 align 0 0 attr 0 0 tabs -257d 7|end");
    }
    // Both margin words read as -257 here, and the usual subtraction of 1 makes them -258.
    add("type 3 empty file", 3, {},
        "margins -258 -258 len -1 -1 -1 -1 pending 0x00 align 1 1 attr 0 0 tabs |end");
    // The low byte 71 survives and the missing high byte reads as 0xFF, so the word is 0xFF47 =
    // -185 and the margin -186.
    add("type 2 cut short in the second margin word", 2, Truncate(Doc(2).Build(), 13),
        "margins 10 -186 len -1 -1 -1 -1 pending 0x00 align 1 1 attr 0 0 tabs |end");
    return cases;
}

TEST(ReadWriteHeader, Fields) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        Direct d(c.bytes);
        d.proc()->doc.docType = static_cast<std::uint8_t>(c.docType);
        pfs::ReadWriteHeader(d.file(), d.proc());
        EXPECT_EQ(HeaderSummary(d.proc()), c.expected);
    }
}

TEST(ReadWriteHeader, LeavesTheClosePendingBitAlone) {
    WriteDoc doc = Doc(2);
    doc.hfText = {"", "x", "", ""};
    Direct d(doc.Build());
    d.proc()->doc.docType = 2;
    // Bit 0x01 belongs to none of the four lines. The second line's text adds 0x04, and 0x05 shows
    // that the earlier bit was kept.
    d.proc()->save.hfPending = 0x01;
    pfs::ReadWriteHeader(d.file(), d.proc());
    EXPECT_EQ(d.proc()->save.hfPending, 0x05);
}

}  // namespace
