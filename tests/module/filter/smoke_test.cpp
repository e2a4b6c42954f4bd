/*
 * Opens 100 zero bytes, which no known variant matches, expecting -1.
 */
#include <gtest/gtest.h>

#include "support/stream.h"

namespace {

TEST(Smoke, UnknownDocumentIsRefused) {
    pfstest::Stream s(std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(s.Open(), -1);
}

}  // namespace
