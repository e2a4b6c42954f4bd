// The digest taken as the module reads is the digest of every byte of the
// input, whatever order the module reads in: reads back, jumps ahead, reads
// that stop short of the end, or none at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/input/digest_input.h"
#include "host/input/hostfile.h"
#include "host/platform/digest.h"
#include "support/counting_input.h"

namespace {

struct Read {
    std::uint32_t at;
    std::uint32_t count;
};

struct OrderCase {
    const char* what;
    std::vector<Read> reads;
};

std::string DigestOf(const std::vector<std::uint8_t>& bytes) {
    pfshost::Sha256 d;
    EXPECT_TRUE(d.Update(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    return d.Hex();
}

TEST(ReadingDigest, IsTheDigestOfEveryByteWhateverTheModuleReads) {
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    const OrderCase cases[] = {
        {"nothing read", {}},
        {"everything in order", {{0, 70000}, {70000, 70000}, {140000, 70000}}},
        {"reads back over what was hashed", {{0, 4096}, {1024, 8192}, {0, 100}, {9216, 50000}}},
        {"a jump ahead, then back to the gap", {{0, 1000}, {5000, 1000}, {1000, 4000}, {6000, 100}}},
        {"only the start", {{0, 1}, {1, 2047}}},
        {"from the middle only", {{100000, 1000}}},
        {"past the end", {{190000, 20000}, {0, 10}}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::MemoryInput input(bytes);
        pfshost::ReadingDigest digest(input);
        HostFile* file = input.Host();
        std::vector<std::uint8_t> buffer(70000);
        for (const Read& r : c.reads) {
            ASSERT_EQ(file->Seek(file, 0, r.at), 0);
            std::uint32_t got = 0;
            ASSERT_EQ(file->Read(file, buffer.data(), r.count, &got), 0);
        }
        EXPECT_EQ(digest.Finish(), DigestOf(bytes));
    }
    pfshost::MemoryInput input(bytes);
    EXPECT_EQ(pfshost::Sha256Of(input), DigestOf(bytes));
}

using pfstest::CountingInput;

struct RereadCase {
    const char* what;
    std::vector<Read> reads;
    std::uint64_t readAfter;   // what Finish must read that the module did not
};

// The module starts past the header it took from the first bytes, and may
// skip a little: the few bytes it passes over are hashed in its reading,
// not by reading the input again after it; what lies past the last read
// is read by Finish, and after a long jump ahead everything from the jump.
TEST(ReadingDigest, ReadsAgainOnlyWhatTheModuleLeftFarBehindOrAfter) {
    std::vector<std::uint8_t> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 509);
    const RereadCase cases[] = {
        {"from a few bytes in, to the end", {{9, 100000}, {100009, 100000}, {200009, 99991}}, 0},
        {"a short skip in the middle", {{0, 1000}, {1500, 298500}}, 0},
        {"stops before the end", {{9, 200000}}, 100000 - 9},
        {"a jump ahead far past the last read", {{0, 1000}, {201000, 99000}}, 300000 - 1000},
    };
    for (const RereadCase& c : cases) {
        SCOPED_TRACE(c.what);
        CountingInput input(bytes);
        pfshost::ReadingDigest digest(input);
        HostFile* file = input.Host();
        std::vector<std::uint8_t> buffer(300000);
        std::uint64_t modulesBytes = 0;
        for (const Read& r : c.reads) {
            ASSERT_EQ(file->Seek(file, 0, r.at), 0);
            std::uint32_t got = 0;
            ASSERT_EQ(file->Read(file, buffer.data(), r.count, &got), 0);
            modulesBytes += got;
        }
        const std::uint64_t before = input.bytesRead;
        EXPECT_EQ(digest.Finish(), DigestOf(bytes));
        EXPECT_EQ(input.bytesRead - before, c.readAfter);
        EXPECT_LE(before - modulesBytes, 1000u);
    }
}

}  // namespace
