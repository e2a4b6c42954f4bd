// Whole documents of DocTypes 4 and 5 and of First Choice 2.0 and 3.0,
// opened and read through the entry points: resumption at every break and
// from every snapshot, and documents cut short anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/docbuilder.h"
#include "support/resume.h"
#include "support/stream.h"

namespace text2 {
namespace {

using pfstest::B;
using pfstest::Bytes;
using pfstest::operator+;

Bytes X(std::initializer_list<std::uint8_t> bytes) { return Bytes(bytes); }

struct Doc {
    const char* name;
    Bytes bytes;
    std::int16_t typeId;
    std::size_t headerSize;
    std::size_t truncateStep;  // every byte for the documents made by hand
};

Bytes Types45(int docType, Bytes body, bool headerLines) {
    pfstest::WriteDoc d;
    d.docType = docType;
    if (headerLines) d.hfText = {"Header one", "", "Footer one", "Footer two"};
    d.body = std::move(body);
    return d.Build();
}

Bytes FirstChoice(char version, Bytes body, bool headerLines) {
    pfstest::FirstChoiceDoc d;
    d.version = version;
    d.tabColumns = {15, 20, 40};
    if (headerLines) {
        d.hfText = {"Head", "Head two", "", "Foot"};
        d.headerAttrLetters = {'B', 'U'};
    }
    d.body = std::move(body);
    return d.Build();
}

// Indented paragraphs followed by plain ones, dropped lines with
// attributes, blank lines, a format record, commands and double spacing.
Bytes HandTypes45Body() {
    return X({0x03, 0x20, 0x20}) + B("Indented and double") + X({0x00}) + B("spaced.") +
           X({0x01}) + B("Plain after it.") + X({0x00, 0x20, 0x20, 0x20, 0x00, 0x02}) +
           B("Kept") + X({0x02, 0xC4, 0x02, 0xC5, 0x01}) + B(" dropped") +
           X({0x01, 0x07, 0x06, 0x02, 0x01, 0x02, 0x03, 0x20, 0x20, 0x20, 0x20}) + B("Four *N* in") +
           X({0x00, 0x20}) + B("One less, ") + X({0xC2, 0x04, 0xE9, 0x40}) +
           X({0x03}) + B("Last.") + X({0x01, 0x01, 0x0E});
}

Bytes HandFirstChoice2Body() {
    return B("     A first line that is long enough to be wrapped at the ") + X({0x0C}) +
           B("  margin and goes on.") + X({0x0D, 0x0D}) + B("Bold ") +
           X({0xC2, 0x02, 0xEF, 0x02, 0xEC, 0x02, 0xE4, 0x02}) + B(" and raised ") +
           X({0xF2, 0x40, 0x04, 0xE1, 0x40, 0x04}) + X({0x0C}) + B("*NEW PAGE* next.") +
           X({0x0C, 0x0C}) + B("   End.") + X({0x0C, 0x0E});
}

Bytes HandFirstChoice3Body() {
    Bytes ruler = X({0x0C, 0, 0, 0}) + B("--[--T---T---]") + X({0x0D});
    return X({0x50, 0x00}) + B("    First line of a paragraph ") + X({0x0D}) + ruler +
           X({0x50, 0x01}) + B("  and its last.") + X({0x0D}) + X({0x08}) + B("---") +
           X({0x0D, 0x50, 0x01}) + B("Under ") + X({0xF5, 0x01, 0xEE, 0x01, 0xE4, 0x41, 0x02}) +
           X({0x0D, 0x50, 0x01, 0x0D}) + X({0x0C, 0, 0, 0}) + B("[") + Bytes(120, 'T') + B("]") +
           X({0x0D, 0x50, 0x01}) + B("After the full ruler.") + X({0x0D, 0x0E});
}

// The sample body of a type 5 document with its margin records restating
// the margins the header gives (9 and 69): the host hears of margins at the
// start of a read only, so a record that changed them would show at a
// different paragraph depending on where the host stopped.
Bytes Type5Sample() {
    Bytes body = pfstest::SampleWriteBody(5, 2500);
    const Bytes record{0x07, 0x05, 0x01, 0x0B, 0x47};
    for (auto at = std::search(body.begin(), body.end(), record.begin(), record.end());
         at != body.end(); at = std::search(at, body.end(), record.begin(), record.end())) {
        at[3] = 0x0A;
        at[4] = 0x46;
    }
    return Types45(5, body, false);
}

std::vector<Doc> Documents() {
    constexpr std::int16_t kType4 = VW_TYPE_PROFESSIONAL_WRITE_1;
    constexpr std::int16_t kType5 = VW_TYPE_PROFESSIONAL_WRITE_2;
    constexpr std::int16_t kFc2 = VW_TYPE_FIRST_CHOICE_2;
    constexpr std::int16_t kFc3 = VW_TYPE_FIRST_CHOICE_3;
    return {
        {"type 4 sample", Types45(4, pfstest::SampleWriteBody(4, 2500), true), kType4, 1024, 7},
        {"type 5 sample", Type5Sample(), kType5, 1024, 7},
        {"type 4 by hand", Types45(4, HandTypes45Body(), true), kType4, 1024, 1},
        {"type 5 by hand", Types45(5, HandTypes45Body(), false), kType5, 1024, 1},
        {"First Choice 2.0 sample",
         FirstChoice('2', pfstest::SampleFirstChoiceBody('2', 2500), true), kFc2, 512, 7},
        {"First Choice 2.0 by hand", FirstChoice('2', HandFirstChoice2Body(), false), kFc2, 512, 1},
        {"First Choice 3.0 sample",
         FirstChoice('3', pfstest::SampleFirstChoiceBody('3', 2500), true), kFc3, 512, 7},
        {"First Choice 3.0 by hand", FirstChoice('3', HandFirstChoice3Body(), true), kFc3, 512, 1},
    };
}

TEST(Documents, ResumeAtEveryBreakAndSnapshot) {
    for (const Doc& d : Documents()) {
        SCOPED_TRACE(d.name);
        pfstest::ExpectResumable(d.bytes, d.typeId);
    }
}

TEST(Documents, EveryTruncationEndsTheDocument) {
    for (const Doc& d : Documents()) {
        SCOPED_TRACE(d.name);
        for (std::size_t size = d.headerSize; size < d.bytes.size(); size += d.truncateStep) {
            pfstest::Stream s(pfstest::Truncate(d.bytes, size));
            ASSERT_EQ(s.Open(d.typeId), 0) << "size " << size;
            const std::vector<std::string> events = s.ReadToEnd(4);
            ASSERT_FALSE(events.empty());
            ASSERT_EQ(events.back(), "Break 2") << "size " << size;
        }
    }
}

TEST(Documents, TruncatedDocumentsResume) {
    for (const Doc& d : Documents()) {
        SCOPED_TRACE(d.name);
        for (std::size_t size = d.headerSize; size < d.bytes.size(); size += 97) {
            SCOPED_TRACE("size " + std::to_string(size));
            pfstest::ExpectResumable(pfstest::Truncate(d.bytes, size), d.typeId);
        }
    }
}

// A host that hands out a few bytes per read makes every record, attribute
// prefix, push-back and lookahead straddle a refill of the window.
TEST(Documents, ShortHostReadsChangeNothing) {
    for (const Doc& d : Documents()) {
        SCOPED_TRACE(d.name);
        pfstest::Stream whole(d.bytes);
        ASSERT_EQ(whole.Open(d.typeId), 0);
        const std::vector<std::string> expected = whole.ReadToEnd(4);
        for (std::uint32_t piece : {1u, 2u, 3u, 5u, 1000u}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            pfstest::Stream s(d.bytes);
            s.mem.maxRead = piece;
            ASSERT_EQ(s.Open(d.typeId), 0);
            EXPECT_EQ(s.ReadToEnd(4), expected);
            if (piece == 1) {
                EXPECT_GT(s.mem.reads, static_cast<int>(d.bytes.size() - d.headerSize));
            }
        }
    }
}

// The first paragraph of a type 4/5 document is indented; the host stops
// after it, keeps a snapshot, and comes back to it later: the second
// paragraph, without indents, resets them in both reads.
TEST(Documents, LastIndentTravelsWithTheSnapshot) {
    const Bytes doc = Types45(4, X({0x01, 0x20, 0x20}) + B("A") + X({0x01}) + B("B") +
                                     X({0x00, 0x0E}),
                              false);
    pfstest::Stream s(doc);
    ASSERT_EQ(s.Open(VW_TYPE_PROFESSIONAL_WRITE_1), 0);
    s.rec.breakAnswer = [](std::uint16_t code) { return code == 1 ? 1 : 0; };
    const std::vector<std::string> first = s.Read();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), "Break 1 -> stop");
    const std::vector<std::uint8_t> snapshot = s.Snapshot();
    const std::vector<std::string> second = s.Read();
    const auto reset = std::find(second.begin(), second.end(), "Char 'B'");
    ASSERT_NE(reset, second.end());
    EXPECT_EQ(std::vector<std::string>(reset, second.end()),
              (std::vector<std::string>{"Char 'B'", "Indents 0 0 0", "Break 1 -> stop"}));

    pfstest::Stream fresh(doc);
    ASSERT_EQ(fresh.Open(VW_TYPE_PROFESSIONAL_WRITE_1), 0);
    fresh.rec.breakAnswer = s.rec.breakAnswer;
    ASSERT_EQ(fresh.Restore(snapshot), 0);
    EXPECT_EQ(fresh.Read(), second);
}

}  // namespace
}  // namespace text2
