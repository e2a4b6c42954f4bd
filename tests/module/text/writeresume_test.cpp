// Whole Write-family documents read in one go, one read per break, and from
// every snapshot taken between reads.
#include <gtest/gtest.h>

#include <random>

#include "support/docbuilder.h"
#include "support/resume.h"
#include "support/stream.h"
#include "direct.h"

namespace text1test {
namespace {

// A body of short paragraphs, indented lines, blank lines, attributes and
// commands, with the interesting bytes repeated often enough that many of
// them meet a window boundary somewhere.
Bytes MixedBody(int docType, int paragraphs) {
    Bytes body = Chars("\r");
    for (int i = 0; i < paragraphs; ++i) {
        switch (i % 6) {
            case 0: body = Cat(body, Chars("     Indented start of a paragraph that goes on\r  and ends here.\r")); break;
            case 1: body = Cat(body, Chars("*NEW PAGE*\r")); break;
            case 2:
                // Attributed characters in the type's own form.
                body = Cat(body, docType == 3 ? Bytes{0xC2, 0x12, 0xC5, 0x13, 'x', 0xB2, 0x1F, 0x0D}
                                              : Bytes{0xC2, 0x02, 0xC5, 0x13, 'x', 0xA0, 0x01, 0x0D});
                break;
            case 3: body = Cat(body, Chars("   \r\r")); break;
            case 4:
                body = Cat(body, Chars(std::string(55, 'w') + "\rwrapped line *P x* after.\r"));
                break;
            default: body = Cat(body, Chars("*X plain star, and a short line.\r")); break;
        }
    }
    body.push_back(0x0E);
    return body;
}

pfstest::WriteDoc WithRunningLines(int docType) {
    pfstest::WriteDoc d;
    d.docType = docType;
    d.hfText = {"Header one", "Header two", "Footer one", "Footer two"};
    d.headerAttr = 0x03;
    d.footerAttr = 0x04;
    d.headerAlignWord = 0;
    d.footerAlignWord = 2;
    d.tabSlots = {{15, 20}, {16, 40}};
    return d;
}

TEST(WriteResume, WholeDocuments) {
    struct Case {
        const char* what;
        Bytes doc;
    };
    std::vector<Case> cases;
    {
        pfstest::WriteDoc d = WithRunningLines(1);
        d.body = pfstest::SampleWriteBody(1, 6000);
        cases.push_back({"type 1 sample with four running lines", d.Build()});
    }
    {
        pfstest::WriteDoc d = WithRunningLines(3);
        d.hfText = {"", "Header two", "Footer one", ""};
        d.body = pfstest::SampleWriteBody(3, 5000);
        cases.push_back({"type 3 sample with header line 2 and footer line 1", d.Build()});
    }
    for (int docType : {1, 2, 3}) {
        pfstest::WriteDoc d = WithRunningLines(docType);
        d.body = MixedBody(docType, 60);
        cases.push_back({docType == 1 ? "type 1 mixed" : docType == 2 ? "type 2 mixed" : "type 3 mixed",
                         d.Build()});
    }
    {
        pfstest::WriteDoc d;
        d.body = MixedBody(1, 40);
        const Bytes full = d.Build();
        cases.push_back({"no running lines, cut short", pfstest::Truncate(full, full.size() - 40)});
    }
    {
        pfstest::WriteDoc d = WithRunningLines(1);
        d.hfText[1] = "";
        d.body = Chars("\rOne line only, no end of text.");
        cases.push_back({"header 1, footers, one line", d.Build()});
    }
    // The text moved across the first window boundary a byte at a time.
    for (std::size_t shift = 960; shift < 1000; shift += 3) {
        pfstest::WriteDoc d = WithRunningLines(1);
        d.beforeText = Bytes(shift, '.');
        d.body = MixedBody(1, 12);
        cases.push_back({"mixed, shifted", d.Build()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfstest::ExpectResumable(c.doc, VW_TYPE_PFS_WRITE_A);
    }
}

// Documents cut anywhere, and documents with bytes of their text replaced
// by any others, still end and still resume at every break.
TEST(WriteResume, CutAndDamagedDocuments) {
    for (int docType : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "type " << docType);
        pfstest::WriteDoc d = WithRunningLines(docType);
        d.body = MixedBody(docType, 18);
        const Bytes full = d.Build();
        for (std::size_t size = pfstest::layout::kWriteHeaderSize; size < full.size(); size += 5) {
            SCOPED_TRACE(testing::Message() << "cut at " << size);
            pfstest::ExpectResumable(pfstest::Truncate(full, size), VW_TYPE_PFS_WRITE_A);
        }
        std::mt19937 random(static_cast<std::uint32_t>(docType));
        for (int variant = 0; variant < 60; ++variant) {
            SCOPED_TRACE(testing::Message() << "damaged variant " << variant);
            Bytes damaged = full;
            for (int n = 0; n < 4; ++n) {
                const std::size_t at = pfstest::layout::kWriteHeaderSize + 1 +
                                       random() % (full.size() - pfstest::layout::kWriteHeaderSize - 1);
                damaged[at] = static_cast<std::uint8_t>(random());
            }
            pfstest::ExpectResumable(damaged, VW_TYPE_PFS_WRITE_A);
        }
    }
}

// The full opening of a document with all four running lines, and a stop at
// a body paragraph: no reset of the indents, and the next read opens again.
TEST(WriteResume, OpeningAndStop) {
    pfstest::WriteDoc d = WithRunningLines(1);
    d.tabSlots.clear();
    d.body = Chars("\r   ab\r\rc\x0E");
    pfstest::Stream s(d.Build());
    ASSERT_EQ(s.Open(), 0);
    int paragraphBreaks = 0;
    s.rec.breakAnswer = [&](std::uint16_t code) { return code == 1 && ++paragraphBreaks == 5 ? 1 : 0; };
    const Events opening = {"StartTabs", "EndTabs", "Attr 2 off", "Attr 4 off", "Attr 3 off",
                            "Attr 11 off", "Attr 10 off", "Margins 1440 10080"};
    const Events defaults = {"Indents 0 0 0", "Align 1", "Size 24", "Spacing 1 240 0 0"};
    // DocType 1 keeps no attributes or alignment for its running lines:
    // they are centred.
    const Events hOn = {"Align 3"};
    const Events hOff = {};
    const Events fOn = {"Align 3"};
    const Events first =
        opening + Events{"Indents 0 0 0", "Align 1", "Break 6", "HdrFtr 1 3"} + hOn +
        CharsOf("Header one") + Events{"Break 1", "Indents 0 0 0", "Align 1"} + hOn +
        CharsOf("Header two") + Events{"Break 1"} + hOff +
        Events{"Break 7", "Indents 0 0 0", "Align 1", "Break 6", "HdrFtr 2 3"} + fOn +
        CharsOf("Footer one") + Events{"Break 1", "Indents 0 0 0", "Align 1"} + fOn +
        CharsOf("Footer two") + Events{"Break 1", "Break 7"} + defaults +
        CharsOf("ab") + Events{"Indents 432 0 432", "Break 1 -> stop"};
    const Events firstRead = s.Read();
    EXPECT_EQ(firstRead, first) << pfstest::Join(firstRead);
    const Events secondRead = s.Read();
    const Events second = opening + defaults + Events{"Break 1"} + CharsOf("c") + Events{"Break 2"};
    EXPECT_EQ(secondRead, second) << pfstest::Join(secondRead);
}

// A save area handed back with garbage in it: the reads still end.
TEST(WriteResume, GarbageSaveAreaEnds) {
    pfstest::WriteDoc d = WithRunningLines(1);
    d.body = MixedBody(1, 10);
    const Bytes doc = d.Build();
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"all pending bits", 10, {0xFF, 0xFF}},
        {"unknown pending bits", 10, {0xE0, 0xFF}},
        {"hfAttr and hfOpen", 15, {0xFF}},
        {"attrState", 14, {0xFF}},
        {"margins", 4, {0x00, 0x80, 0xFF, 0x7F}},
        {"savedPos past the end", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfstest::Stream s(doc);
        ASSERT_EQ(s.Open(), 0);
        std::vector<std::uint8_t> area = s.Snapshot();
        for (std::size_t i = 0; i < c.bytes.size(); ++i) area[c.offset + i] = c.bytes[i];
        s.Restore(area);
        s.rec.breakAnswer = [](std::uint16_t) { return 1; };
        const Events all = s.ReadToEnd(2000);
        EXPECT_TRUE(pfstest::EndsDocument(all));
    }
}

}  // namespace
}  // namespace text1test
