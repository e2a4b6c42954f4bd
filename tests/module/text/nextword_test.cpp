// The measure of the next word that the DocType 3 and First Choice 2.0
// readers keep from one line end to the next answers, at every position
// and for every room, what a measure taken afresh answers,
// and leaves the position where it was.  The positions move on as a
// reader's line ends do, now and then jump back (a restored snapshot) or
// land between the bytes of a measured character.
#include <gtest/gtest.h>

#include "body.h"
#include "support/freshmeasure.h"
#include "text/fc2text.h"
#include "text/nextword.h"
#include "text/wordtokens.h"
#include "text/writetext.h"

namespace text2 {
namespace {

class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed | 1u) {}
    std::uint32_t Below(std::uint32_t n) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ % n;
    }

private:
    std::uint32_t state_;
};

using Plain = bool (*)(BufferedFile*, std::int32_t);
using Kept = bool (*)(pfs::NextWordState&, BufferedFile*, std::int32_t);

struct Lookahead {
    const char* name;
    Plain plain;
    Kept kept;
    std::vector<std::uint8_t> favoured;  // the bytes that split or end words
};

// Bytes weighted towards what the lookaheads give a meaning to, with runs
// of one byte (long words, long runs of continuation bytes).
Bytes RandomBytes(Random& rng, const Lookahead& l, std::size_t n) {
    Bytes out;
    while (out.size() < n) {
        const std::uint32_t kind = rng.Below(10);
        if (kind < 6) {
            out.push_back(l.favoured[rng.Below(static_cast<std::uint32_t>(l.favoured.size()))]);
        } else if (kind < 8) {
            out.push_back(static_cast<std::uint8_t>(rng.Below(256)));
        } else {
            out.insert(out.end(), rng.Below(40), l.favoured[rng.Below(static_cast<std::uint32_t>(l.favoured.size()))]);
        }
    }
    return out;
}

TEST(NextWord, KeptMeasureAnswersAsAFreshOneAtEveryPosition) {
    const Lookahead lookaheads[] = {
        {"DocType 3", &pfstest::FreshWordLongerThan<pfs::WriteWordToken>,
         &pfs::NextWordLongerThan<pfs::WriteWordToken>,
         {0x80, 0xA0, 0xC1, 0x0D, 0x0E, 0x20, 0x41, 0x0C}},
        {"First Choice 2.0", &pfstest::FreshWordLongerThan<pfs::FirstChoiceWordToken>,
         &pfs::NextWordLongerThan<pfs::FirstChoiceWordToken>,
         {0xC1, 0xA0, 0x40, 0x48, 0x08, 0x0C, 0x0D, 0x0E, 0x20, 0x41, 0xFF}},
    };
    for (const Lookahead& l : lookaheads) {
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(testing::Message() << l.name << " seed " << seed);
            Random rng(seed);
            // Across several windows, so that measures cross their edges.
            const Bytes bytes = RandomBytes(rng, l, 600 + rng.Below(6000));
            Body b(bytes);
            pfs::NextWordState kept{};
            std::uint32_t at = 0;
            for (int step = 0; step < 3000 && at <= bytes.size(); ++step) {
                SCOPED_TRACE(testing::Message() << "at " << at);
                pfs::SeekBufferedFile(b.file, at);
                // Rooms from past the line to the widest margin.
                const std::int16_t column = static_cast<std::int16_t>(rng.Below(90));
                b.proc->save.rightMargin =
                    static_cast<std::int16_t>(rng.Below(8) == 0 ? 32766 : rng.Below(100));
                const std::int32_t room = std::int32_t{b.proc->save.rightMargin} - column;

                const bool longer = l.kept(kept, b.file, room);
                ASSERT_EQ(pfs::TellBufferedFile(b.file), at);
                ASSERT_EQ(longer, l.plain(b.file, room)) << "room " << room;
                ASSERT_EQ(pfs::TellBufferedFile(b.file), at);

                // On by a line's worth, sometimes back or one byte on.
                const std::uint32_t move = rng.Below(20);
                if (move == 0 && at > 0) {
                    at -= 1 + rng.Below(at);
                } else if (move == 1) {
                    at += 1;
                } else {
                    at += 1 + rng.Below(move < 10 ? 6 : 80);
                }
            }
            EXPECT_TRUE(b.rec.events.empty());
        }
    }
}

// A host file whose reads fail once a long word has been measured: the
// kept measure no longer matches what the file answers, and the next word
// is measured afresh (here: the end of the file) rather than followed
// through reads that never move on.
TEST(NextWord, AFileThatStopsAnsweringInsideAKeptMeasureIsMeasuredAfresh) {
    Body b(Bytes(80000, 'w'));
    pfs::NextWordState kept{};
    constexpr std::int32_t kRoom = 32766;
    using Measure = pfs::WriteWordToken;
    EXPECT_TRUE(pfs::NextWordLongerThan<Measure>(kept, b.file, kRoom));
    // One character on, the rest of the word is no longer than the room:
    // it is measured further, past the most reads the file counts beyond
    // its end.
    pfs::SeekBufferedFile(b.file, 1);
    EXPECT_TRUE(pfs::NextWordLongerThan<Measure>(kept, b.file, kRoom));
    ASSERT_GT(kept.last - kept.mark, 32768u);

    b.mem.failAllReads = true;
    const std::uint32_t at = kept.last;
    pfs::SeekBufferedFile(b.file, at);
    EXPECT_FALSE(pfs::NextWordLongerThan<Measure>(kept, b.file, kRoom));
    EXPECT_EQ(pfs::TellBufferedFile(b.file), at);
}

}  // namespace
}  // namespace text2
