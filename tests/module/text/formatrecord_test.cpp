#include <gtest/gtest.h>

#include "direct.h"
#include "support/docbuilder.h"
#include "text/formatrecord.h"

namespace {

using text1test::Direct;
using pfstest::Bytes;
using pfstest::operator+;

struct Case {
    const char* what;
    Bytes afterIntroducer;  // the record from its length byte, then what follows
    int left, right;        // margins afterwards (10 and 70 before)
    std::uint32_t position; // where the stream stands afterwards
};

TEST(ReadFormatRecord, ReadsOneRecord) {
    const Case cases[] = {
        {"margin record of length 5", {0x05, 0x01, 0x06, 0x4B, 'Z'}, 5, 74, 4},
        {"margin record of length 8 skips three bytes", {0x08, 0x01, 0x0B, 0x47, 1, 2, 3, 'Z'}, 10, 70, 7},
        {"type 2 of length 6 skips three bytes", {0x06, 0x02, 0x0B, 0x47, 9, 'Z'}, 10, 70, 5},
        {"margin record of length 3 still reads both margins", {0x03, 0x01, 0x15, 0x33, 'Z'}, 20, 50, 4},
        {"margin record of length 4 skips nothing either", {0x04, 0x01, 0x15, 0x33, 'Z'}, 20, 50, 4},
        {"margin record of length 6 skips one byte", {0x06, 0x01, 0x15, 0x33, 9, 'Z'}, 20, 50, 5},
        {"type 2 of length 0 reads length and type only", {0x00, 0x02, 'Z'}, 10, 70, 2},
        {"margin bytes 0 give -1", {0x05, 0x01, 0x00, 0x00, 'Z'}, -1, -1, 4},
        {"length 255 skips 250 bytes", Bytes{0xFF, 0x01, 0x02, 0x03} + Bytes(250, 0x07) + Bytes{'Z'}, 1, 2, 254},
        {"nothing left in the file", {}, 10, 70, 2},
        {"margin record cut short", {0x05, 0x01, 0x0B}, 10, -2, 4},
        // The skip ends with the file, after the first read past its end.
        {"skip runs past the end of the file", {0x20, 0x02, 0x41}, 10, 70, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Direct d(c.afterIntroducer);
        d.proc->save.leftMargin = 10;
        d.proc->save.rightMargin = 70;
        pfs::ReadFormatRecord(d.file, d.proc);
        EXPECT_EQ(d.proc->save.leftMargin, c.left);
        EXPECT_EQ(d.proc->save.rightMargin, c.right);
        EXPECT_EQ(pfs::TellBufferedFile(d.file), c.position);
        if (c.position < c.afterIntroducer.size()) {
            EXPECT_EQ(pfs::GetByte(d.file), c.afterIntroducer[c.position]);
        } else {
            EXPECT_EQ(pfs::GetByte(d.file), pfs::kEndOfFile);
        }
    }
}

// A record cut short by the end of the file asks the host once more at
// most, however many bytes it announced.
TEST(ReadFormatRecord, EndsItsSkipAtTheEndOfTheFile) {
    Direct d(Bytes{0xFF, 0x02, 'a', 'b'});
    d.s.mem.ResetCounts();
    pfs::ReadFormatRecord(d.file, d.proc);
    EXPECT_LE(d.s.mem.reads, 2);
    EXPECT_EQ(pfs::GetByte(d.file), pfs::kEndOfFile);
}

}  // namespace
