/*
 * Reads one document in several ways and compares the recorded events. ExpectResumable first reads
 * it in one go, then once per break with a snapshot after each read, then again from those
 * snapshots. The first two are compared through HostView, because the split reads repeat state
 * that the single read sends once. Reads from a snapshot must match the earlier ones event for
 * event, so they are compared flattened but otherwise as recorded.
 */
#include "support/resume.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/recorder.h"
#include "support/stream.h"

namespace pfstest {
namespace {

// With a start of 0, rfind tries the beginning of the string alone and does not search the rest.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Must stay the same text that the recorder adds to a break answered with 1.
const std::string kStopSuffix = " -> stop";

// The state in force as the host knows it. A "?" means that nothing was sent yet, which differs
// from an empty tab list that was sent.
struct HostState {
    std::set<int> attrs;
    std::string size = "?", align = "?", indents = "?", spacing = "?", margins = "?";
    std::string tabs = "?", pendingTabs;
};

std::string AttrList(const std::set<int>& attrs) {
    std::string out;
    // The set is sorted, so the order in which attributes were turned on does not matter: 3 and
    // then 1 gives "1,3".
    for (int a : attrs) out += (out.empty() ? "" : ",") + std::to_string(a);
    return out;
}

// Reads with the host answering 1 at every break, until the document ends.
std::vector<ReadEvents> ReadStopping(Stream& s, int maxReads, std::vector<std::vector<std::uint8_t>>* snapshots) {
    std::vector<ReadEvents> reads;
    for (int i = 0; i < maxReads; ++i) {
        reads.push_back(s.Read());
        // A snapshot follows each read, the last one too, so snapshots[i] always belongs to
        // reads[i].
        if (snapshots != nullptr) snapshots->push_back(s.Snapshot());
        if (EndsDocument(reads.back())) return reads;
    }
    ADD_FAILURE() << "the document did not end within " << maxReads << " reads";
    return reads;
}

// Where two event lists part, with a few events of context from each.
std::string Difference(const ReadEvents& got, const ReadEvents& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    // If one list is the start of the other, i stops at the shorter length and the sizes still
    // tell them apart: A B against A B C parts at index 2.
    if (i == got.size() && i == want.size()) return {};
    std::ostringstream out;
    out << "the events part at index " << i << " (got " << got.size() << ", expected "
        << want.size() << ")\n";
    // Up to four events before the parting and six from it on: for index 10 these are 6 to 15,
    // with 10 marked.
    const std::size_t from = i >= 4 ? i - 4 : 0;
    auto show = [&](const char* name, const ReadEvents& events) {
        out << name << ":\n";
        for (std::size_t k = from; k < events.size() && k < i + 6; ++k) {
            out << (k == i ? " >> " : "    ") << events[k] << "\n";
        }
    };
    show("got", got);
    show("expected", want);
    return out.str();
}

ReadEvents Flatten(const std::vector<ReadEvents>& reads) {
    ReadEvents out;
    for (std::size_t r = 0; r < reads.size(); ++r) {
        // The heading makes the place where a read ended part of the comparison; without it, the
        // same events divided differently would pass as equal.
        out.push_back("-- read " + std::to_string(r));
        out.insert(out.end(), reads[r].begin(), reads[r].end());
    }
    return out;
}

}  // namespace

ReadEvents HostView(const std::vector<ReadEvents>& reads) {
    ReadEvents out;
    // One state for all the reads: what an earlier read set still holds for characters in a later
    // one.
    HostState st;
    for (const ReadEvents& read : reads) {
        // A copy, because the stop suffix is cut from it: "Break 1 -> stop" becomes "Break 1" and
        // then matches the paragraph break case below.
        for (std::string e : read) {
            if (e.size() > kStopSuffix.size() &&
                e.compare(e.size() - kStopSuffix.size(), kStopSuffix.size(), kStopSuffix) == 0) {
                e.resize(e.size() - kStopSuffix.size());
            }
            if (StartsWith(e, "Attr ")) {
                std::istringstream in(e.substr(5));
                int code = 0;
                std::string state;
                in >> code >> state;
                if (state == "on") {
                    st.attrs.insert(code);
                } else {
                    st.attrs.erase(code);
                }
            } else if (StartsWith(e, "Size ")) {
                st.size = e.substr(5);
            } else if (StartsWith(e, "Align ")) {
                st.align = e.substr(6);
            } else if (StartsWith(e, "Indents ")) {
                st.indents = e.substr(8);
            } else if (StartsWith(e, "Spacing ")) {
                st.spacing = e.substr(8);
            } else if (StartsWith(e, "Margins ")) {
                st.margins = e.substr(8);
            } else if (e == "StartTabs") {
                // New stops are gathered apart and take effect at EndTabs, so until then a
                // paragraph break shows the previous set.
                st.pendingTabs.clear();
            } else if (StartsWith(e, "Tab ")) {
                st.pendingTabs += e.substr(4) + ";";
            } else if (e == "EndTabs") {
                st.tabs = st.pendingTabs;
            } else if (StartsWith(e, "Section")) {
                // Sent by VwStreamSection, not by reads.
            } else if (StartsWith(e, "Char ") || StartsWith(e, "Typed ")) {
                // With attribute 2 on and size 24 this gives "Char 'A' [2 size 24]".
                out.push_back(e + " [" + AttrList(st.attrs) + " size " + st.size + "]");
            } else if (e == "Break 1") {
                out.push_back(e + " [indents " + st.indents + " align " + st.align + " spacing " +
                              st.spacing + " margins " + st.margins + " tabs " + st.tabs + "]");
            } else {
                out.push_back(e);
            }
        }
    }
    return out;
}

void ExpectResumable(const std::vector<std::uint8_t>& doc, std::int16_t typeId, int maxReads) {
    // 1. One uninterrupted read.
    Stream whole(doc);
    // A failed ASSERT leaves the function, so the later steps can rely on what was checked before
    // them.
    ASSERT_EQ(whole.Open(typeId), 0) << "the document was not recognised";
    const ReadEvents once = whole.Read();
    ASSERT_TRUE(EndsDocument(once)) << "an uninterrupted read did not end the document:\n"
                                    << Join(once);

    // 2. One read per break.
    Stream s(doc);
    ASSERT_EQ(s.Open(typeId), 0);
    // The host also takes a snapshot inside every paragraph break: it must
    // be the one it gets after the read has returned.
    std::vector<std::vector<std::uint8_t>> inside;
    // Stops at every kind of break, but takes the inner snapshot at paragraph breaks alone.
    s.rec.breakAnswer = [&](std::uint16_t code) {
        if (code == 1) {
            inside.emplace_back(VW_SAVEAREA_SIZE);
            VwStreamTell(s.file, s.proc);
            VwGetData(inside.back().data(), s.proc);
        }
        return 1;
    };
    std::vector<std::vector<std::uint8_t>> snapshots;
    const std::vector<ReadEvents> reads = ReadStopping(s, maxReads, &snapshots);
    ASSERT_TRUE(!reads.empty() && EndsDocument(reads.back()));
    // Each read but the last needs a paragraph break of its own, so three reads need at least two
    // inner snapshots. This also keeps inside[i] in range below.
    ASSERT_GE(inside.size() + 1, reads.size());
    for (std::size_t i = 0; i + 1 < reads.size(); ++i) {
        // Read i stopped at its last paragraph break, the (i+1)-th of all.
        EXPECT_EQ(inside[i], snapshots[i])
            << "a snapshot taken inside the break that stopped read " << i
            << " differs from the one taken after the read";
    }
    for (std::size_t i = 0; i + 1 < reads.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "read " << i);
        ASSERT_FALSE(reads[i].empty());
        EXPECT_EQ(reads[i].back(), "Break 1" + kStopSuffix)
            << "a read went on after the host asked to stop:\n" << Join(reads[i]);
    }
    const ReadEvents viewOnce = HostView({once});
    const ReadEvents viewSplit = HostView(reads);
    const std::string split = Difference(viewSplit, viewOnce);
    EXPECT_TRUE(split.empty()) << "one read per break differs from one read: " << split;

    // 3. Every snapshot, restored later, gives the same reads again; the
    //    latest first, so that the stream also goes back a long way.
    for (std::size_t i = snapshots.size() - 1; i-- > 0;) {
        SCOPED_TRACE(testing::Message() << "restored the snapshot after read " << i);
        ASSERT_EQ(s.Restore(snapshots[i]), 0);
        const std::vector<ReadEvents> again = ReadStopping(s, maxReads, nullptr);
        const std::vector<ReadEvents> expected(reads.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                               reads.end());
        const std::string diff = Difference(Flatten(again), Flatten(expected));
        ASSERT_TRUE(diff.empty()) << diff;
    }
    // A snapshot kept by a host and handed to a stream opened anew.
    if (snapshots.size() > 1) {
        // The first, a middle and the last snapshot that has reads after it: of five, 0, 2 and 3.
        // With two snapshots all three picks are 0.
        const std::size_t picks[] = {0, (snapshots.size() - 1) / 2, snapshots.size() - 2};
        for (std::size_t i : picks) {
            SCOPED_TRACE(testing::Message() << "snapshot after read " << i << " on a new stream");
            Stream fresh(doc);
            ASSERT_EQ(fresh.Open(typeId), 0);
            // A new stream has its own recorder, which must stop at breaks too, or its reads would
            // not divide as the expected ones do.
            fresh.rec.breakAnswer = [](std::uint16_t) { return 1; };
            ASSERT_EQ(fresh.Restore(snapshots[i]), 0);
            const std::vector<ReadEvents> again = ReadStopping(fresh, maxReads, nullptr);
            const std::vector<ReadEvents> expected(
                reads.begin() + static_cast<std::ptrdiff_t>(i) + 1, reads.end());
            const std::string diff = Difference(Flatten(again), Flatten(expected));
            ASSERT_TRUE(diff.empty()) << diff;
        }
    }
}

}  // namespace pfstest
