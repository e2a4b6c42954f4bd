// The buffered reader over a counting in-memory host file: what each read
// answers, and when the host is asked for its position, to move or to read.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filter/procdata.h"
#include "io/bufferedfile.h"
#include "support/memfile.h"

namespace {

using pfs::kEndOfFile;
using Bytes = std::vector<std::uint8_t>;

// n bytes whose value tells their offset apart within any 251 neighbours,
// with no 0xFF among them unless a test puts one there.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i % 251);
    return b;
}

// A BufferedFile over a MemoryFile, released at the end of the test.
struct Reader {
    explicit Reader(Bytes bytes) : mem(std::move(bytes)) {
        file = pfs::CreateBufferedFile(mem.Host());
    }
    ~Reader() {
        if (file != nullptr) pfs::FreeBufferedFile(file);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::uint16_t Get() { return pfs::GetByte(file); }
    std::uint32_t Tell() const { return pfs::TellBufferedFile(file); }
    void GetN(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Get();
    }

    pfstest::MemoryFile mem;
    BufferedFile* file = nullptr;
    ProcData* proc = nullptr;
};

struct HostCalls {
    int reads, seeks, tells;
};

void ExpectCalls(const pfstest::MemoryFile& mem, HostCalls want) {
    EXPECT_EQ(mem.reads, want.reads) << "Read calls";
    EXPECT_EQ(mem.seeks, want.seeks) << "Seek calls";
    EXPECT_EQ(mem.tells, want.tells) << "Tell calls";
}

TEST(BufferedFile, NewFileReadsNothingUntilTheFirstByte) {
    Reader r(Pattern(10));
    ASSERT_NE(r.file, nullptr);
    EXPECT_EQ(r.file->host, r.mem.Host());
    EXPECT_EQ(r.Tell(), 0u);
    ExpectCalls(r.mem, {0, 0, 0});
    EXPECT_EQ(r.Get(), 0u);
    ExpectCalls(r.mem, {1, 0, 1});
    EXPECT_EQ(pfs::FreeBufferedFile(r.file), r.mem.Host());
    r.file = nullptr;
}

TEST(BufferedFile, EmptyFileAnswersEndOfFileEveryTime) {
    Reader r({});
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Get(), kEndOfFile);
        // Every read at the end asks the host again.
        ExpectCalls(r.mem, {i, 0, i});
    }
}

TEST(BufferedFile, FileOfExactlyOneWindow) {
    Reader r(Pattern(pfs::kWindowSize));
    for (std::uint32_t i = 0; i < pfs::kWindowSize; ++i) {
        ASSERT_EQ(r.Get(), i % 251) << "offset " << i;
    }
    // The 2048th byte came from the window the first Read filled.
    ExpectCalls(r.mem, {1, 0, 1});
    EXPECT_EQ(r.Tell(), 2048u);
    // The 2049th asks where the host stands (already at 2048: no Seek) and
    // reads once more.
    EXPECT_EQ(r.Get(), kEndOfFile);
    ExpectCalls(r.mem, {2, 0, 2});
}

TEST(BufferedFile, ByteFFIsNotTheEndOfTheFile) {
    struct Case {
        const char* what;
        std::size_t offset;  // where the 0xFF stands in a file of offset + 2 bytes
    };
    const Case cases[] = {
        {"first byte", 0},
        {"inside the first window", 700},
        {"last byte of the first window", 2047},
        {"first byte of the second window", 2048},
        {"last byte of the second window", 4095},
        {"first byte of the third window", 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Pattern(c.offset + 2);
        bytes[c.offset] = 0xFF;
        Reader r(bytes);
        r.GetN(c.offset);
        EXPECT_EQ(r.Get(), 0x00FFu);
        EXPECT_EQ(r.Get(), bytes[c.offset + 1]);
        EXPECT_EQ(r.Get(), kEndOfFile);
    }
}

TEST(BufferedFile, ShortReadsFollowOnWithoutSeeking) {
    Reader r(Pattern(300));
    r.mem.maxRead = 100;
    for (std::uint32_t i = 0; i < 300; ++i) ASSERT_EQ(r.Get(), i % 251) << "offset " << i;
    EXPECT_EQ(r.Get(), kEndOfFile);
    ExpectCalls(r.mem, {4, 0, 4});
}

TEST(BufferedFile, Seeks) {
    struct Case {
        const char* what;
        std::size_t readFirst;  // bytes read before the seek
        std::uint32_t offset;
        bool hostSeeks;         // the seek lies outside the window
        std::uint32_t maxRead = 0xFFFFFFFFu;  // bytes a host Read hands out
    };
    // The file holds 5000 bytes; after reading 1 byte the window is 0..2047,
    // after reading 2049 bytes it is 2048..4095, after 4097 bytes the short
    // last window 4096..4999.  A host that hands out 100 bytes a Read makes
    // the first window 0..99: the window ends where its bytes end, not 2048
    // bytes after its start.
    const Case cases[] = {
        {"inside the window, forwards", 1, 100, false},
        {"the window's first byte", 1, 0, false},
        {"back to the window's first byte", 1000, 0, false},
        {"the window's last byte", 1, 2047, false},
        {"just past the window", 1, 2048, true},
        {"far past the window", 1, 4096, true},
        {"inside the second window", 2049, 3000, false},
        {"second window's last byte", 2049, 4095, false},
        {"back before the second window", 2049, 2047, true},
        {"back to the start from the second window", 2049, 0, true},
        {"before anything was read", 0, 10, true},
        {"the short last window's last byte", 4097, 4999, false},
        {"just past the short last window, at the end of the file", 4097, 5000, true},
        {"a short read's last byte", 1, 99, false, 100},
        {"just past a short read's window", 1, 100, true, 100},
        {"inside where a whole window would end", 1, 1500, true, 100},
    };
    const Bytes bytes = Pattern(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r(bytes);
        r.mem.maxRead = c.maxRead;
        r.GetN(c.readFirst);
        r.mem.ResetCounts();
        EXPECT_TRUE(pfs::SeekBufferedFile(r.file, c.offset));
        EXPECT_EQ(r.Tell(), c.offset);
        if (c.hostSeeks) {
            ExpectCalls(r.mem, {0, 1, 0});
            EXPECT_EQ(r.file->winLen, 0u) << "the window is emptied";
            EXPECT_EQ(r.file->unread, 0);
            EXPECT_EQ(r.file->winStart, c.offset);
        } else {
            ExpectCalls(r.mem, {0, 0, 0});
        }
        EXPECT_EQ(r.Get(), c.offset < bytes.size() ? bytes[c.offset] : kEndOfFile);
        EXPECT_EQ(r.Tell(), c.offset + 1);
        // A seek outside costs one Read; inside, none.
        EXPECT_EQ(r.mem.reads, c.hostSeeks ? 1 : 0);
        EXPECT_EQ(r.mem.seeks, c.hostSeeks ? 1 : 0) << "no second Seek before reading";
    }
}

TEST(BufferedFile, SeekPastTheEndReadsTheEnd) {
    Reader r(Pattern(10));
    EXPECT_TRUE(pfs::SeekBufferedFile(r.file, 100000));
    EXPECT_EQ(r.Tell(), 100000u);
    EXPECT_EQ(r.Get(), kEndOfFile);
}

TEST(BufferedFile, FailingSeek) {
    Reader r(Pattern(5000));
    r.GetN(1);
    r.mem.failSeeks = true;
    r.mem.ResetCounts();
    EXPECT_FALSE(pfs::SeekBufferedFile(r.file, 3000));
    // The window is empty and already at the target.
    EXPECT_EQ(r.Tell(), 3000u);
    EXPECT_EQ(r.file->winLen, 0u);
    EXPECT_EQ(r.file->winStart, 3000u);
    // The next read asks where the host stands and seeks again; as long as
    // the host cannot get there, nothing it would read elsewhere is taken
    // for the bytes at 3000.
    EXPECT_EQ(r.Get(), kEndOfFile);
    ExpectCalls(r.mem, {0, 2, 1});
    EXPECT_EQ(r.Get(), kEndOfFile);
    ExpectCalls(r.mem, {0, 3, 2});
    // Once the host can move again, reading resumes at the target.
    r.mem.failSeeks = false;
    ASSERT_TRUE(pfs::SeekBufferedFile(r.file, 3000));
    EXPECT_EQ(r.Get(), 3000u % 251);
    EXPECT_EQ(r.Tell(), 3001u);
}

TEST(BufferedFile, FailingRead) {
    {
        SCOPED_TRACE("the first Read fails once");
        Reader r(Pattern(10));
        r.mem.failReadAt = 1;
        EXPECT_EQ(r.Get(), kEndOfFile);
        // The failure counts as the end of the file only once: the next read
        // asks the host again.
        EXPECT_EQ(r.Get(), 0u);
        EXPECT_EQ(r.Get(), 1u);
        ExpectCalls(r.mem, {2, 0, 2});
    }
    {
        SCOPED_TRACE("the Read of the second window fails once");
        Reader r(Pattern(3000));
        r.mem.failReadAt = 2;
        r.GetN(2048);
        EXPECT_EQ(r.Get(), kEndOfFile);
        EXPECT_EQ(r.Get(), 2048u % 251);
        EXPECT_EQ(r.mem.seeks, 0);
    }
    {
        SCOPED_TRACE("every Read fails");
        Reader r(Pattern(10));
        r.mem.failAllReads = true;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.Get(), kEndOfFile);
        ExpectCalls(r.mem, {3, 0, 3});
    }
}

TEST(BufferedFile, ReadReportingMoreThanAWindowCountsAsOneWindow) {
    Reader r(Pattern(100));
    r.mem.reportExtra = 5000;
    for (std::uint32_t i = 0; i < 100; ++i) ASSERT_EQ(r.Get(), i % 251);
    EXPECT_EQ(r.file->winLen, pfs::kWindowSize);
    // Whatever the window holds past the host's bytes, reading stays inside it.
    r.GetN(pfs::kWindowSize - 100);
    EXPECT_EQ(r.Tell(), pfs::kWindowSize);
    EXPECT_EQ(r.mem.reads, 1);
    EXPECT_TRUE(pfs::SeekBufferedFile(r.file, 2047));
    EXPECT_EQ(r.mem.seeks, 0) << "2047 is inside the window the host claimed";
}

TEST(BufferedFile, ReadsFarPastTheEndAnswerOnlyEndOfFile) {
    struct Case {
        const char* what;
        std::size_t size;
    };
    const Case cases[] = {{"empty file", 0}, {"ten bytes", 10}, {"one window", 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r(Pattern(c.size));
        r.GetN(c.size);
        for (int i = 0; i < 70000; ++i) {
            const std::uint16_t b = r.Get();
            if (b != kEndOfFile) FAIL() << "read " << i << " past the end answered " << b;
            // A push-back now and then must not bring back bytes either.
            if (i % 1000 == 999) {
                pfs::UngetByte(r.file);
                ASSERT_EQ(r.Get(), kEndOfFile) << "after push-back at " << i;
            }
        }
        EXPECT_LE(r.file->unread, 0);
        EXPECT_GE(r.Tell(), c.size);
    }
}

TEST(BufferedFile, UngetByte) {
    const Bytes bytes = Pattern(5000);
    {
        SCOPED_TRACE("inside the window");
        Reader r(bytes);
        r.GetN(10);
        EXPECT_EQ(r.Get(), 10u);
        pfs::UngetByte(r.file);
        EXPECT_EQ(r.Tell(), 10u);
        EXPECT_EQ(r.Get(), 10u);
    }
    {
        SCOPED_TRACE("after a read that refilled the window");
        Reader r(bytes);
        r.GetN(2048);
        EXPECT_EQ(r.Get(), 2048u % 251);
        EXPECT_EQ(r.Tell(), 2049u);
        pfs::UngetByte(r.file);
        EXPECT_EQ(r.Tell(), 2048u) << "the position before that read";
        r.mem.ResetCounts();
        EXPECT_EQ(r.Get(), 2048u % 251) << "the window's first byte again";
        ExpectCalls(r.mem, {0, 0, 0});
        EXPECT_EQ(r.Get(), 2049u % 251);
    }
    {
        SCOPED_TRACE("after the first read of the file");
        Reader r(bytes);
        EXPECT_EQ(r.Get(), 0u);
        pfs::UngetByte(r.file);
        EXPECT_EQ(r.Tell(), 0u);
        EXPECT_EQ(r.Get(), 0u);
        EXPECT_EQ(r.mem.reads, 1);
    }
    {
        SCOPED_TRACE("after a read that met the end of the file");
        Reader r(Pattern(3));
        r.GetN(3);
        EXPECT_EQ(r.Get(), kEndOfFile);
        pfs::UngetByte(r.file);
        EXPECT_EQ(r.Tell(), 3u);
        r.mem.ResetCounts();
        EXPECT_EQ(r.Get(), kEndOfFile);
        ExpectCalls(r.mem, {1, 0, 1});
    }
    {
        SCOPED_TRACE("at the start of the window nothing moves");
        Reader r(bytes);
        r.GetN(2050);
        ASSERT_TRUE(pfs::SeekBufferedFile(r.file, 2048));
        pfs::UngetByte(r.file);
        EXPECT_EQ(r.Tell(), 2048u);
        EXPECT_EQ(r.Get(), 2048u % 251);
    }
    {
        SCOPED_TRACE("on a new file nothing moves");
        Reader r(bytes);
        pfs::UngetByte(r.file);
        EXPECT_EQ(r.Tell(), 0u);
        EXPECT_EQ(r.Get(), 0u);
    }
}

TEST(BufferedFile, ReadWord) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t skip;  // bytes read before the word
        std::uint16_t want;
        std::uint32_t tellAfter;
    };
    Bytes straddling = Pattern(2050);
    straddling[2047] = 0x34;
    straddling[2048] = 0x12;
    const Case cases[] = {
        {"low byte first", {0x00, 0x04}, 0, 1024, 2},
        {"both bytes high", {0xFF, 0xFF}, 0, 0xFFFF, 2},
        {"across a refill", straddling, 2047, 0x1234, 2049},
        {"high byte cut off by the end", {0x12}, 0, static_cast<std::uint16_t>(0x12 + 256u * 0xFFFF),
         2},
        {"at the end of the file", {}, 0, static_cast<std::uint16_t>(0xFFFF + 256u * 0xFFFF), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r(c.bytes);
        r.GetN(c.skip);
        EXPECT_EQ(pfs::ReadWord(r.file), c.want);
        EXPECT_EQ(r.Tell(), c.tellAfter);
    }
}

TEST(BufferedFile, SkipBytes) {
    struct Case {
        std::int16_t n;
        std::uint32_t tellAfter;
        int reads;  // Read calls in all; -1 when reads at the end make it many
    };
    // Over a 3000-byte file, after one byte read: position 1.
    const Case cases[] = {
        {0, 1, 1},      {-1, 1, 1},       {-32768, 1, 1}, {1, 2, 1},
        {2046, 2047, 1}, {2047, 2048, 1}, {2048, 2049, 2}, {32767, 32768, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Reader r(Pattern(3000));
        r.GetN(1);
        pfs::SkipBytes(r.file, c.n);
        // Past the end the position keeps counting the reads.
        EXPECT_EQ(r.Tell(), c.tellAfter);
        if (c.reads >= 0) {
            EXPECT_EQ(r.mem.reads, c.reads);
        }
        if (c.tellAfter < 3000) {
            EXPECT_EQ(r.Get(), c.tellAfter % 251);
        }
    }
}

}  // namespace
