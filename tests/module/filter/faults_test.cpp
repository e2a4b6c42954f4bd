// A host file that fails or hands out short counts, seeks that fail, and
// allocations that fail: the module keeps to its stated behaviour and every
// conversion still ends.
#include <gtest/gtest.h>

#include "counting.h"
#include "pathological.h"
#include "platform/memory.h"

namespace robust {
namespace {

std::int16_t TypeIdOf(const Variant& v) {
    return v.docType == 6 ? (v.fcVersion == '3' ? VW_TYPE_FIRST_CHOICE_3 : VW_TYPE_FIRST_CHOICE_2)
                          : static_cast<std::int16_t>(VW_TYPE_PFS_WRITE_A + v.docType - 1);
}

struct Outcome {
    std::int16_t open = 0;
    int reads = 0;
    std::uint64_t digest = 0;
};

// Opens and reads to the end, stopping at every break; fails the test when
// the conversion takes more reads than the file has bytes.
Outcome Convert(CountingStream& s, std::int16_t typeId) {
    Outcome out;
    out.open = s.Open(typeId);
    const int limit = static_cast<int>(s.mem.bytes.size()) + 16;
    while (s.Read()) {
        if (++out.reads > limit) {
            ADD_FAILURE() << "more than " << limit << " reads";
            break;
        }
    }
    ++out.reads;
    out.digest = s.digest;
    return out;
}

// Documents to fail on: a sample with header and footer lines of every
// variant, long enough to span several windows.
std::vector<std::pair<std::string, Bytes>> Documents() {
    std::vector<std::pair<std::string, Bytes>> docs;
    for (const Variant& v : Variants()) docs.push_back({v.name, SampleDocument(v, 6000)});
    return docs;
}

const Variant& VariantOf(std::size_t i) { return Variants()[i]; }

TEST(Faults, ShortReadsChangeNothing) {
    const auto docs = Documents();
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].first);
        CountingStream clean(docs[i].second);
        const Outcome expected = Convert(clean, TypeIdOf(VariantOf(i)));
        ASSERT_EQ(expected.open, 0);
        // Every Read short ...
        for (std::uint32_t cap : {1u, 3u, 100u, 2047u}) {
            SCOPED_TRACE(cap);
            CountingStream s(docs[i].second);
            s.mem.maxRead = cap;
            const Outcome got = Convert(s, TypeIdOf(VariantOf(i)));
            EXPECT_EQ(got.open, 0);
            EXPECT_EQ(got.reads, expected.reads);
            EXPECT_EQ(got.digest, expected.digest);
        }
        // ... or only the n-th.
        for (int n = 1; n <= clean.relayReads + 1; ++n) {
            SCOPED_TRACE(n);
            CountingStream s(docs[i].second);
            s.shortReadAt = n;
            s.shortReadBytes = 5;
            const Outcome got = Convert(s, TypeIdOf(VariantOf(i)));
            EXPECT_EQ(got.digest, expected.digest);
        }
    }
}

TEST(Faults, AFailedReadEndsTheFileThereAndEveryConversionStillEnds) {
    const auto docs = Documents();
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].first);
        CountingStream clean(docs[i].second);
        const Outcome expected = Convert(clean, TypeIdOf(VariantOf(i)));
        for (int n = 1; n <= clean.mem.reads + 1; ++n) {
            SCOPED_TRACE(n);
            CountingStream s(docs[i].second);
            s.mem.failReadAt = n;
            const Outcome got = Convert(s, TypeIdOf(VariantOf(i)));
            EXPECT_LE(s.mem.bytesHandedOut, 3 * docs[i].second.size() + 16 * 2048);
            // A fault the clean conversion never reached changes nothing.
            if (n > clean.mem.reads) {
                EXPECT_EQ(got.digest, expected.digest);
            }
        }
    }
}

TEST(Faults, AFileWhoseEveryReadFailsIsRefused) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        CountingStream s(SampleDocument(v, 600));
        s.mem.failAllReads = true;
        EXPECT_EQ(s.Open(TypeIdOf(v)), -1);
        const std::uint64_t before = s.callbacks;
        EXPECT_FALSE(s.Read());
        // After a refused open a read sends only the empty tab table.
        EXPECT_EQ(s.callbacks - before, 2u);
    }
}

TEST(Faults, AFailingSeekIsReportedAndTheConversionStillEnds) {
    const auto docs = Documents();
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].first);
        CountingStream s(docs[i].second);
        ASSERT_EQ(s.Open(TypeIdOf(VariantOf(i))), 0);
        ASSERT_TRUE(s.Read());
        const std::vector<std::uint8_t> snapshot = s.Snapshot();
        const std::uint64_t startDigest = s.digest;
        ASSERT_TRUE(s.Read());
        const std::uint64_t afterDigest = s.digest;
        while (s.Read()) {
        }
        // The host cannot seek back to the snapshot, which lies outside the
        // last window: VwStreamSeek says so.
        s.mem.failSeeks = true;
        VwSetData(snapshot.data(), s.proc);
        EXPECT_EQ(VwStreamSeek(s.file, s.proc), -1);
        int reads = 0;
        while (s.Read()) {
            ASSERT_LE(++reads, static_cast<int>(docs[i].second.size()) + 16);
        }
        // Once the host can seek again the snapshot gives the same read as
        // the first time.
        s.mem.failSeeks = false;
        VwSetData(snapshot.data(), s.proc);
        EXPECT_EQ(VwStreamSeek(s.file, s.proc), 0);
        s.digest = startDigest;
        EXPECT_TRUE(s.Read());
        EXPECT_EQ(s.digest, afterDigest);
    }
}

TEST(Faults, SeeksThatFailEveryConversionStillEnds) {
    const auto docs = Documents();
    for (std::size_t i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(docs[i].first);
        for (int n = 0; n <= 12; ++n) {
            SCOPED_TRACE(n);
            CountingStream s(docs[i].second);
            if (n == 0) {
                s.mem.failSeeks = true;
            } else {
                s.seekFailAt = n;
            }
            Convert(s, TypeIdOf(VariantOf(i)));
            EXPECT_LE(s.mem.bytesHandedOut, 3 * docs[i].second.size() + 16 * 2048);
        }
    }
}

// The module allocates the instance record and the buffered file and
// nothing else; each can fail, is answered as null, and leaves nothing
// behind (the sanitizer build checks for leaks).
TEST(Faults, EveryAllocationOfTheModuleCanFail) {
    pfs::platform::FailNthAllocation(0);
    {
        CountingStream s(SampleDocument(Variants()[0], 2000));
        Convert(s, VW_TYPE_PFS_WRITE_A);
    }
    const unsigned allocations = pfs::platform::AllocationCount();
    EXPECT_EQ(allocations, 2u) << "a stream allocates its record and its file, nothing more";

    for (unsigned n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        pfstest::MemoryFile mem(SampleDocument(Variants()[0], 600));
        pfs::platform::FailNthAllocation(n);
        ProcData* proc = VwAllocProc();
        BufferedFile* file = reinterpret_cast<BufferedFile*>(&mem);  // must be overwritten
        if (proc != nullptr) VwLocalUp(mem.Host(), &file, proc);
        pfs::platform::FailNthAllocation(0);
        if (n == 1) {
            EXPECT_EQ(proc, nullptr);
        } else {
            ASSERT_NE(proc, nullptr);
            EXPECT_EQ(file, nullptr);
            VwFreeProc(proc);
        }
        // The next stream works again.
        CountingStream after(SampleDocument(Variants()[0], 600));
        EXPECT_EQ(Convert(after, VW_TYPE_PFS_WRITE_A).open, 0);
    }
}

}  // namespace
}  // namespace robust
