/*
 * Checks how packed attribute bits are decoded and how they reach the host as on and off events.
 * DecodeAttrByte builds a five-bit mask from document bytes, SendAttrState reports the whole
 * stored mask, and SendAttrChanges reports and stores only what differs from a new one. The last
 * two work on save.attrState, so their tests set that field by hand before the call.
 */
#include <gtest/gtest.h>

#include "text/attributes.h"
#include "direct.h"

namespace text1test {
namespace {

using pfs::DecodeAttrByte;
using pfs::SendAttrChanges;
using pfs::SendAttrState;

// With form flag 0 the low five bits of the attribute byte are ORed into the mask: 0x02 into 0x11
// gives 0x13. With a nonzero flag only its low three bits count, and the second byte supplies the
// other two crosswise, 0x02 setting 0x10 and 0x04 setting 0x08.
TEST(AttrDecode, BothForms) {
    struct Case {
        const char* what;
        std::uint8_t attrByte, secondByte;
        int firstChoiceForm;
        std::uint8_t before, after;
    };
    const Case cases[] = {
        {"write: nothing", 0x00, 0x00, 0, 0x00, 0x00},
        {"write: high bits are no attributes", 0xE0, 0x00, 0, 0x00, 0x00},
        {"write: all five", 0x1F, 0x00, 0, 0x00, 0x1F},
        {"write: 0x01", 0x01, 0x00, 0, 0x00, 0x01},
        {"write: 0x02", 0x02, 0x00, 0, 0x00, 0x02},
        {"write: 0x04", 0x04, 0x00, 0, 0x00, 0x04},
        {"write: 0x08", 0x08, 0x00, 0, 0x00, 0x08},
        {"write: 0x10", 0x10, 0x00, 0, 0x00, 0x10},
        {"write: second byte ignored", 0x00, 0x06, 0, 0x00, 0x00},
        {"write: ORs into what is there", 0x02, 0x00, 0, 0x11, 0x13},
        {"first choice: 0x19 gives bit 1 only", 0x19, 0x00, 1, 0x00, 0x01},
        {"first choice: second 0x06 gives 8 and 16", 0x00, 0x06, 1, 0x00, 0x18},
        {"first choice: second 0x02", 0x00, 0x02, 1, 0x00, 0x10},
        {"first choice: second 0x04", 0x00, 0x04, 1, 0x00, 0x08},
        {"first choice: other second bits", 0x00, 0xF9, 1, 0x00, 0x00},
        {"first choice: 0x07", 0x07, 0x00, 1, 0x00, 0x07},
        {"first choice: any nonzero form flag", 0x10, 0x02, 2, 0x00, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t change = c.before;
        DecodeAttrByte(c.attrByte, c.secondByte, c.firstChoiceForm, &change);
        EXPECT_EQ(change, c.after);
    }
}

// Mask bits 0x01, 0x02, 0x04, 0x08 and 0x10 stand for attributes 4, 2, 3, 11 and 10. They go out
// as 2, 4, 3, 11, 10, so 0x12 turns on the first and the last.
TEST(AttrState, AlwaysAllFiveInStateOrder) {
    struct Case {
        std::uint8_t state;
        Events expected;
    };
    const Case cases[] = {
        {0x00, {"Attr 2 off", "Attr 4 off", "Attr 3 off", "Attr 11 off", "Attr 10 off"}},
        {0x1F, {"Attr 2 on", "Attr 4 on", "Attr 3 on", "Attr 11 on", "Attr 10 on"}},
        {0x01, {"Attr 2 off", "Attr 4 on", "Attr 3 off", "Attr 11 off", "Attr 10 off"}},
        {0x12, {"Attr 2 on", "Attr 4 off", "Attr 3 off", "Attr 11 off", "Attr 10 on"}},
        // Bits beyond the five (a save area handed back) send nothing more.
        {0xE8, {"Attr 2 off", "Attr 4 off", "Attr 3 off", "Attr 11 on", "Attr 10 off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        Direct d({});
        d.proc->save.attrState = c.state;
        SendAttrState(d.proc);
        EXPECT_EQ(d.Take(), c.expected);
        EXPECT_EQ(d.proc->save.attrState, c.state);
    }
}

// Differing bits go out as 4, 3, 2, 10, 11, not in the order of SendAttrState. From 0x03 to 0x06
// attribute 4 goes off and 3 comes on, while 2 is unchanged and stays silent.
TEST(AttrChanges, OnlyDifferencesInChangeOrder) {
    struct Case {
        std::uint8_t state, change;
        Events expected;
        int after = -1;   // attrState afterwards; -1: change
    };
    const Case cases[] = {
        {0x00, 0x1F, {"Attr 4 on", "Attr 3 on", "Attr 2 on", "Attr 10 on", "Attr 11 on"}},
        {0x1F, 0x00, {"Attr 4 off", "Attr 3 off", "Attr 2 off", "Attr 10 off", "Attr 11 off"}},
        {0x03, 0x06, {"Attr 4 off", "Attr 3 on"}},
        {0x02, 0x02, {}},
        {0x00, 0x00, {}},
        {0x08, 0x10, {"Attr 10 on", "Attr 11 off"}},
        // Bits beyond the five (a save area handed back) are left alone:
        // only the five bits are compared, changed and sent.
        {0xE3, 0x03, {}, 0xE3},
        {0xE1, 0x02, {"Attr 4 off", "Attr 2 on"}, 0xE2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << " -> " << int(c.change));
        Direct d({});
        d.proc->save.attrState = c.state;
        SendAttrChanges(c.change, d.proc);
        EXPECT_EQ(d.Take(), c.expected);
        // A change from 0xE1 to 0x02 keeps the high bits and ends as 0xE2, so such a case names
        // its own result.
        EXPECT_EQ(d.proc->save.attrState, c.after >= 0 ? c.after : c.change);
    }
}

// The host is called with the state already holding the new bit.
TEST(AttrChanges, StateUpdatedBeforeEachCall) {
    Direct d({});
    static ProcData* seen = nullptr;
    static std::vector<int> states;
    // The callback must be a plain function pointer and so cannot capture; it reaches the record
    // and the list through statics. Both are reset here because a static is initialised only once,
    // even if the test is repeated.
    seen = d.proc;
    states.clear();
    auto onAttr = +[](std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t) -> std::int32_t {
        states.push_back(seen->save.attrState);
        return 0;
    };
    VwSetSoRtn(SO_ID_PUTCHARATTR, reinterpret_cast<SoRoutine>(onAttr), d.proc);
    d.proc->save.attrState = 0x03;
    SendAttrChanges(0x06, d.proc);
    // Clearing 0x01 leaves 0x02, then setting 0x04 gives 0x06; one update after both calls would
    // show 0x03 twice.
    EXPECT_EQ(states, (std::vector<int>{0x02, 0x06}));
}

}  // namespace
}  // namespace text1test
