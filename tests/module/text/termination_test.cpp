// Every document ends, and ends in linear work: for pathological bodies of
// every variant, a whole conversion reads at most a small constant times the
// file's size from the host, and every VwStreamRead either makes progress or
// ends the document.  Shown by counting, not by timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "counting.h"
#include "pathological.h"

namespace robust {
namespace {

constexpr std::size_t kBodyBytes = 24 * 1024;

// The bounds a conversion keeps: bytes from the host, calls of the host's
// Read, and callbacks, each a constant times the file's size plus a little.
constexpr std::uint64_t kBytesPerByte = 3;
constexpr std::uint64_t kByteSlack = 16 * 2048;
constexpr std::uint64_t kCallbacksPerByte = 16;
constexpr std::uint64_t kCallbacksPerRead = 64;
constexpr std::uint64_t kReadsAtTheEnd = 1024;

struct Case {
    const Variant* variant;
    const Pathology* pathology;
    bool terminated;  // the body ends with the end-of-text byte
    bool headerFooter;
    bool wideMargins;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    int i = 0;
    for (const Variant& v : Variants()) {
        for (const Pathology& p : Pathologies()) {
            for (bool terminated : {true, false}) {
                for (bool wide : {false, true}) {
                    cases.push_back({&v, &p, terminated, (i++ % 3) == 0, wide});
                }
            }
        }
    }
    return cases;
}

Bytes DocumentOf(const Case& c) {
    Bytes body = c.pathology->make(*c.variant, kBodyBytes);
    if (c.terminated) body.push_back(0x0E);
    return MakeDocument(*c.variant, body, c.headerFooter, c.wideMargins);
}

std::string Name(const Case& c) {
    return std::string(c.variant->name) + " / " + c.pathology->name +
           (c.terminated ? " / ended" : " / unended") + (c.headerFooter ? " / header lines" : "") +
           (c.wideMargins ? " / wide margins" : "");
}

std::int16_t TypeIdOf(const Variant& v) {
    return v.docType == 6 ? (v.fcVersion == '3' ? VW_TYPE_FIRST_CHOICE_3 : VW_TYPE_FIRST_CHOICE_2)
                          : static_cast<std::int16_t>(VW_TYPE_PFS_WRITE_A + v.docType - 1);
}

bool SameStateAndPosition(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    return a == b;
}

void ExpectLinear(const CountingStream& s, std::size_t size, int reads, double* worstRatio) {
    const std::uint64_t bytes = s.mem.bytesHandedOut;
    EXPECT_LE(bytes, kBytesPerByte * size + kByteSlack) << "bytes handed out";
    // The host is asked for 2048 bytes at a time.  Past the end of the file
    // every byte read asks the host again; a reader meets the end only a
    // bounded number of times (a format record may skip 255 bytes there).
    EXPECT_LE(static_cast<std::uint64_t>(s.mem.reads), bytes / 1024 + kReadsAtTheEnd)
        << "host reads";
    EXPECT_LE(s.callbacks, kCallbacksPerByte * size + kCallbacksPerRead * static_cast<std::uint64_t>(reads))
        << "callbacks";
    *worstRatio = std::max(*worstRatio, static_cast<double>(bytes) / static_cast<double>(size));
}

TEST(Termination, StoppingAtEveryBreakEachReadMakesProgressOrEnds) {
    double worst = 0;
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(Name(c));
        const Bytes doc = DocumentOf(c);
        CountingStream s(doc);
        ASSERT_EQ(s.Open(TypeIdOf(*c.variant)), 0);
        int reads = 0;
        bool stopped = true;
        while (stopped) {
            const std::vector<std::uint8_t> before = s.Snapshot();
            stopped = s.Read();
            ++reads;
            const std::vector<std::uint8_t> after = s.Snapshot();
            if (stopped) {
                ASSERT_FALSE(SameStateAndPosition(before, after))
                    << "read " << reads << " stopped without progress";
            }
            ASSERT_LE(reads, static_cast<int>(doc.size()) + 16) << "reads";
        }
        // Reading on past the end ends again at once.
        EXPECT_FALSE(s.Read()) << "a read past the end stopped at a break";
        ExpectLinear(s, doc.size(), reads + 1, &worst);
    }
    std::cout << "most bytes handed out per byte of file, stopping at every break: " << worst
              << "\n";
}

TEST(Termination, OneReadConvertsAWholeDocumentWhenTheHostNeverStops) {
    double worst = 0;
    for (const Case& c : AllCases()) {
        SCOPED_TRACE(Name(c));
        const Bytes doc = DocumentOf(c);
        CountingStream s(doc);
        s.stopAtBreaks = false;
        ASSERT_EQ(s.Open(TypeIdOf(*c.variant)), 0);
        s.Read();
        ExpectLinear(s, doc.size(), 1, &worst);
        if (c.terminated) {
            EXPECT_GE(s.documentEnds, 1u) << "no end of the document";
        }
    }
    std::cout << "most bytes handed out per byte of file, never stopping: " << worst << "\n";
}

// A file cut anywhere still ends: every prefix of a sample of each variant.
TEST(Termination, EveryPrefixOfASampleEnds) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        const Bytes full = SampleDocument(v, 1500);
        for (std::size_t size = 0; size <= full.size(); size += (size < 1100 ? 37 : 1)) {
            SCOPED_TRACE(size);
            CountingStream s(pfstest::Truncate(full, size));
            s.Open(TypeIdOf(v));
            int reads = 0;
            while (s.Read()) {
                ASSERT_LE(++reads, static_cast<int>(size) + 16);
            }
            EXPECT_FALSE(s.Read());
            EXPECT_LE(s.mem.bytesHandedOut, kBytesPerByte * size + kByteSlack);
        }
    }
}

}  // namespace
}  // namespace robust
