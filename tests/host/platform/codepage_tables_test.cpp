// The tables that Linux and the page decode code pages from hold, for every
// code page and every byte, exactly what this machine's iconv gives.
#include <gtest/gtest.h>

#include "host/vocabulary/charset.h"
#include "host/platform/codepage_source.h"

namespace {

TEST(CodePageTables, EveryByteOfEveryCodePageAsIconvDecodesIt) {
    int compared = 0;
    for (const char* name : pfshost::CodePageCandidates()) {
        SCOPED_TRACE(name);
        pfshost::CodePageBytes fromIconv, fromTable;
        const bool iconvHasIt = pfshost::IconvCodePage(name, fromIconv);
        ASSERT_EQ(pfshost::TabledCodePage(name, fromTable), iconvHasIt);
        if (!iconvHasIt) continue;
        ++compared;
        for (std::size_t b = 0; b < 256; ++b) {
            EXPECT_EQ(fromTable[b], fromIconv[b]) << "byte 0x" << std::hex << b;
        }
    }
    EXPECT_GT(compared, 0) << "this machine's iconv decodes none of the DOS code pages";
}

TEST(CodePageTables, UnknownNamesHaveNoTable) {
    pfshost::CodePageBytes bytes;
    EXPECT_FALSE(pfshost::TabledCodePage("CP1252", bytes));
    EXPECT_FALSE(pfshost::TabledCodePage("", bytes));
}

}  // namespace
