/*
 * Runs VwStreamOpen and VwStreamRead over small documents built in memory and checks what they
 * leave behind: the return value, the fields of the ProcData record, the file position and the
 * recorded events. An open recognises the document, fills the record and stops the file at the
 * first byte of text; a read then sends the tab table and hands over to the reader for that
 * variant. The order matters, since reads move the file and change the record, so tests that
 * compare two runs open again or use a new Stream. Expected events are plain strings in the order
 * they were sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "filter/procdata.h"
#include "header/tabtable.h"
#include "support/docbuilder.h"
#include "support/memfile.h"
#include "support/stream.h"
#include "text/fc2text.h"
#include "text/fc3text.h"
#include "text/types45text.h"
#include "text/writetext.h"

namespace {

using pfstest::B;
using pfstest::Bytes;
using pfstest::FirstChoiceDoc;
using pfstest::Stream;
using pfstest::Truncate;
using pfstest::WriteDoc;
using pfstest::operator+;

// Closes the bodies made by Write and FirstChoice. Several cases further down leave it out on
// purpose, so that the text ends where the file ends.
constexpr std::uint8_t kEndOfText = 0x0E;

// Gives the smallest Write document of the wanted type. Its text starts with 'T', which lets a
// test prove where an open stopped by reading a single byte.
WriteDoc Write(int type) {
    WriteDoc d;
    d.docType = type;
    d.body = B("Text") + Bytes{kEndOfText};
    return d;
}

// Takes the version as a character, not a number: '2' and '3' are the two versions told apart, and
// the tests pass others such as '1' or '7' to reach the fallback.
FirstChoiceDoc FirstChoice(char version) {
    FirstChoiceDoc d;
    d.version = version;
    d.body = B("Text") + Bytes{kEndOfText};
    return d;
}

// The events of a read up to and including its EndTabs.
std::vector<std::string> TabPrefix(const std::vector<std::string>& events) {
    std::vector<std::string> out;
    for (const std::string& e : events) {
        out.push_back(e);
        // The push comes before this test, so EndTabs is part of the result and the result's size
        // is the index of the first event after the table. Without an EndTabs the whole list comes
        // back, which then fails to match an expected table.
        if (e == "EndTabs") break;
    }
    return out;
}

// Pairs each type id with each document to show that the two are independent: the id alone picks
// the name, and the document alone decides the answer. A First Choice document opened as 1012
// therefore still reports "PFS: WRITE A" and succeeds.
TEST(VwStreamOpen, FilterInfoNamesTheKindTheHostAskedFor) {
    struct Case {
        std::int16_t typeId;
        const char* name;
    };
    // The last five rows are ids without a name of their own, including the neighbours 1011 and
    // 1018 of the known range, and they fall back to the First Choice 3.0 name.
    const Case cases[] = {
        {1012, "PFS: WRITE A"},          {1013, "PFS: WRITE B"},
        {1014, "Professional Write 1"},  {1015, "Professional Write 2"},
        {1016, "IBM Writing Assistant"}, {1017, "PFS: First Choice 2.0"},
        {1058, "PFS: First Choice 3.0"}, {9999, "PFS: First Choice 3.0"},
        {1011, "PFS: First Choice 3.0"}, {1018, "PFS: First Choice 3.0"},
        {0, "PFS: First Choice 3.0"},    {-1, "PFS: First Choice 3.0"},
    };
    struct Doc {
        const char* what;
        Bytes bytes;
        std::int16_t answer;
    };
    const Doc docs[] = {
        {"Write document", Write(1).Build(), 0},
        {"First Choice document", FirstChoice('2').Build(), 0},
        {"unrecognised document", Bytes(2000, 0x20), -1},
    };
    for (const Doc& doc : docs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(doc.what) + ", type id " + std::to_string(c.typeId));
            Stream s(doc.bytes);
            FilterInfo info;
            // A non-zero fill makes stray writes visible. With a zeroed struct, padding the name
            // with zeros to the end of the array could not be told from leaving those bytes alone.
            std::memset(&info, 0xCC, sizeof info);
            EXPECT_EQ(s.Open(c.typeId, &info), doc.answer);
            EXPECT_EQ(info.infoWord1, 120);
            EXPECT_EQ(info.infoWord2, 1);
            EXPECT_STREQ(info.typeName, c.name);
            // The name is copied with its NUL and nothing after it.
            const std::size_t used = std::strlen(c.name) + 1;
            for (std::size_t i = used; i < sizeof info.typeName; ++i) {
                EXPECT_EQ(static_cast<unsigned char>(info.typeName[i]), 0xCC) << "byte " << i;
            }
        }
    }
}

// The id passed is the same for all the documents, so docType can only come from the file's
// content. The Write rows also expect fcVersion 2, and a First Choice version byte other than '3'
// gives 2 as well.
TEST(VwStreamOpen, EachVariant) {
    struct Case {
        const char* what;
        Bytes bytes;
        int docType;
        int fcVersion;
        int skipFirstCr;
        // Zero for Write documents, whose text start is found by searching for the mark, and 512
        // for First Choice, where it equals the text start.
        std::uint32_t savedPos;
        std::uint32_t textStart;   // where the file stands after the open
        std::array<std::uint32_t, 4> hfTextPos;
    };
    // Offsets of the four header and footer lines within the file. The Write ones are unevenly
    // spaced (74, 82, 74), while the First Choice ones are 82 apart, so neither table can stand in
    // for the other.
    constexpr std::array<std::uint32_t, 4> kWriteHf{329, 403, 485, 559};
    constexpr std::array<std::uint32_t, 4> kFirstChoiceHf{29, 111, 193, 275};
    const Case cases[] = {
        {"type 1", Write(1).Build(), 1, 2, 1, 0, 1025, kWriteHf},
        {"type 2", Write(2).Build(), 2, 2, 1, 0, 1025, kWriteHf},
        {"type 3", Write(3).Build(), 3, 2, 1, 0, 1025, kWriteHf},
        {"type 4", Write(4).Build(), 4, 2, 1, 0, 1025, kWriteHf},
        {"type 5", Write(5).Build(), 5, 2, 1, 0, 1025, kWriteHf},
        {"First Choice 2.0", FirstChoice('2').Build(), 6, 2, 0, 512, 512, kFirstChoiceHf},
        {"First Choice 3.0", FirstChoice('3').Build(), 6, 3, 0, 512, 512, kFirstChoiceHf},
        {"First Choice, other version byte", FirstChoice('1').Build(), 6, 2, 0, 512, 512, kFirstChoiceHf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both passes must give the same record, since the caller may pass a null FilterInfo and
        // the open must not depend on it.
        for (bool withInfo : {false, true}) {
            SCOPED_TRACE(withInfo ? "with FilterInfo" : "with a null FilterInfo");
            Stream s(c.bytes);
            FilterInfo info{};
            ASSERT_EQ(s.Open(VW_TYPE_PFS_WRITE_A, withInfo ? &info : nullptr), 0);
            const ProcData* p = s.proc;
            EXPECT_EQ(p->doc.docType, c.docType);
            EXPECT_EQ(p->doc.fcVersion, c.fcVersion);
            EXPECT_EQ(p->save.skipFirstCr, c.skipFirstCr);
            EXPECT_EQ(p->save.charSize, 24);
            EXPECT_EQ(p->save.savedPos, c.savedPos);
            for (int n = 0; n < 4; ++n) EXPECT_EQ(p->doc.hfTextPos[n], c.hfTextPos[n]) << "line " << n;
            EXPECT_EQ(pfs::TellBufferedFile(s.file), c.textStart);
            // What VwStreamTell then stores.
            const Bytes area = s.Snapshot();
            std::uint32_t told = 0;
            // The position sits in the first four bytes of the save area. It is copied out because
            // a byte vector should not be read through an integer pointer.
            std::memcpy(&told, area.data(), sizeof told);
            EXPECT_EQ(told, c.textStart);
            // Comes last because GetByte moves the file on by one, which would spoil the position
            // checks above.
            EXPECT_EQ(pfs::GetByte(s.file), 'T');
        }
    }
}

TEST(VwStreamOpen, FindsTheWriteText) {
    // Two margin records back to back. The second byte of each is its full length, 5 and then 8,
    // and the margins are stored one too high: 0x06 and 0x4B give 5 and 74, then 0x0B and 0x47
    // give 10 and 70. The final 1, 2, 3 pad out the longer record and must be skipped, or they
    // would be read as text.
    const Bytes twoRecords = {0x07, 0x05, 0x01, 0x06, 0x4B, 0x07, 0x08, 0x01, 0x0B, 0x47, 1, 2, 3};
    struct Case {
        const char* what;
        int docType;
        Bytes beforeText;
        Bytes body;
        bool dropMark;          // the file ends before the 0x0C
        std::size_t truncateAt; // 0: whole file
        int left, right;        // margins after the open
        // Wider than a byte so that it can also hold pfs::kEndOfFile, which must stay distinct
        // from a real 0xFF in the text.
        std::uint16_t first;    // the first byte read after the open
    };
    // The header's margins are 30 and 40; records at the text start change them.
    const Case cases[] = {
        {"two records then A: both applied, the later winning", 1, {}, twoRecords + B("A"), false, 0,
         10, 70, 'A'},
        {"one record on a type 4 document", 4, {}, Bytes{0x07, 0x05, 0x01, 0x06, 0x4B} + B("A"), false, 0,
         5, 74, 'A'},
        {"bytes before the mark are passed over", 2, B("junk\x07\x05\x01\x02\x03"), B("B"), false, 0,
         30, 40, 'B'},
        {"a byte 0xFF does not end the search", 3, {0xFF, 0xFF, 0x0D}, B("C"), false, 0, 30, 40, 'C'},
        {"only the first mark is passed", 5, {}, Bytes{0x0C} + B("D"), false, 0, 9, 69, 0x0C},
        {"the text begins with a carriage return", 1, {}, Bytes{0x0D} + B("E"), false, 0, 30, 40, 0x0D},
        {"document ends right after the mark", 1, {}, {}, false, 0, 30, 40, pfs::kEndOfFile},
        {"document ends right after its records", 2, {}, twoRecords, false, 0, 10, 70,
         pfs::kEndOfFile},
        {"document ends inside a record", 4, {}, {0x07, 0x09, 0x01, 0x15}, false, 0, 20, -2,
         pfs::kEndOfFile},
        {"no mark in the text region", 1, B("no mark here"), {}, true, 0, 30, 40, pfs::kEndOfFile},
        {"no text region at all", 3, {}, {}, false, 700, 30, 40, pfs::kEndOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDoc doc;
        doc.docType = c.docType;
        // The header words, too, are one higher than the margin they stand for: 31 becomes 30 and
        // 41 becomes 40.
        doc.leftMarginWord = 31;
        doc.rightMarginWord = 41;
        doc.beforeText = c.beforeText;
        doc.body = c.body;
        Bytes bytes = doc.Build();
        // The text region starts at offset 1024, so this cut keeps the bytes in front of the mark
        // and drops the mark with all that follows it.
        if (c.dropMark) bytes = Truncate(bytes, 1024 + c.beforeText.size());
        if (c.truncateAt != 0) bytes = Truncate(bytes, c.truncateAt);
        Stream s(bytes);
        // A document without a mark, or even without a text region, still opens with 0. The lack
        // of text shows only when the next byte is read.
        ASSERT_EQ(s.Open(), 0);
        EXPECT_EQ(s.proc->save.leftMargin, c.left);
        EXPECT_EQ(s.proc->save.rightMargin, c.right);
        EXPECT_EQ(pfs::GetByte(s.file), c.first);
    }
}

// The mark, the records and the first byte of text placed before, on and
// after the end of the first and second reading windows.
TEST(VwStreamOpen, FindsTheWriteTextAcrossWindowEnds) {
    const Bytes records = {0x07, 0x05, 0x01, 0x06, 0x4B, 0x07, 0x08, 0x01, 0x0B, 0x47, 1, 2, 3};
    for (std::size_t windowEnd : {2048u, 4096u}) {
        // The mark and its 13 bytes of records take 14 bytes, so the text begins at markAt + 14.
        // Starting 16 before the window end puts everything inside the window (for 2048: mark at
        // 2032, text at 2046). Each step then moves one more byte across, until the mark itself
        // lies past the end.
        for (std::size_t markAt = windowEnd - 16; markAt <= windowEnd + 2; ++markAt) {
            SCOPED_TRACE("mark at " + std::to_string(markAt));
            WriteDoc doc = Write(1);
            doc.leftMarginWord = 31;
            doc.rightMarginWord = 41;
            // The filler holds neither a mark nor the first byte of a record, so the search has to
            // run through all of it, refilling the window on the way.
            doc.beforeText = Bytes(markAt - 1024, 0xFF);
            doc.body = records + B("A") + Bytes{kEndOfText};
            Stream s(doc.Build());
            ASSERT_EQ(s.Open(), 0);
            EXPECT_EQ(s.proc->save.leftMargin, 10);
            EXPECT_EQ(s.proc->save.rightMargin, 70);
            EXPECT_EQ(pfs::TellBufferedFile(s.file), markAt + 1 + records.size());
            EXPECT_EQ(pfs::GetByte(s.file), 'A');
        }
    }
}

// The instance record from its start up to the callback table.
Bytes ClearedPart(const ProcData* proc) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(proc);
    // The copy stops at soRtn because the callbacks belong to the host and are checked separately.
    // A field placed after that table would not be covered by this comparison.
    return Bytes(p, p + offsetof(ProcData, soRtn));
}

TEST(VwStreamOpen, TwoOpensInARowGiveTheSameResult) {
    // Both documents carry tab stops, header or footer text and a non-default header setting, so
    // that the first open has something to store that a second one could get wrong.
    const Bytes docs[] = {
        [] {
            WriteDoc d = Write(4);
            d.tabSlots = {{15, 9}, {16, 3}};
            d.hfText = {"Head", "", "", "Foot"};
            d.headerAttr = 3;
            return d.Build();
        }(),
        [] {
            FirstChoiceDoc d = FirstChoice('3');
            d.tabColumns = {4, 8};
            d.hfText = {"", "Head", "", ""};
            d.headerAlign = 'C';
            return d.Build();
        }(),
    };
    for (const Bytes& bytes : docs) {
        Stream s(bytes);
        // Taken before the first open: these values are set up by the host's side, and both opens
        // have to leave them untouched.
        const std::vector<SoRoutine> callbacks(s.proc->soRtn, s.proc->soRtn + SO_ID_COUNT);
        const std::uint32_t user1 = s.proc->user1;
        const std::uint32_t user2 = s.proc->user2;

        ASSERT_EQ(s.Open(), 0);
        const Bytes once = ClearedPart(s.proc);
        // Whatever a read or a restored save area left behind is cleared.
        s.Read();
        std::vector<std::uint8_t> junk(VW_SAVEAREA_SIZE, 0xAB);
        // Overwrites the saved state with 0xAB bytes. The next two lines spoil fields under doc
        // directly, so both halves of the record are dirty before the second open.
        VwSetData(junk.data(), s.proc);
        s.proc->doc.footerAlign = 7;
        s.proc->doc.hfTextLen[2] = 99;
        ASSERT_EQ(s.Open(), 0);
        EXPECT_EQ(ClearedPart(s.proc), once);
        EXPECT_EQ(std::vector<SoRoutine>(s.proc->soRtn, s.proc->soRtn + SO_ID_COUNT), callbacks);
        EXPECT_EQ(s.proc->user1, user1);
        EXPECT_EQ(s.proc->user2, user2);
        // And the stream is where the first open left it.
        s.rec.Take();
        // A new Stream on the same bytes serves as the reference. Only the tab tables are
        // compared.
        EXPECT_EQ(TabPrefix(s.Read()), TabPrefix([&] {
                      Stream fresh(bytes);
                      fresh.Open();
                      return fresh.Read();
                  }()));
    }
}

// A refusal still fills in the FilterInfo for the kind asked for, and leaves docType 0. Reading in
// that state is allowed and sends an empty tab table each time, with no text after it.
TEST(VwStreamOpen, RefusedOpen) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"WRD PC with version 3", [] {
             WriteDoc d = Write(1);
             d.versionByte = '3';
             return d.Build();
         }()},
        {"lower-case signature", [] {
             WriteDoc d = Write(3);
             d.signature = "ibm   ";
             return d.Build();
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.bytes);
        FilterInfo info{};
        EXPECT_EQ(s.Open(VW_TYPE_PROFESSIONAL_WRITE_2, &info), -1);
        EXPECT_STREQ(info.typeName, "Professional Write 2");
        EXPECT_EQ(info.infoWord1, 120);
        EXPECT_EQ(info.infoWord2, 1);
        EXPECT_EQ(s.proc->doc.docType, 0);
        const std::vector<std::string> empty{"StartTabs", "EndTabs"};
        EXPECT_EQ(s.Read(), empty);
        EXPECT_EQ(s.Read(), empty);
    }
}

TEST(VwStreamOpen, RefusedAfterAnOpenDocumentForgetsIt) {
    WriteDoc doc = Write(2);
    // The tab stop and the header line exist to be forgotten: if the failed open kept them, the
    // later read would send a "Tab" event or hfPending would still be set.
    doc.tabSlots = {{15, 10}};
    doc.hfText = {"Head", "", "", ""};
    Stream s(doc.Build());
    ASSERT_EQ(s.Open(), 0);

    // The same record opened on another file that is no document.
    pfstest::MemoryFile other(Bytes(3000, 'x'));
    BufferedFile* otherFile = pfs::CreateBufferedFile(other.Host());
    ASSERT_NE(otherFile, nullptr);
    EXPECT_EQ(VwStreamOpen(otherFile, VW_TYPE_PFS_WRITE_B, nullptr, nullptr, s.proc), -1);
    EXPECT_EQ(s.proc->doc.docType, 0);
    EXPECT_EQ(s.proc->save.hfPending, 0);
    s.rec.Take();
    VwStreamRead(otherFile, s.proc);
    EXPECT_EQ(s.rec.Take(), (std::vector<std::string>{"StartTabs", "EndTabs"}));
    // This file was created here and not by the Stream, so the test has to free it itself.
    pfs::FreeBufferedFile(otherFile);
}

TEST(VwStreamRead, SendsTheTabTableFirst) {
    std::vector<std::string> thirty{"StartTabs"};
    // A column is 144 units wide, and the stops stand at every second column, so the list runs
    // from 0 to 29 * 2 * 144 = 8352.
    for (int c = 0; c < 30; ++c) thirty.push_back("Tab 1 0 " + std::to_string(c * 2 * 144));
    thirty.push_back("EndTabs");
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::string> expected;
    };
    // Stops go out by rising column, whatever their slot order. In the type 1 row, slots 20, 5, 5,
    // 12 become 720, 720, 1728, 2880, the two at column 5 keeping their order. Columns are signed,
    // so 0xFFFE is -2 and gives -288.
    const Case cases[] = {
        {"type 1 with ordinary and decimal stops",
         [] {
             WriteDoc d = Write(1);
             d.tabSlots = {{15, 20}, {16, 5}, {15, 5}, {16, 12}};
             return d.Build();
         }(),
         {"StartTabs", "Tab 4 46 720", "Tab 1 0 720", "Tab 4 46 1728", "Tab 1 0 2880", "EndTabs"}},
        {"type 4 with a negative column",
         [] {
             WriteDoc d = Write(4);
             d.tabSlots = {{15, 0xFFFE}, {15, 1}};
             return d.Build();
         }(),
         {"StartTabs", "Tab 1 0 -288", "Tab 1 0 144", "EndTabs"}},
        {"type 5 has no stops",
         [] {
             WriteDoc d = Write(5);
             d.tabSlots = {{15, 20}};
             return d.Build();
         }(),
         {"StartTabs", "EndTabs"}},
        {"type 2 with 40 stops sends 30",
         [] {
             WriteDoc d = Write(2);
             // The slots run downwards from column 78 to 0. Expecting columns 0 to 58 shows that
             // the limit of 30 applies after sorting: keeping the first 30 slots instead would
             // give columns 20 to 78.
             for (int c = 0; c < 40; ++c) d.tabSlots.push_back({15, static_cast<std::uint16_t>(78 - 2 * c)});
             return d.Build();
         }(),
         thirty},
        {"First Choice 2.0 ruler",
         [] {
             FirstChoiceDoc d = FirstChoice('2');
             d.tabColumns = {10, 0};
             return d.Build();
         }(),
         {"StartTabs", "Tab 1 0 0", "Tab 1 0 1440", "EndTabs"}},
        {"First Choice 3.0 ruler with 40 stops sends 30",
         [] {
             FirstChoiceDoc d = FirstChoice('3');
             for (int c = 0; c < 40; ++c) d.tabColumns.push_back(2 * c);
             return d.Build();
         }(),
         thirty},
        {"First Choice byte ruler",
         [] {
             FirstChoiceDoc d = FirstChoice('1');
             d.tabColumns = {98};
             return d.Build();
         }(),
         {"StartTabs", "Tab 1 0 14112", "EndTabs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.bytes);
        ASSERT_EQ(s.Open(), 0);
        const std::vector<std::string> first = s.Read();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(TabPrefix(first), c.expected);
        // Every read begins with the table, also one past the end of the text.
        EXPECT_EQ(TabPrefix(s.Read()), c.expected);
    }
}

}  // namespace

namespace {

// Which reader a read reached shows in what follows the tab table: the
// reader of types 4 and 5 sends the margins before the attribute state, the
// others the attribute state first; only the First Choice 3.0 reader reads
// a ruler line and sends a second tab table.
TEST(VwStreamRead, HandsEachVariantToItsReader) {
    // Used for all the First Choice versions, so the difference in outcome comes from the version
    // byte and not from the body.
    const Bytes rulerLine = {0x0C, 0, 0, 0, '[', ' ', 'T', ']', 0x0D, kEndOfText};
    struct Case {
        const char* what;
        Bytes bytes;
        const char* afterTabs;
        bool rulerRead;
    };
    auto write = [](int type) { return Write(type).Build(); };
    auto firstChoice = [&](char version) {
        FirstChoiceDoc d = FirstChoice(version);
        d.body = rulerLine;
        return d.Build();
    };
    // The margins are columns times 144: 10 and 70 for type 4, 9 and 69 for type 5.
    const Case cases[] = {
        {"type 1", write(1), "Attr 2 off", false},
        {"type 2", write(2), "Attr 2 off", false},
        {"type 3", write(3), "Attr 2 off", false},
        {"type 4", write(4), "Margins 1440 10080", false},
        {"type 5", write(5), "Margins 1296 9936", false},
        {"First Choice 2.0", firstChoice('2'), "Attr 2 off", false},
        {"First Choice 3.0", firstChoice('3'), "Attr 2 off", true},
        {"First Choice, other version byte", firstChoice('7'), "Attr 2 off", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.bytes);
        ASSERT_EQ(s.Open(), 0);
        const std::vector<std::string> events = s.Read();
        const std::size_t tabs = TabPrefix(events).size();
        // Guards the index below: if nothing followed the table, events[tabs] would read past the
        // end.
        ASSERT_LT(tabs, events.size());
        EXPECT_EQ(events[tabs], c.afterTabs);
        // The search starts behind the first table, whose own StartTabs would otherwise always be
        // found.
        const bool secondTable =
            std::find(events.begin() + static_cast<std::ptrdiff_t>(tabs), events.end(), "StartTabs") !=
            events.end();
        EXPECT_EQ(secondTable, c.rulerRead);
    }
}

// The same check without relying on how the readers' openings differ: a
// read sends exactly what the tab table and the variant's own reader send
// when called directly, and the document's body is one on which the other
// readers would send something else.
TEST(VwStreamRead, ProducesWhatTheVariantsReaderProduces) {
    struct Reader {
        const char* name;
        void (*read)(BufferedFile*, ProcData*);
    };
    const Reader readers[] = {
        {"Write text reader", &pfs::ReadWriteText},
        {"reader of types 4 and 5", &pfs::ReadTypes4And5Text},
        {"First Choice 2.0 reader", &pfs::ReadFirstChoice2Text},
        {"First Choice 3.0 reader", &pfs::ReadFirstChoice3Text},
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int reader;  // index into readers
    };
    auto write = [](int type) {
        WriteDoc d;
        d.docType = type;
        d.tabSlots = {{15, 20}};
        d.body = pfstest::SampleWriteBody(type, 600);
        return d.Build();
    };
    // The version byte and the style of the body are set apart, so that a 3.0 body can be given
    // version '4'. That row must reach the 2.0 reader, which proves that the byte decides and not
    // the content.
    auto firstChoice = [](char version, char bodyVersion) {
        FirstChoiceDoc d;
        d.version = version;
        d.tabColumns = {20};
        d.body = pfstest::SampleFirstChoiceBody(bodyVersion, 600);
        return d.Build();
    };
    const Case cases[] = {
        {"type 1", write(1), 0},
        {"type 2", write(2), 0},
        {"type 3", write(3), 0},
        {"type 4", write(4), 1},
        {"type 5", write(5), 1},
        {"First Choice 2.0", firstChoice('2', '2'), 2},
        {"First Choice 3.0", firstChoice('3', '3'), 3},
        {"First Choice, version byte 0", firstChoice('0', '2'), 2},
        {"First Choice 3.0 body, version byte 4", firstChoice('4', '3'), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.bytes);
        ASSERT_EQ(s.Open(), 0);
        const std::vector<std::string> events = s.Read();
        // A single read must reach the end of the document. If it stopped earlier, the comparison
        // below would cover only part of the text.
        ASSERT_TRUE(pfstest::EndsDocument(events)) << pfstest::Join(events);
        // The bound has to match the number of entries in readers; one added there would go
        // untested until this is raised.
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(readers[r].name);
            // Each reader gets a Stream of its own, because a reader uses up the file and changes
            // the record. The open puts the file at the text, and the Take after it drops earlier
            // events.
            Stream direct(c.bytes);
            ASSERT_EQ(direct.Open(), 0);
            direct.rec.Take();
            // Sent by hand because the readers do not send the opening table themselves; it has to
            // come first to match the order of a full read.
            pfs::SendTabTable(direct.proc);
            readers[r].read(direct.file, direct.proc);
            const std::vector<std::string> expected = direct.rec.Take();
            if (r == c.reader) {
                EXPECT_EQ(events, expected);
            } else {
                // Checks the sample itself. If a wrong reader gave the same events, the match with
                // the right one would prove nothing about which was called.
                EXPECT_NE(events, expected) << "this document does not tell the readers apart";
            }
        }
    }
}

}  // namespace
