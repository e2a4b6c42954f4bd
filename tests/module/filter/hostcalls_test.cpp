// The calls the module makes on the host's file while it opens a document:
// recognition seeks to the First Choice signature and reads the window
// there; a First Choice document is then read from offset 0 in one window
// (the header reader starts where recognition left the file, which serves
// the header and the seek to the body from that window); a Write document
// is read from its margins at offset 10 in one window, which serves the
// rest of its header and the search for its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/docbuilder.h"
#include "support/stream.h"

namespace module_filter {
namespace {

using pfstest::Bytes;
using Calls = std::vector<std::string>;

Bytes FirstChoice(char version, std::size_t body) {
    pfstest::FirstChoiceDoc d;
    d.version = version;
    d.hfText = {"Head", "", "", "Foot"};
    d.tabColumns = {5, 20};
    d.body = pfstest::SampleFirstChoiceBody(version, body);
    return d.Build();
}

Bytes WriteA(std::size_t body) {
    pfstest::WriteDoc d;
    d.docType = 1;
    d.hfText = {"Head", "", "", "Foot"};
    d.tabSlots = {{15, 12}, {16, 30}};
    d.body = pfstest::SampleWriteBody(1, body);
    return d.Build();
}

TEST(HostCalls, OpeningADocumentCallsTheHostInThisOrder) {
    const std::string window = std::to_string(2048);
    struct Case {
        const char* what;
        Bytes bytes;
        std::int16_t typeId;
        Calls expected;
    };
    const Bytes shortFc = FirstChoice('2', 100);
    const std::string shortRest = std::to_string(shortFc.size() - 9);
    const std::string shortAll = std::to_string(shortFc.size());
    const Case cases[] = {
        {"First Choice 2.0", FirstChoice('2', 5000), VW_TYPE_FIRST_CHOICE_2,
         {"Seek 0 9", "Tell: 9", "Read 2048 at 9: 2048", "Seek 0 0", "Tell: 0",
          "Read 2048 at 0: 2048"}},
        {"First Choice 3.0", FirstChoice('3', 5000), VW_TYPE_FIRST_CHOICE_3,
         {"Seek 0 9", "Tell: 9", "Read 2048 at 9: 2048", "Seek 0 0", "Tell: 0",
          "Read 2048 at 0: 2048"}},
        {"First Choice 2.0 shorter than a window", shortFc, VW_TYPE_FIRST_CHOICE_2,
         {"Seek 0 9", "Tell: 9", "Read 2048 at 9: " + shortRest, "Seek 0 0", "Tell: 0",
          "Read 2048 at 0: " + shortAll}},
        {"PFS:Write A", WriteA(5000), VW_TYPE_PFS_WRITE_A,
         {"Seek 0 9", "Tell: 9", "Read 2048 at 9: 2048", "Seek 0 0", "Seek 0 10", "Tell: 10",
          "Read 2048 at 10: 2048"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pfstest::Stream s(c.bytes);
        s.mem.logCalls = true;
        ASSERT_EQ(s.Open(c.typeId), 0);
        EXPECT_EQ(s.mem.calls, c.expected);
    }
}

}  // namespace
}  // namespace module_filter
