// Finding the next byte of a set: wherever it stands against the four
// bytes the search takes at a time, and where none is.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/base/byte_set.h"

namespace {

TEST(ByteSet, FindsTheFirstByteOfTheSetFromWhereItIsAsked) {
    pfshost::ByteSet set{};
    set['<'] = set['&'] = set[0xC3] = true;
    struct Case {
        std::string_view text;
        std::size_t from;
        std::size_t found;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"plain", 0, 5},
        {"<", 0, 0},
        {"abc<", 0, 3},
        {"abcd<", 0, 4},
        {"abcdefg&", 0, 7},
        {"abcdefgh&", 0, 8},
        {"ab<cd<ef", 3, 5},
        {"ab<cd<ef", 6, 8},
        {"a<", 2, 2},
        {"caf\xC3\xA9 <", 0, 3},
        {"\xA9\xC3", 0, 1},
        {"a&b<c&d<e&", 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        EXPECT_EQ(pfshost::FindInSet(c.text, c.from, set), c.found);
    }
}

}  // namespace
