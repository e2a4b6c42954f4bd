/*
 * Checks how the tab table in ProcData's save area is built and sent. BuildTabTable sorts and
 * merges two column lists into tabPos, tabKind and tabCount; SendTabTable passes the stored stops
 * to the host one record at a time. The send tests fill the table directly through SetTable, so
 * they can use orders and counts that a build would not leave. Two of them put their own routine
 * in place of the host's tab-stop routine to look at the record itself; those routines append to
 * file-level vectors, which have to be cleared before each send.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "facts.h"
#include "header/tabtable.h"

namespace {

using headertest::TabSummary;

// A negative step counts down: Range(154, 78, -2) runs from 154 to 0.
std::vector<std::uint16_t> Range(int from, int count, int step = 1) {
    std::vector<std::uint16_t> out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint16_t>(from + i * step));
    return out;
}

std::string Listed(const std::vector<int>& cols, const char* suffix = "") {
    std::string out;
    for (int c : cols) out += (out.empty() ? "" : " ") + std::to_string(c) + suffix;
    return out;
}

struct BuildCase {
    const char* what;
    std::vector<std::uint16_t> ordinary;
    std::vector<std::uint16_t> decimal;
    std::string expected;
};

std::vector<BuildCase> BuildCases() {
    std::vector<int> seventySeven;
    for (int c = 0; c < 77; ++c) seventySeven.push_back(c * 2);
    // Ordinary stops at the even columns 0..78, decimal at the odd 1..75.
    std::string mixedExpected;
    // Merged, the columns run from 0 to 76 without a gap and end with 78. That makes 78 stops, one
    // more than the table keeps, so column 78 is missing here.
    for (int c = 0; c < 77; ++c) {
        mixedExpected += (c ? " " : "") + std::to_string(c) + (c % 2 ? "d" : "");
    }
    return {
        {"empty lists", {}, {}, "|end"},
        {"ordinary 20 5, decimal 12 5", {20, 5}, {12, 5}, "5d 5 12d 20|end"},
        {"decimal before ordinary on equal columns", {7, 7}, {7}, "7d 7 7|end"},
        {"decimal only", {}, {30, 10, 20}, "10d 20d 30d|end"},
        {"ordinary only, reversed", {3, 2, 1, 0}, {}, "0 1 2 3|end"},
        {"0x8000 and above sort first, as negative columns", {5, 0x8000, 0xFFFF, 0}, {0x8001},
         "-32768 -32767d -1 0 5|end"},
        {"78 ordinary columns give 77, the highest dropped", Range(154, 78, -2), {},
         Listed(seventySeven) + "|end"},
        {"40 ordinary and 38 decimal give 77", Range(0, 40, 2), Range(1, 38, 2), mixedExpected + "|end"},
    };
}

TEST(BuildTabTable, SortsAndMerges) {
    // Taken by value, so data() below yields writable pointers and whatever the call does to the
    // lists stays in this copy.
    for (BuildCase c : BuildCases()) {
        SCOPED_TRACE(c.what);
        pfstest::Stream s({});
        // What the table held before is replaced.
        s.proc->save.tabCount = 9;
        s.proc->save.tabKind[0] = 0x2E;
        pfs::BuildTabTable(static_cast<std::int16_t>(c.ordinary.size()),
                           static_cast<std::int16_t>(c.decimal.size()), c.ordinary.data(),
                           c.decimal.data(), s.proc);
        EXPECT_EQ(TabSummary(s.proc), c.expected);
    }
}

TEST(BuildTabTable, SeventyEightDecimalColumns) {
    pfstest::Stream s({});
    std::vector<std::uint16_t> none;
    // Columns 100 down to 23. Sorted, 23 comes first and 100 would be the 78th stop, so it is
    // dropped and 99 ends up last, at index 76.
    std::vector<std::uint16_t> decimal = Range(100, 78, -1);
    pfs::BuildTabTable(0, 78, none.data(), decimal.data(), s.proc);
    ASSERT_EQ(s.proc->save.tabCount, 77);
    EXPECT_EQ(s.proc->save.tabPos[0], 23);
    EXPECT_EQ(s.proc->save.tabPos[76], 99);
    EXPECT_EQ(s.proc->save.tabKind[76], 0x2E);
    // The end marker follows the last stop directly. A stop at column -1 has the same bit pattern,
    // so the marker alone cannot tell where the table ends.
    EXPECT_EQ(s.proc->save.tabPos[77], 0xFFFF);
}

// The table as a SaveArea may bring it back: count and slots as given.
void SetTable(ProcData* proc, const std::vector<std::pair<std::uint16_t, std::uint8_t>>& stops,
              int count) {
    for (std::size_t i = 0; i < stops.size(); ++i) {
        proc->save.tabPos[i] = stops[i].first;
        proc->save.tabKind[i] = stops[i].second;
    }
    // The count is set independently of the number of stops, so it can be negative or far larger
    // than the slots filled above.
    proc->save.tabCount = static_cast<std::int16_t>(count);
}

struct SendCase {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> stops;
    int count;
    std::vector<std::string> expected;
};

// The start and end calls are expected even when no stop lies between them.
std::vector<std::string> Framed(std::vector<std::string> tabs) {
    tabs.insert(tabs.begin(), "StartTabs");
    tabs.push_back("EndTabs");
    return tabs;
}

TEST(SendTabTable, SendsAtMostThirtyStops) {
    std::vector<std::pair<std::uint16_t, std::uint8_t>> forty;
    std::vector<std::string> thirty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back({static_cast<std::uint16_t>(i), 0});
        // A column is 144 position units wide, so the last stop sent, column 29, stands at 4176.
        if (i < 30) thirty.push_back("Tab 1 0 " + std::to_string(i * 144));
    }
    // Each expected line gives kind, alignment character and position: column 12 with 0x2E becomes
    // kind 4, character 46 and 12 * 144 = 1728. Stops go out in stored order, so column 10 stays
    // ahead of column 0.
    const SendCase cases[] = {
        {"empty table", {}, 0, Framed({})},
        {"column 10 and column 0", {{10, 0}, {0, 0}}, 2, Framed({"Tab 1 0 1440", "Tab 1 0 0"})},
        {"decimal stop", {{12, 0x2E}}, 1, Framed({"Tab 4 46 1728"})},
        {"negative columns", {{0xFFFF, 0}, {0x8000, 0x2E}}, 2,
         Framed({"Tab 1 0 -144", "Tab 4 46 -4718592"})},
        {"another kind byte is an ordinary stop", {{3, 0x2D}, {4, 0xFF}}, 2,
         Framed({"Tab 1 0 432", "Tab 1 0 576"})},
        {"40 stops send the first 30", forty, 40, Framed(thirty)},
        {"a count past the table sends 30", forty, 32767, Framed(thirty)},
        {"a negative count sends none", forty, -5, Framed({})},
        {"the count bounds, not the marker", {{5, 0}, {0xFFFF, 0}, {7, 0}}, 3,
         Framed({"Tab 1 0 720", "Tab 1 0 -144", "Tab 1 0 1008"})},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.what);
        pfstest::Stream s({});
        SetTable(s.proc, c.stops, c.count);
        const pfs::SaveArea before = s.proc->save;
        pfs::SendTabTable(s.proc);
        EXPECT_EQ(s.rec.Take(), c.expected);
        // Compares the whole save area, so a change to a slot beyond the count or to an unrelated
        // field fails as well.
        EXPECT_EQ(std::memcmp(&before, &s.proc->save, sizeof before), 0) << "the table changed";
        // Sent again, the same.
        pfs::SendTabTable(s.proc);
        EXPECT_EQ(s.rec.Take(), c.expected);
    }
}

// The host sees a record filled afresh for each stop, whatever it did to
// the one before.
std::vector<TabStopRec> seen;
// The copy has to be taken before the overwrite, or the test would see 0x77 bytes instead of the
// stop it was sent.
std::int32_t Scribble(const TabStopRec* stop, std::uint32_t, std::uint32_t) {
    seen.push_back(*stop);
    std::memset(const_cast<TabStopRec*>(stop), 0x77, sizeof *stop);
    return 0;
}

TEST(SendTabTable, FillsTheRecordAfreshForEachStop) {
    pfstest::Stream s({});
    VwSetSoRtn(SO_ID_PUTTABSTOP, reinterpret_cast<SoRoutine>(&Scribble), s.proc);
    SetTable(s.proc, {{2, 0x2E}, {3, 0}}, 2);
    seen.clear();
    pfs::SendTabTable(s.proc);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, 4);
    EXPECT_EQ(seen[0].alignChar, 0x2E);
    EXPECT_EQ(seen[0].zero, 0);
    EXPECT_EQ(seen[0].position, 288);
    EXPECT_EQ(seen[1].kind, 1);
    // A record reused without refilling would still hold 0x77 bytes here, and one that only
    // skipped this field for ordinary stops would too.
    EXPECT_EQ(seen[1].alignChar, 0);
    EXPECT_EQ(seen[1].zero, 0);
    EXPECT_EQ(seen[1].position, 432);
}

// The record as a host that knows only its byte layout reads it: kind at 0,
// alignment character at 2, the zero word at 4, the position at 8, all
// little-endian; bytes 6 and 7 are padding and carry nothing.
std::vector<std::array<std::uint8_t, 12>> rawSeen;
std::int32_t CopyBytes(const TabStopRec* stop, std::uint32_t, std::uint32_t) {
    // Stops the build if the record's size changes, since the copy below and the offsets in the
    // test rely on 12 bytes.
    static_assert(sizeof *stop == 12);
    std::array<std::uint8_t, 12> bytes{};
    std::memcpy(bytes.data(), stop, bytes.size());
    rawSeen.push_back(bytes);
    return 0;
}

TEST(SendTabTable, RecordBytesAtTheirOffsets) {
    struct Case {
        const char* what;
        std::uint16_t column;
        std::uint8_t kind;
        std::array<std::uint8_t, 6> head;      // bytes 0 to 5
        std::array<std::uint8_t, 4> position;  // bytes 8 to 11
    };
    // Position bytes worked out: 10 * 144 = 1440 = 0x05A0, stored as A0 05; 300 * 144 = 43200 =
    // 0xA8C0, which no longer fits a signed 16-bit number; -144 = 0xFFFFFF70.
    const Case cases[] = {
        {"ordinary stop at column 10", 10, 0, {1, 0, 0, 0, 0, 0}, {0xA0, 0x05, 0, 0}},
        {"decimal stop at column 300", 300, 0x2E, {4, 0, 0x2E, 0, 0, 0}, {0xC0, 0xA8, 0, 0}},
        {"ordinary stop at column -1", 0xFFFF, 0, {1, 0, 0, 0, 0, 0}, {0x70, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfstest::Stream s({});
        VwSetSoRtn(SO_ID_PUTTABSTOP, reinterpret_cast<SoRoutine>(&CopyBytes), s.proc);
        SetTable(s.proc, {{c.column, c.kind}}, 1);
        rawSeen.clear();
        pfs::SendTabTable(s.proc);
        ASSERT_EQ(rawSeen.size(), 1u);
        const std::array<std::uint8_t, 12>& got = rawSeen[0];
        using Raw = std::vector<std::uint8_t>;
        // The two comparisons leave out bytes 6 and 7, whose padding may hold any value.
        EXPECT_EQ(Raw(got.begin(), got.begin() + 6), Raw(c.head.begin(), c.head.end()));
        EXPECT_EQ(Raw(got.begin() + 8, got.end()), Raw(c.position.begin(), c.position.end()));
    }
}

}  // namespace
