// The save area a host copies out right after opening one document of each
// variant, checked byte for byte at the offsets of the interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter/procdata.h"
#include "support/docbuilder.h"
#include "support/stream.h"

namespace {

using pfstest::B;
using pfstest::Bytes;
using pfstest::FirstChoiceDoc;
using pfstest::Stream;
using pfstest::WriteDoc;
using pfstest::operator+;

// What the save area must hold, field by field.
struct Expected {
    std::uint32_t savedPos = 0;
    std::int16_t leftMargin = 0, rightMargin = 0;
    std::uint16_t hfPending = 0;
    std::uint8_t skipFirstCr = 1;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> tabs;
    bool marker = true;   // 0xFFFF after the last stop
};

void Put16(Bytes& area, std::size_t at, std::uint16_t v) {
    area[at] = static_cast<std::uint8_t>(v & 0xFF);
    area[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The 328 bytes as the interface lays them out, little-endian, no padding.
Bytes Layout(const Expected& e) {
    Bytes area(VW_SAVEAREA_SIZE, 0);
    for (int i = 0; i < 4; ++i) area[i] = static_cast<std::uint8_t>(e.savedPos >> (8 * i));
    Put16(area, 4, static_cast<std::uint16_t>(e.leftMargin));
    Put16(area, 6, static_cast<std::uint16_t>(e.rightMargin));
    // 8 lastIndent: 0
    Put16(area, 10, e.hfPending);
    Put16(area, 12, static_cast<std::uint16_t>(e.tabs.size()));
    // 14 attrState, 15 hfAttr: 0
    area[16] = e.skipFirstCr;
    // 17 lineState, 18 hfOpen: 0
    area[19] = 24;  // charSize
    for (std::size_t i = 0; i < e.tabs.size(); ++i) {
        Put16(area, 20 + 2 * i, e.tabs[i].first);
        area[220 + i] = e.tabs[i].second;
    }
    if (e.marker) Put16(area, 20 + 2 * e.tabs.size(), 0xFFFF);
    // 320..327 unused: 0
    return area;
}

std::string Differences(const Bytes& got, const Bytes& want) {
    std::string out;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (got[i] != want[i]) {
            out += "offset " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " +
                   std::to_string(want[i]) + "\n";
        }
    }
    return out;
}

struct Case {
    const char* what;
    Bytes bytes;
    Expected expected;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    {
        WriteDoc d;
        d.docType = 1;
        d.leftMarginWord = 6;
        d.rightMarginWord = 66;
        d.tabSlots = {{15, 8}, {16, 4}};
        d.hfText = {"H", "", "", ""};
        // A margin record at the start of the text wins over the header.
        d.body = Bytes{0x07, 0x05, 0x01, 0x03, 0x4F} + B("x") + Bytes{0x0E};
        cases.push_back({"type 1", d.Build(), {0, 2, 78, 0x02, 1, {{4, 0x2E}, {8, 0}}}});
    }
    {
        WriteDoc d;
        d.docType = 2;
        d.tabSlots = {{15, 0x8000}};
        d.hfText = {"", "", "F", "G"};
        d.body = B("x") + Bytes{0x0E};
        cases.push_back({"type 2", d.Build(), {0, 10, 70, 0x18, 1, {{0x8000, 0}}}});
    }
    {
        WriteDoc d;
        d.docType = 3;
        d.leftMarginWord = 1;
        d.rightMarginWord = 80;
        d.body = B("x") + Bytes{0x0E};
        cases.push_back({"type 3", d.Build(), {0, 0, 79, 0, 1, {}}});
    }
    {
        WriteDoc d;
        d.docType = 4;
        d.tabSlots = {{16, 30}, {16, 20}, {16, 10}};
        d.hfText = {"a", "b", "c", "d"};
        d.body = B("x") + Bytes{0x0E};
        cases.push_back({"type 4", d.Build(), {0, 10, 70, 0x1E, 1, {{10, 0x2E}, {20, 0x2E}, {30, 0x2E}}}});
    }
    {
        WriteDoc d;
        d.docType = 5;
        d.tabSlots = {{15, 30}};
        d.hfText = {"a", "", "", ""};
        d.body = B("x") + Bytes{0x0E};
        Expected e{0, 9, 69, 0x02, 1, {}};
        e.marker = false;   // type 5 builds no table: it stays as cleared
        cases.push_back({"type 5", d.Build(), e});
    }
    {
        FirstChoiceDoc d;
        d.version = '2';
        d.leftMarginWord = 6;
        d.rightMarginWord = 70;
        d.tabColumns = {3, 200};
        d.hfText = {"", "h", "", ""};
        d.body = B("x") + Bytes{0x0E};
        cases.push_back({"First Choice 2.0", d.Build(), {512, 5, 69, 0x04, 0, {{3, 0}, {200, 0}}}});
    }
    {
        FirstChoiceDoc d;
        d.version = '3';
        d.tabColumns = {0, 7};
        d.body = B("x") + Bytes{0x0E};
        cases.push_back({"First Choice 3.0", d.Build(), {512, 10, 70, 0, 0, {{0, 0}, {7, 0}}}});
    }
    return cases;
}

TEST(SaveArea, AfterOpeningEachVariant) {
    for (const Case& c : Cases()) {
        // The host may hand out fewer bytes than asked for; nothing changes.
        for (std::uint32_t piece : {0xFFFFFFFFu, 1u, 2u, 3u, 7u, 1000u}) {
            SCOPED_TRACE(std::string(c.what) + ", host reads of at most " + std::to_string(piece));
            Stream s(c.bytes);
            s.mem.maxRead = piece;
            // Whatever the record held before is cleared by the open.
            const Bytes junk(VW_SAVEAREA_SIZE, 0xA5);
            VwSetData(junk.data(), s.proc);
            ASSERT_EQ(s.Open(), 0);
            Bytes area(VW_SAVEAREA_SIZE, 0x5A);
            VwGetData(area.data(), s.proc);
            const Bytes want = Layout(c.expected);
            EXPECT_EQ(area, want) << Differences(area, want);
            EXPECT_EQ(pfs::GetByte(s.file), 'x');
        }
    }
}

}  // namespace
