// Sizes as the command line takes them and messages say them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/base/byte_sizes.h"

namespace {

// Reads sizes written as text and writes byte counts back as text, each against a table. Suffixes
// count in powers of 1024, so 64K is 65536. Text that is no whole number with one known suffix
// gives nullopt, as does a value past 64 bits: 16777216T is 2^24 times 2^40, or 2^64, one more
// than fits.
TEST(ByteSizes, TakesNumbersWithTheUsualSuffixes) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {"0", 0},
        {"4096", 4096},
        {"64K", 65536},
        {"64k", 65536},
        {"500M", 524288000},
        {"500MB", 524288000},
        {"4G", 4294967296},
        {"4GiB", 4294967296},
        {"2t", 2199023255552},
        {"18446744073709551615", 18446744073709551615u},
        {"", std::nullopt},
        {"G", std::nullopt},
        {"-1", std::nullopt},
        {"1.5G", std::nullopt},
        {"4X", std::nullopt},
        {"4 G", std::nullopt},
        {"4GG", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"16777216T", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pfshost::ParseByteSize(c.text), c.bytes) << c.text;
}

TEST(ByteSizes, SaysASizeInTheLargestUnitThatFits) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Fractions are dropped, so 15.3 GiB reads "15 GiB", yet 1.5 MiB stays "1536 KiB".
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {1000, "1000 bytes"},
        {65536, "64 KiB"},
        {1572864, "1536 KiB"},
        {std::uint64_t{4} << 30, "4 GiB"},
        {(std::uint64_t{153} << 30) / 10, "15 GiB"},
    };
    for (const Case& c : cases) EXPECT_EQ(pfshost::ByteSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
