// The Write text reader against a plain model of it: one byte read at a
// time, every character through the attribute operations, every line end
// measured afresh.  The reader takes runs of characters
// from the window several at a time and keeps its measure of the next word;
// whatever the bytes, the window edges and the host's stops, both must send
// the same calls and leave the same file position and save area.
#include <gtest/gtest.h>

#include <cstring>

#include "support/docbuilder.h"
#include "support/freshmeasure.h"
#include "support/resume.h"
#include "text/attributes.h"
#include "text/commands.h"
#include "text/readstart.h"
#include "text/wordtokens.h"
#include "text/writetext.h"
#include "direct.h"

namespace text1test {
namespace {

constexpr std::uint16_t kEndOfText = 0x0E;
constexpr std::uint16_t kLineEnd = 0x0D;
constexpr std::uint16_t kIgnored = 0x0C;
constexpr std::uint16_t kSpace = 0x20;

// The character set of DocType 3, range by range.
std::uint16_t IbmMap(std::uint16_t c) {
    if (c >= 0x0F && c <= 0x11) return static_cast<std::uint16_t>(c + 0xE4 - 0x0F);
    if (c >= 0x12 && c <= 0x15) return static_cast<std::uint16_t>(c + 0xEB - 0x12);
    if (c >= 0x16 && c <= 0x19) return static_cast<std::uint16_t>(c + 0xF0 - 0x16);
    if (c >= 0x1A && c <= 0x1E) return static_cast<std::uint16_t>(c + 0xF6 - 0x1A);
    if (c == 0x1F) return 0xFE;
    if (c >= 0xB0 && c <= 0xB1) return static_cast<std::uint16_t>(c + 0x03);
    if (c >= 0xB2 && c <= 0xB8) return static_cast<std::uint16_t>(c + 0x0D);
    if (c >= 0xB9 && c <= 0xBB) return static_cast<std::uint16_t>(c + 0x20);
    if (c >= 0xBC && c <= 0xBF) return static_cast<std::uint16_t>(c + 0x24);
    return c;
}

std::int16_t Plus(std::int16_t v, int n) { return static_cast<std::int16_t>(v + n); }

// The reader one byte at a time.
void ModelReadWriteText(BufferedFile* file, ProcData* proc) {
    if (!pfs::SendReadOpening(file, proc, pfs::OpeningOrder::kAttrsThenMargins)) return;
    pfs::SaveArea& save = proc->save;
    std::int16_t column = save.leftMargin;
    std::int16_t leadSpaces = 0;
    std::int16_t firstSpaces = 0;
    bool lastWasSpace = false;
    bool lineBlank = true;
    std::uint8_t hardEnd = 1;
    bool paraStart = true;
    auto end = [&](std::uint16_t v) {
        if (v == pfs::kEndOfFile) pfs::UngetByte(file);
        pfs::PutBreak(proc, 2);
    };
    for (;;) {
        const std::uint16_t v = pfs::GetByte(file);
        if (v == kEndOfText || v == pfs::kEndOfFile) return end(v);
        if (v == kIgnored) continue;
        if (v == kLineEnd) {
            if (save.skipFirstCr != 0) {
                save.skipFirstCr = 0;
                continue;
            }
            if (lineBlank) {
                column = 0;
                for (int i = 0; i < leadSpaces; ++i) {
                    pfs::PutTypedChar(proc, kSpace);
                    column = Plus(column, 1);
                }
                leadSpaces = 0;
            }
            if (column != leadSpaces &&
                pfstest::FreshWordLongerThan<pfs::WriteWordToken>(file, save.rightMargin - column)) {
                hardEnd = 0;
            }
            if (hardEnd != 0) {
                if (lineBlank) firstSpaces = leadSpaces = 0;
                const bool indents = firstSpaces > 0 || leadSpaces > 0;
                if (indents) pfs::PutParaIndents(proc, leadSpaces * 144, 0, firstSpaces * 144);
                if (pfs::PutBreak(proc, 1)) return;
                if (indents) pfs::PutParaIndents(proc, 0, 0, 0);
                firstSpaces = 0;
                paraStart = true;
            } else {
                if (!lastWasSpace) pfs::PutChar(proc, kSpace);
                paraStart = false;
            }
            lineBlank = true;
            hardEnd = 1;
            column = save.leftMargin;
            lastWasSpace = false;
            leadSpaces = 0;
            continue;
        }
        std::uint8_t attrChange = 0;
        std::uint16_t ch = v;
        if (proc->doc.docType != 3) {
            if (v & 0x80) {
                const std::uint16_t a = pfs::GetByte(file);
                if (a == pfs::kEndOfFile) return end(a);
                ch = v & 0x7F;
                pfs::DecodeAttrByte(static_cast<std::uint8_t>(a), 0, 0, &attrChange);
            }
        } else {
            if ((v & 0xC0) == 0xC0) {
                const std::uint16_t a = pfs::GetByte(file);
                if (a == pfs::kEndOfFile) return end(a);
                pfs::DecodeAttrByte(static_cast<std::uint8_t>(a & 0x0F), 0, 0, &attrChange);
                switch (a & 0x30) {
                    case 0x10: ch = v & 0x7F; break;
                    case 0x20: ch = v & 0xBF; break;
                    default: ch = v == 0xE0 ? v : (v & 0x3F); break;
                }
            }
            ch = IbmMap(ch);
        }
        pfs::SendAttrChanges(attrChange, proc);
        if (ch == kSpace) {
            lastWasSpace = true;
            if (lineBlank) {
                if (paraStart) firstSpaces = Plus(firstSpaces, 1);
                leadSpaces = Plus(leadSpaces, 1);
            } else {
                pfs::PutChar(proc, kSpace);
            }
            column = Plus(column, 1);
            continue;
        }
        lastWasSpace = false;
        lineBlank = false;
        if (ch == pfs::kStar && pfs::HandleEmbeddedCommand(file, &column, proc)) continue;
        pfs::PutChar(proc, ch);
        column = Plus(column, 1);
    }
}

class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u | 1u) {}
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint32_t state_;
};

// A body of the pieces that matter to the reader, in the type's own form:
// words of ordinary characters of any length (so that runs of eight and
// more occur), words of characters that share one attribute byte, spaces,
// line ends, commands and stray stars, control bytes and any byte at all.
Bytes RandomBody(Random& rng, int docType, std::size_t size, bool endOfText) {
    Bytes body{0x0D};
    const std::string plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:'!?-()~\x7F";
    const char* const commands[] = {"*N*", "*NEW PAGE*", "*P laser*", "*JY YES*", "*X", "*", "*new page",
                                    "*CENTER*"};
    auto attributed = [&](std::uint8_t c, std::uint8_t attr) {
        if (docType == 3) {
            // The low six bits in the character byte, the top two in the
            // attribute byte's selector.
            const std::uint8_t selector = c >= 0x80 ? 0x20 : c >= 0x40 ? 0x10 : 0x00;
            body.push_back(static_cast<std::uint8_t>(0xC0 | (c & 0x3F)));
            body.push_back(static_cast<std::uint8_t>(selector | (attr & 0x0F)));
        } else {
            body.push_back(static_cast<std::uint8_t>(c | 0x80));
            body.push_back(attr);
        }
    };
    while (body.size() < size) {
        const std::uint32_t kind = rng.Below(20);
        if (kind < 6) {
            const std::uint32_t n = 1 + rng.Below(rng.Below(4) == 0 ? 40 : 9);
            for (std::uint32_t i = 0; i < n; ++i) body.push_back(static_cast<std::uint8_t>(plain[rng.Below(
                static_cast<std::uint32_t>(plain.size()))]));
        } else if (kind < 9) {
            body.insert(body.end(), 1 + rng.Below(rng.Below(3) == 0 ? 6 : 2), ' ');
        } else if (kind < 11) {
            body.insert(body.end(), 1 + rng.Below(rng.Below(4) == 0 ? 3 : 1), 0x0D);
        } else if (kind < 14) {
            const std::uint8_t attr = static_cast<std::uint8_t>(
                rng.Below(4) == 0 ? rng.Next() : 1u << rng.Below(5));
            const std::uint32_t n = 1 + rng.Below(12);
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t pick = rng.Below(10);
                const std::uint8_t c = pick == 0   ? ' '
                                       : pick == 1 ? static_cast<std::uint8_t>(rng.Next())
                                       : static_cast<std::uint8_t>(plain[rng.Below(
                                             static_cast<std::uint32_t>(plain.size()))]);
                // Now and then a character with other attributes among them.
                attributed(c, rng.Below(8) == 0 ? static_cast<std::uint8_t>(attr ^ 0x02) : attr);
            }
        } else if (kind < 16) {
            const char* c = commands[rng.Below(std::size(commands))];
            body.insert(body.end(), c, c + std::strlen(c));
        } else if (kind < 17) {
            const std::uint8_t controls[] = {0x0C, 0x00, 0x07, 0x1F, 0x10, 0x0F, 0xB2, 0xE0};
            body.push_back(controls[rng.Below(std::size(controls))]);
        } else if (kind < 18) {
            if (rng.Below(2) == 0) {
                body.push_back(static_cast<std::uint8_t>(rng.Next()));
            } else {
                // Bytes with bit 7 among line ends: the next word's measure
                // takes the byte after each of them along, line ends too.
                const std::uint8_t others[] = {0x0D, 0x0D, 'a', ' '};
                for (std::uint32_t n = 2 + rng.Below(40); n > 0; --n) {
                    body.push_back(rng.Below(2) == 0 ? static_cast<std::uint8_t>(0x80 + rng.Below(0x40))
                                                     : others[rng.Below(std::size(others))]);
                }
            }
        } else {
            // A line of the right length to make the next word's fit matter.
            body.insert(body.end(), 40 + rng.Below(25), 'm');
            body.push_back(0x0D);
        }
    }
    // No end-of-text byte before the end, unless it is meant as the end.
    for (std::uint8_t& b : body) {
        if (b == 0x0E) b = 'e';
    }
    if (endOfText) body.push_back(0x0E);
    return body;
}

struct Reads {
    std::vector<Events> reads;
    std::vector<std::uint32_t> positions;
    std::vector<std::vector<std::uint8_t>> saveAreas;
};

// Reads with the given reader until the document ends, the host stopping at
// every break or at none.
template <typename Reader>
Reads ReadAll(const Bytes& doc, bool stopEverywhere, std::uint32_t piece, Reader read) {
    pfstest::Stream s(doc);
    s.mem.maxRead = piece;
    Reads run;
    if (s.Open(VW_TYPE_PFS_WRITE_A) != 0) {
        ADD_FAILURE() << "not recognised";
        return run;
    }
    s.rec.breakAnswer = [&](std::uint16_t) { return stopEverywhere ? 1 : 0; };
    for (int i = 0; i < 20000; ++i) {
        s.rec.events.clear();
        read(s.file, s.proc);
        run.reads.push_back(s.rec.Take());
        run.positions.push_back(pfs::TellBufferedFile(s.file));
        run.saveAreas.emplace_back(reinterpret_cast<const std::uint8_t*>(&s.proc->save),
                                   reinterpret_cast<const std::uint8_t*>(&s.proc->save) + VW_SAVEAREA_SIZE);
        if (pfstest::EndsDocument(run.reads.back())) return run;
    }
    ADD_FAILURE() << "the document did not end";
    return run;
}

void ExpectSameAsModel(const Bytes& doc, bool stopEverywhere, std::uint32_t piece) {
    const Reads got = ReadAll(doc, stopEverywhere, piece, [](BufferedFile* f, ProcData* p) {
        pfs::ReadWriteText(f, p);
    });
    const Reads want = ReadAll(doc, stopEverywhere, piece, &ModelReadWriteText);
    ASSERT_EQ(got.reads.size(), want.reads.size());
    for (std::size_t r = 0; r < got.reads.size(); ++r) {
        SCOPED_TRACE(testing::Message() << "read " << r);
        const Events& g = got.reads[r];
        const Events& w = want.reads[r];
        std::size_t i = 0;
        while (i < g.size() && i < w.size() && g[i] == w[i]) ++i;
        ASSERT_TRUE(i == g.size() && i == w.size())
            << "the calls part at index " << i << ": reader "
            << (i < g.size() ? g[i] : "(none)") << ", model " << (i < w.size() ? w[i] : "(none)")
            << "\nthe reader's calls up to there:\n"
            << pfstest::Join(Events(g.begin() + static_cast<std::ptrdiff_t>(i > 12 ? i - 12 : 0),
                                    g.begin() + static_cast<std::ptrdiff_t>(std::min(g.size(), i + 3))));
        EXPECT_EQ(got.positions[r], want.positions[r]);
        EXPECT_EQ(got.saveAreas[r], want.saveAreas[r]);
    }
}

TEST(WriteTextModel, RandomBodiesSendWhatTheByteByByteReaderSends) {
    for (int docType : {1, 3}) {
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            Random rng(seed + 1000u * static_cast<std::uint32_t>(docType));
            pfstest::WriteDoc d;
            d.docType = docType;
            // Narrow and wide lines, and margins the text runs past.
            d.leftMarginWord = static_cast<std::uint16_t>(1 + rng.Below(20));
            d.rightMarginWord = static_cast<std::uint16_t>(rng.Below(6) == 0 ? rng.Below(12) : 30 + rng.Below(60));
            d.beforeText = Bytes(rng.Below(2048), '.');
            d.body = RandomBody(rng, docType, 1500 + rng.Below(5000), seed % 4 != 0);
            const Bytes doc = d.Build();
            for (bool stop : {false, true}) {
                for (std::uint32_t piece : {0xFFFFFFFFu, 1u + rng.Below(40)}) {
                    SCOPED_TRACE(testing::Message() << "type " << docType << " seed " << seed
                                                    << (stop ? ", host stops at every break" : "")
                                                    << ", reads of at most " << piece << " bytes");
                    ExpectSameAsModel(doc, stop, piece);
                    if (HasFatalFailure()) return;
                }
            }
            // And from snapshots taken between reads, restored later.
            if (seed % 10 == 0) {
                SCOPED_TRACE(testing::Message() << "type " << docType << " seed " << seed << ", snapshots");
                pfstest::ExpectResumable(doc, VW_TYPE_PFS_WRITE_A);
            }
        }
    }
}

// Save areas handed back by a host, with state the reader never leaves
// behind itself: the reader still does what the model does with them.
TEST(WriteTextModel, RestoredStateAsTheModel) {
    Random rng(77);
    pfstest::WriteDoc d;
    d.body = RandomBody(rng, 1, 3000, true);
    const Bytes doc = d.Build();
    struct Case {
        const char* what;
        std::uint8_t attrState;
        std::int16_t leftMargin, rightMargin;
    };
    const Case cases[] = {
        {"attribute bits beyond the five", 0xE5, 10, 70},
        {"every attribute on", 0x1F, 10, 70},
        {"left margin past the right one", 0x00, 90, 20},
        {"negative margins", 0x02, -5, -1},
        {"extreme margins", 0x00, 32767, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto restored = [&](auto reader) {
            return [&, reader](BufferedFile* f, ProcData* p) {
                if (p->save.skipFirstCr != 0) {
                    p->save.attrState = c.attrState;
                    p->save.leftMargin = c.leftMargin;
                    p->save.rightMargin = c.rightMargin;
                }
                reader(f, p);
            };
        };
        const Reads got = ReadAll(doc, true, 0xFFFFFFFFu,
                                restored([](BufferedFile* f, ProcData* p) { pfs::ReadWriteText(f, p); }));
        const Reads want = ReadAll(doc, true, 0xFFFFFFFFu,
                                 restored([](BufferedFile* f, ProcData* p) { ModelReadWriteText(f, p); }));
        EXPECT_EQ(got.reads, want.reads);
        EXPECT_EQ(got.positions, want.positions);
        EXPECT_EQ(got.saveAreas, want.saveAreas);
    }
}

}  // namespace
}  // namespace text1test
