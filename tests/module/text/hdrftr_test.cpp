/*
 * Checks how up to two header and two footer lines are sent ahead of a document's body, and how
 * that goes on after the host stops at a line break. HfSetup builds the file and fills in the
 * record; Apply comes after the Direct is made, because it writes into that object's record and
 * seeks its file. The tests then call SendHdrFtrLine or the opening that drives it, and compare
 * the recorded events with the save area's hfPending, hfOpen, hfAttr and savedPos. The file
 * position must be back at the body after a call. The last test reads whole documents through a
 * Stream instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "support/docbuilder.h"
#include "support/resume.h"
#include "text/hdrftr.h"
#include "text/readstart.h"
#include "direct.h"

namespace text1test {
namespace {

using pfs::SendHdrFtrLine;

// A record set up as the opening of a stream leaves it: four texts at known
// places, the body at bodyPos.
struct HfSetup {
    // Entries 0 and 1 are the header lines, 2 and 3 the footer lines; pos and length use the same
    // order.
    std::array<std::string, 4> text{"Head one", "H2", "Foot 1", "F2"};
    std::array<std::uint32_t, 4> pos{100, 200, 300, 400};
    // Means "the length of the text itself". It lies outside the 16-bit range of hfTextLen, so it
    // cannot collide with a length under test, negative ones included.
    static constexpr int kTextSize = -100000;
    std::array<int, 4> length{kTextSize, kTextSize, kTextSize, kTextSize};
    // Bit 0x01 stands for attribute 4, 0x02 for 2 and 0x04 for 3. The footer's 0x08 has no event,
    // so 0x09 sends only "Attr 4 on".
    std::uint8_t headerAttr = 0x07, footerAttr = 0x09;
    // Value 0 sends "Align 3" and 2 sends "Align 2"; the values 1 and 7, used in other cases, send
    // nothing.
    std::uint8_t headerAlign = 0, footerAlign = 2;
    // Away from the four texts, so a line that fails to seek back is noticed.
    std::uint32_t bodyPos = 10;
    std::size_t fileSize = 500;

    // Fills the file with 'b' and lays the texts over it. A text that reaches past fileSize is
    // cut, which lets a case place one at or beyond the end of the file.
    Bytes Build() const {
        Bytes doc(fileSize, 'b');
        for (int i = 0; i < 4; ++i) {
            for (std::size_t k = 0; k < text[i].size() && pos[i] + k < doc.size(); ++k) {
                doc[pos[i] + k] = static_cast<std::uint8_t>(text[i][k]);
            }
        }
        return doc;
    }
    // Sets the record as if the opening were done. The bits of pending are 0x02 and 0x04 for the
    // header lines, 0x08 and 0x10 for the footer lines, and 0x01 for a block whose close is still
    // due; 0x1E therefore asks for all four lines. hfOpen, hfAttr and savedPos are left alone, so
    // a test that needs values there sets them afterwards.
    void Apply(Direct& d, std::uint16_t pending) const {
        ProcData* proc = d.proc;
        for (int i = 0; i < 4; ++i) {
            proc->doc.hfTextPos[i] = pos[i];
            proc->doc.hfTextLen[i] =
                static_cast<std::int16_t>(length[i] != kTextSize ? length[i] : static_cast<int>(text[i].size()));
        }
        proc->doc.headerAttr = headerAttr;
        proc->doc.footerAttr = footerAttr;
        proc->doc.headerAlign = headerAlign;
        proc->doc.footerAlign = footerAlign;
        proc->save.hfPending = pending;
        proc->save.leftMargin = 10;
        proc->save.rightMargin = 70;
        proc->save.charSize = 24;
        // The lines are read from elsewhere in the file, and this is the position they must save
        // and return to.
        pfs::SeekBufferedFile(d.file, bodyPos);
    }
};

// The margins are columns times 144: 10 and 70 give 1440 and 10080.
const Events kOpening = {"Attr 2 off", "Attr 4 off", "Attr 3 off", "Attr 11 off", "Attr 10 off",
                         "Margins 1440 10080"};
// Sent by SendReadOpening before each line and before a deferred close; SendHdrFtrLine called
// directly does not send it.
const Events kLineStart = {"Indents 0 0 0", "Align 1"};
// Follows once no line is pending, and ends the opening.
const Events kDefaults = {"Indents 0 0 0", "Align 1", "Size 24", "Spacing 1 240 0 0"};
// What headerAttr 0x07 and headerAlign 0 give. The attributes are switched on anew for each line
// but off only when the block closes.
const Events kHeaderOn = {"Attr 2 on", "Attr 4 on", "Attr 3 on", "Align 3"};
const Events kHeaderOff = {"Attr 2 off", "Attr 4 off", "Attr 3 off"};
const Events kFooterOn = {"Attr 4 on", "Align 2"};
const Events kFooterOff = {"Attr 4 off"};

// The four lines in their blocks, as read after read with the host stopping
// at the n-th line break (0: never).
Events FourLines(int stopAt) {
    // "Break 6" and "HdrFtr" open a block, with 1 for the header and 2 for the footer; "Break 7"
    // closes it.
    const Events open1 = {"Break 6", "HdrFtr 1 3"};
    const Events open2 = {"Break 6", "HdrFtr 2 3"};
    auto brk = [&](int n) { return Events{n == stopAt ? "Break 1 -> stop" : "Break 1"}; };
    // Each line's events, then what follows its break.
    const Events seg[4] = {
        kLineStart + open1 + kHeaderOn + CharsOf("Head one") + brk(1),
        kLineStart + kHeaderOn + CharsOf("H2") + brk(2),
        kLineStart + open2 + kFooterOn + CharsOf("Foot 1") + brk(3),
        kLineStart + kFooterOn + CharsOf("F2") + brk(4),
    };
    const Events close[4] = {{}, kHeaderOff + Events{"Break 7"}, {}, kFooterOff + Events{"Break 7"}};
    Events out = kOpening;
    for (int i = 0; i < 4; ++i) {
        out = out + seg[i];
        // With stopAt 2, the first read ends at the break of "H2", and the second sends kOpening,
        // kLineStart, the header's attributes off and "Break 7". With stopAt 1 nothing is left to
        // close, and the next line brings its own kLineStart. A stopAt of 0 matches no line.
        if (i + 1 == stopAt) {
            // The next read opens again; a deferred close comes after its
            // own line start.
            out = out + kOpening;
            if (!close[i].empty()) out = out + kLineStart;
        }
        out = out + close[i];
    }
    return out + kDefaults;
}

TEST(HdrFtr, FourLinesAndEveryStopPoint) {
    for (int stopAt = 0; stopAt <= 4; ++stopAt) {
        SCOPED_TRACE(testing::Message() << "stop at line break " << stopAt);
        HfSetup setup;
        Direct d(setup.Build());
        setup.Apply(d, 0x1E);
        int lineBreaks = 0;
        // Counts only breaks with code 1, so opening and closing a block does not shift the count,
        // and answers 1 a single time.
        d.s.rec.breakAnswer = [&](std::uint16_t code) {
            return code == 1 && ++lineBreaks == stopAt ? 1 : 0;
        };
        int reads = 0;
        bool done = false;
        // The limit of 10 keeps a read that makes no progress from looping for good.
        while (!done && reads < 10) {
            ++reads;
            done = pfs::SendReadOpening(d.file, d.proc, pfs::OpeningOrder::kAttrsThenMargins);
            // Between reads the body position is where it was and saved.
            EXPECT_EQ(pfs::TellBufferedFile(d.file), setup.bodyPos);
            EXPECT_EQ(d.proc->save.savedPos, setup.bodyPos);
            if (!done && stopAt == 1) {
                EXPECT_EQ(d.proc->save.hfPending, 0x1C);
                EXPECT_EQ(d.proc->save.hfOpen, 1);
            }
        }
        EXPECT_EQ(reads, stopAt == 0 ? 1 : 2);
        const Events got = d.Take();
        EXPECT_EQ(got, FourLines(stopAt)) << pfstest::Join(got);
        EXPECT_EQ(d.proc->save.hfPending, 0);
        EXPECT_EQ(d.proc->save.hfOpen, 0);
        // The next byte to be read is the body's.
        EXPECT_EQ(pfs::GetByte(d.file), 'b');
    }
}

// What a host sees of the state when it asks inside each line's break: a
// save area that, restored, goes on with exactly what follows the break
// (the close of a block still pending at the block's last line).
TEST(HdrFtr, StateInsideEachLineBreak) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "the host answers " << answer);
        HfSetup setup;
        Direct d(setup.Build());
        setup.Apply(d, 0x1E);
        struct Seen {
            std::uint16_t pending;
            std::uint8_t open;
            std::uint32_t savedPos, position;
        };
        std::vector<Seen> seen;
        // The state is noted while the break call is still running. SendHdrFtrLine therefore has
        // to update the save area and go back to the body before it sends the break, not after.
        d.s.rec.breakAnswer = [&](std::uint16_t code) {
            if (code == 1) {
                seen.push_back({d.proc->save.hfPending, d.proc->save.hfOpen, d.proc->save.savedPos,
                                pfs::TellBufferedFile(d.file)});
            }
            return code == 1 ? answer : 0;
        };
        // With answer 0 this takes four calls; with answer 1 it takes six, since each block's
        // close then needs a call of its own.
        for (int calls = 0; calls < 10 && (d.proc->save.hfPending & 0x1F) != 0; ++calls) {
            SendHdrFtrLine(d.file, d.proc);
        }
        // The loop below indexes four entries.
        ASSERT_EQ(seen.size(), 4u);
        const std::uint16_t pending[4] = {0x1C, 0x19, 0x10, 0x01};
        const std::uint8_t open[4] = {1, 0, 1, 0};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i + 1);
            EXPECT_EQ(seen[i].pending, pending[i]);
            EXPECT_EQ(seen[i].open, open[i]);
            EXPECT_EQ(seen[i].savedPos, setup.bodyPos);
            EXPECT_EQ(seen[i].position, setup.bodyPos);
        }
        EXPECT_EQ(d.proc->save.hfPending, 0);
    }
}

// SendHdrFtrLine called directly, call after call, through all four lines
// (and through two one-line blocks), the host stopping at any of the line
// breaks: what each call sends, answers and leaves in the save area.  From
// the save area after any call, a stream whose record holds nothing else
// goes on with exactly the calls that followed.
TEST(HdrFtr, DirectCallsThroughEveryStopPoint) {
    // One call: what it sends, what it returns (0 when the host stopped at the line break,
    // otherwise 1) and what it leaves in the save area.
    struct Step {
        Events events;
        int answer;
        std::uint16_t pending;
        std::uint8_t open, hfAttr;
    };
    struct Case {
        const char* what;
        std::uint16_t pending;
        std::vector<int> stops;   // which line breaks (counted from 1) answer 1; 0 every break
        std::vector<Step> steps;
    };
    const Events open1 = {"Break 6", "HdrFtr 1 3"};
    const Events open2 = {"Break 6", "HdrFtr 2 3"};
    const Events h1 = open1 + kHeaderOn + CharsOf("Head one");
    const Events h2 = kHeaderOn + CharsOf("H2");
    const Events f1 = open2 + kFooterOn + CharsOf("Foot 1");
    const Events f2 = kFooterOn + CharsOf("F2");
    const Events go = {"Break 1"};
    const Events stop = {"Break 1 -> stop"};
    const Events closeH = kHeaderOff + Events{"Break 7"};
    const Events closeF = kFooterOff + Events{"Break 7"};
    const std::uint8_t hA = 0x07, fA = 0x09;
    const Case cases[] = {
        {"never stopped", 0x1E, {},
         {{h1 + go, 1, 0x1C, 1, hA},
          {h2 + go + closeH, 1, 0x18, 0, hA},
          {f1 + go, 1, 0x10, 1, fA},
          {f2 + go + closeF, 1, 0x00, 0, fA}}},
        {"stopped after header line 1", 0x1E, {1},
         {{h1 + stop, 0, 0x1C, 1, hA},
          {h2 + go + closeH, 1, 0x18, 0, hA},
          {f1 + go, 1, 0x10, 1, fA},
          {f2 + go + closeF, 1, 0x00, 0, fA}}},
        {"stopped after header line 2", 0x1E, {2},
         {{h1 + go, 1, 0x1C, 1, hA},
          {h2 + stop, 0, 0x19, 0, hA},
          {closeH, 1, 0x18, 0, hA},
          {f1 + go, 1, 0x10, 1, fA},
          {f2 + go + closeF, 1, 0x00, 0, fA}}},
        {"stopped after footer line 1", 0x1E, {3},
         {{h1 + go, 1, 0x1C, 1, hA},
          {h2 + go + closeH, 1, 0x18, 0, hA},
          {f1 + stop, 0, 0x10, 1, fA},
          {f2 + go + closeF, 1, 0x00, 0, fA}}},
        {"stopped after footer line 2", 0x1E, {4},
         {{h1 + go, 1, 0x1C, 1, hA},
          {h2 + go + closeH, 1, 0x18, 0, hA},
          {f1 + go, 1, 0x10, 1, fA},
          {f2 + stop, 0, 0x01, 0, fA},
          {closeF, 1, 0x00, 0, fA}}},
        {"stopped after every line", 0x1E, {1, 2, 3, 4},
         {{h1 + stop, 0, 0x1C, 1, hA},
          {h2 + stop, 0, 0x19, 0, hA},
          {closeH, 1, 0x18, 0, hA},
          {f1 + stop, 0, 0x10, 1, fA},
          {f2 + stop, 0, 0x01, 0, fA},
          {closeF, 1, 0x00, 0, fA}}},
        {"every break answered 1: only the line breaks count", 0x1E, {0},
         {{Events{"Break 6 -> stop", "HdrFtr 1 3"} + kHeaderOn + CharsOf("Head one") + stop, 0, 0x1C, 1, hA},
          {h2 + stop, 0, 0x19, 0, hA},
          {kHeaderOff + Events{"Break 7 -> stop"}, 1, 0x18, 0, hA},
          {Events{"Break 6 -> stop", "HdrFtr 2 3"} + kFooterOn + CharsOf("Foot 1") + stop, 0, 0x10, 1, fA},
          {f2 + stop, 0, 0x01, 0, fA},
          {kFooterOff + Events{"Break 7 -> stop"}, 1, 0x00, 0, fA}}},
        {"header line 1 and footer line 2: two one-line blocks", 0x12, {},
         {{h1 + go + closeH, 1, 0x10, 0, hA}, {open2 + f2 + go + closeF, 1, 0x00, 0, fA}}},
        {"header line 1 and footer line 2, stopped after each", 0x12, {1, 2},
         {{h1 + stop, 0, 0x11, 0, hA},
          {closeH, 1, 0x10, 0, hA},
          {open2 + f2 + stop, 0, 0x01, 0, fA},
          {closeF, 1, 0x00, 0, fA}}},
        {"header line 2 and footer line 1: two one-line blocks", 0x0C, {},
         {{open1 + h2 + go + closeH, 1, 0x08, 0, hA}, {f1 + go + closeF, 1, 0x00, 0, fA}}},
        {"header line 2 and footer line 1, stopped after each", 0x0C, {1, 2},
         {{open1 + h2 + stop, 0, 0x09, 0, hA},
          {closeH, 1, 0x08, 0, hA},
          {f1 + stop, 0, 0x01, 0, fA},
          {closeF, 1, 0x00, 0, fA}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HfSetup setup;
        // The returned function keeps a reference to the caller's counter, so the counter must
        // live as long as the Direct uses it.
        auto answers = [&](int& lineBreaks) {
            return [&c, &lineBreaks](std::uint16_t code) {
                // The list {0} answers 1 to opening and closing breaks as well, which must not
                // change what a call returns.
                if (c.stops == std::vector<int>{0}) return 1;
                if (code != 1) return 0;
                ++lineBreaks;
                return std::find(c.stops.begin(), c.stops.end(), lineBreaks) != c.stops.end() ? 1 : 0;
            };
        };
        // Runs the steps from `from` on a record whose save area is `area`.
        auto runFrom = [&](std::size_t from, const pfs::SaveArea* area) -> std::vector<pfs::SaveArea> {
            Direct d(setup.Build());
            setup.Apply(d, c.pending);
            // Replaces the whole save area that Apply has just set, pending bits included, while
            // the file position stays at the body.
            if (area != nullptr) d.proc->save = *area;
            // Line breaks already answered before `from`.
            int lineBreaks = 0;
            for (std::size_t k = 0; k < from; ++k) {
                for (const std::string& e : c.steps[k].events) {
                    if (e.rfind("Break 1", 0) == 0) ++lineBreaks;
                }
            }
            d.s.rec.breakAnswer = answers(lineBreaks);
            std::vector<pfs::SaveArea> after;
            for (std::size_t k = from; k < c.steps.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "call " << k + 1
                                                << (area != nullptr ? " from a restored save area" : ""));
                const Step& st = c.steps[k];
                // With nothing pending there is no call to make, so the run ends here instead of
                // comparing the remaining steps.
                if (d.proc->save.hfPending == 0) {
                    ADD_FAILURE() << "the lines ended a call early";
                    break;
                }
                EXPECT_EQ(SendHdrFtrLine(d.file, d.proc), st.answer);
                const Events got = d.Take();
                EXPECT_EQ(got, st.events) << pfstest::Join(got);
                EXPECT_EQ(d.proc->save.hfPending, st.pending);
                EXPECT_EQ(d.proc->save.hfOpen, st.open);
                EXPECT_EQ(d.proc->save.hfAttr, st.hfAttr);
                EXPECT_EQ(d.proc->save.savedPos, setup.bodyPos);
                EXPECT_EQ(pfs::TellBufferedFile(d.file), setup.bodyPos);
                after.push_back(d.proc->save);
            }
            EXPECT_EQ(d.proc->save.hfPending, 0) << "calls left over";
            return after;
        };
        // Entry k is the state after step k, so it is resumed at step k + 1. The last entry has no
        // step after it, and writing the test as k + 1 < size also copes with an empty list, where
        // size - 1 would wrap.
        const std::vector<pfs::SaveArea> areas = runFrom(0, nullptr);
        for (std::size_t k = 0; k + 1 < areas.size(); ++k) runFrom(k + 1, &areas[k]);
    }
}

// Every state a save area can hold, one call each.
TEST(HdrFtr, OneCallFromEachState) {
    struct Case {
        const char* what;
        std::uint16_t pending;
        std::uint8_t open, hfAttr;
        bool stopLine;      // the host answers 1 to SoPutBreak(1, 0)
        Events expected;
        int answer;
        std::uint16_t pendingAfter;
        std::uint8_t openAfter;
    };
    // A lone second line opens the block itself, and closes it after its break.
    const Events hdr2 = Events{"Break 6", "HdrFtr 1 3"} + kHeaderOn + CharsOf("H2") +
                        Events{"Break 1"} + kHeaderOff + Events{"Break 7"};
    const Case cases[] = {
        {"only header line 2", 0x04, 0, 0, false, hdr2, 1, 0x00, 0},
        {"only footer line 2", 0x10, 0, 0, false,
         Events{"Break 6", "HdrFtr 2 3"} + kFooterOn + CharsOf("F2") + Events{"Break 1"} +
             kFooterOff + Events{"Break 7"},
         1, 0x00, 0},
        {"header line 1 then footer line 2: one-line block", 0x12, 0, 0, false,
         Events{"Break 6", "HdrFtr 1 3"} + kHeaderOn + CharsOf("Head one") + Events{"Break 1"} +
             kHeaderOff + Events{"Break 7"},
         1, 0x10, 0},
        {"second line of an open block", 0x14, 1, 0x07, false,
         kHeaderOn + CharsOf("H2") + Events{"Break 1"} + kHeaderOff + Events{"Break 7"}, 1, 0x10, 0},
        {"any nonzero hfOpen counts as open", 0x04, 0x80, 0, false,
         kHeaderOn + CharsOf("H2") + Events{"Break 1"} + kHeaderOff + Events{"Break 7"}, 1, 0x00, 0},
        {"first line opens whatever hfOpen held", 0x0A, 1, 0, false,
         Events{"Break 6", "HdrFtr 1 3"} + kHeaderOn + CharsOf("Head one") + Events{"Break 1"} +
             kHeaderOff + Events{"Break 7"},
         1, 0x08, 0},
        {"stop after a first line", 0x06, 0, 0, true,
         Events{"Break 6", "HdrFtr 1 3"} + kHeaderOn + CharsOf("Head one") +
             Events{"Break 1 -> stop"},
         0, 0x04, 1},
        {"stop after a block's last line defers its close", 0x04, 0, 0, true,
         Events{"Break 6", "HdrFtr 1 3"} + kHeaderOn + CharsOf("H2") + Events{"Break 1 -> stop"},
         0, 0x01, 0},
        {"close pending", 0x11, 0, 0x07, false, kHeaderOff + Events{"Break 7"}, 1, 0x10, 0},
        {"close pending without attributes", 0x01, 0, 0x08, false, {"Break 7"}, 1, 0x00, 0},
        {"close pending, stop answers ignored", 0x01, 0, 0, true, {"Break 7 -> stop"}, 1, 0x00, 0},
        {"unknown pending bits alone", 0xFFE0, 0, 0, false, {}, 1, 0x00, 0},
        {"unknown pending bits beside a line", 0x8004, 0, 0, false, hdr2, 1, 0x00, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HfSetup setup;
        Direct d(setup.Build());
        setup.Apply(d, c.pending);
        // These come after Apply, which sets pending and the body position but not these fields.
        d.proc->save.hfOpen = c.open;
        d.proc->save.hfAttr = c.hfAttr;
        // A value other than bodyPos, so the test can tell whether the call wrote savedPos.
        d.proc->save.savedPos = 0xDEAD;
        // With stopLine set, the closing break is answered 1 too; the call still returns 1 for it,
        // as only a line break can stop.
        d.s.rec.breakAnswer = [&](std::uint16_t code) { return c.stopLine && code != 6 ? 1 : 0; };
        EXPECT_EQ(SendHdrFtrLine(d.file, d.proc), c.answer);
        EXPECT_EQ(d.Take(), c.expected);
        EXPECT_EQ(d.proc->save.hfPending, c.pendingAfter);
        EXPECT_EQ(d.proc->save.hfOpen, c.openAfter);
        // A due close is handled alone, before any line: 0x11 sends the close and leaves 0x10.
        // Such a call reads no text and so leaves savedPos as it was.
        const bool sentLine = (c.pending & 0x1F & ~1) != 0 && (c.pending & 1) == 0;
        EXPECT_EQ(d.proc->save.savedPos, sentLine ? setup.bodyPos : 0xDEADu);
        EXPECT_EQ(pfs::TellBufferedFile(d.file), setup.bodyPos);
    }
}

// What a line sends for its text: every byte as read, nothing past the end.
TEST(HdrFtr, LineTexts) {
    struct Case {
        const char* what;
        std::string text;
        std::uint32_t pos;
        int length;
        std::size_t fileSize;
        std::uint32_t bodyPos;
        Events chars;
    };
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    const std::string odd("\x0D\x0E*\x80\xFF\x00\x07", 7);
    // A length of zero or less sends no characters, but the block and the line break still come.
    // One that is too long stops at the end of the file: "tail" at 496 in a file of 500 bytes
    // gives four characters for a length of 40 or of 32767. The other cases put text and body on
    // different sides of the file window, so the seek back has to load it again.
    const Case cases[] = {
        {"bytes are not interpreted", odd, 100, HfSetup::kTextSize, 500, 10, CharsOf(odd)},
        {"length 0", "abc", 100, 0, 500, 10, {}},
        {"negative length", "abc", 100, -5, 500, 10, {}},
        {"shorter length", "abcdef", 100, 2, 500, 10, CharsOf("ab")},
        {"across the window's end", "0123456789ABCDEF", 2040, HfSetup::kTextSize, 3000, 10,
         CharsOf("0123456789ABCDEF")},
        {"body beyond the first window", "text", 100, HfSetup::kTextSize, 5000, 4500, CharsOf("text")},
        {"body in the second window, text in the first", "text", 2000, HfSetup::kTextSize, 5000, 2050,
         CharsOf("text")},
        {"text runs past the end of the file", "tail", 496, 40, 500, 10, CharsOf("tail")},
        {"text wholly past the end of the file", "", 900, 40, 500, 10, {}},
        {"huge length", "tail", 496, 32767, 500, 10, CharsOf("tail")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HfSetup setup;
        setup.text = {c.text, "", "", ""};
        setup.pos = {c.pos, 0, 0, 0};
        setup.length = {c.length, 0, 0, 0};
        // Attributes 0 and alignment 1 send no events, which leaves only the characters between
        // the opening and the line break.
        setup.headerAttr = 0;
        setup.headerAlign = 1;
        setup.fileSize = c.fileSize;
        setup.bodyPos = c.bodyPos;
        Bytes doc = setup.Build();
        // Unlike the filler 'b', this byte occurs once outside the text, so reading it at the end
        // proves the exact position.
        doc[c.bodyPos] = 'B';
        Direct d(doc);
        setup.Apply(d, 0x02);
        EXPECT_TRUE(SendHdrFtrLine(d.file, d.proc));
        const Events expected =
            Events{"Break 6", "HdrFtr 1 3"} + c.chars + Events{"Break 1", "Break 7"};
        EXPECT_EQ(d.Take(), expected);
        EXPECT_EQ(d.proc->save.hfPending, 0);
        EXPECT_EQ(d.proc->save.savedPos, c.bodyPos);
        EXPECT_EQ(pfs::GetByte(d.file), 'B');
    }
}

TEST(HdrFtr, AttributesAndAlignment) {
    struct Case {
        std::uint8_t attr, align;
        Events on, off;
    };
    // The "on" events come in the order 2, 4, 3, whatever the order of the bits, and the alignment
    // after them. Closing switches off just what was on and sends no alignment: 0x05 with
    // alignment 2 ends with "Attr 4 off" and "Attr 3 off".
    const Case cases[] = {
        {0x07, 1, {"Attr 2 on", "Attr 4 on", "Attr 3 on"}, {"Attr 2 off", "Attr 4 off", "Attr 3 off"}},
        {0x08, 1, {}, {}},
        {0xF8, 1, {}, {}},
        {0x02, 0, {"Attr 2 on", "Align 3"}, {"Attr 2 off"}},
        {0x05, 2, {"Attr 4 on", "Attr 3 on", "Align 2"}, {"Attr 4 off", "Attr 3 off"}},
        {0x00, 7, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attr " << int(c.attr) << " align " << int(c.align));
        HfSetup setup;
        setup.footerAttr = c.attr;
        setup.footerAlign = c.align;
        Direct d(setup.Build());
        setup.Apply(d, 0x08);
        SendHdrFtrLine(d.file, d.proc);
        const Events expected = Events{"Break 6", "HdrFtr 2 3"} + c.on + CharsOf("Foot 1") +
                                Events{"Break 1"} + c.off + Events{"Break 7"};
        EXPECT_EQ(d.Take(), expected);
        // The attribute byte is saved whole, unused bits such as those of 0xF8 included, for a
        // close that may come in a later read.
        EXPECT_EQ(d.proc->save.hfAttr, c.attr);
    }
}

// The opening sends no header or footer calls for pending bits it does not
// know, and ends.
TEST(HdrFtr, OpeningIgnoresUnknownPendingBits) {
    HfSetup setup;
    Direct d(setup.Build());
    // None of the five known bits is set, so kDefaults must follow the opening directly, without
    // the line start that precedes a line.
    setup.Apply(d, 0xFFE0);
    // This order puts the margins ahead of the attributes, the reverse of kOpening.
    EXPECT_TRUE(pfs::SendReadOpening(d.file, d.proc, pfs::OpeningOrder::kMarginsThenAttrs));
    const Events expected = Events{"Margins 1440 10080", "Attr 2 off", "Attr 4 off", "Attr 3 off",
                                   "Attr 11 off", "Attr 10 off"} + kDefaults;
    EXPECT_EQ(d.Take(), expected);
}

}  // namespace
}  // namespace text1test

namespace text1test {
namespace {

// A document cut short inside a running line's text: the line sends what
// there is, is ended and its block closed, and the document ends.
TEST(HdrFtrDocument, CutInsideARunningLine) {
    pfstest::FirstChoiceDoc d;
    // With one header line in use, the block closes right after that line's break.
    d.hfText = {"Running head", "", "", ""};
    d.body = Chars("Body.\x0E");
    const Bytes full = d.Build();
    // The text follows its length byte directly, so the first cut keeps the length and no text at
    // all.
    const std::size_t textAt = pfstest::layout::kFirstChoiceHfLength[0] + 1;
    // Runs from no character of the text to the whole of it, 13 cuts for "Running head"; the body
    // is missing in each.
    for (std::size_t cut = textAt; cut <= textAt + d.hfText[0].size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        pfstest::Stream s(pfstest::Truncate(full, cut));
        ASSERT_EQ(s.Open(VW_TYPE_FIRST_CHOICE_2), 0);
        const Events all = s.ReadToEnd(10);
        // The stored length still says 12, but only the cut - textAt characters in the file may be
        // sent; a cut 3 bytes into the text gives "Run".
        const Events line = Events{"Break 6", "HdrFtr 1 3"} +
                            CharsOf(d.hfText[0].substr(0, cut - textAt)) +
                            Events{"Break 1", "Break 7"};
        // Other events surround the line, so it is looked for as one unbroken run.
        const auto at = std::search(all.begin(), all.end(), line.begin(), line.end());
        EXPECT_NE(at, all.end()) << pfstest::Join(all);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back(), "Break 2");
        // The same cut file is also checked for resuming, since the line may be where a read
        // stops.
        pfstest::ExpectResumable(pfstest::Truncate(full, cut), VW_TYPE_FIRST_CHOICE_2);
    }
}

}  // namespace
}  // namespace text1test
