// A long paragraph's runs go through the spool and come back as they went
// in: every kind, every attribute, sizes that change and that do not, texts
// of every length up to those that outgrow the spool's buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/document/run_spool.h"

namespace {

using pfshost::Attributes;
using pfshost::RunKind;

Attributes Attrs(bool bold, bool italic, bool underline, bool superscript, bool subscript, int size) {
    Attributes a;
    a.bold = bold;
    a.italic = italic;
    a.underline = underline;
    a.superscript = superscript;
    a.subscript = subscript;
    a.size = size;
    return a;
}

std::vector<pfshost::Run> Runs() {
    const Attributes plain;
    std::vector<pfshost::Run> runs = {
        {RunKind::Text, "a", plain},
        {RunKind::Text, "b", Attrs(true, false, false, false, false, plain.size)},
        {RunKind::Tab, "", Attrs(false, true, false, false, false, 20)},
        {RunKind::Command, "*NEW PAGE*", Attrs(false, false, true, false, false, 20)},
        {RunKind::PageBreak, "", Attrs(false, false, false, true, false, 65535)},
        {RunKind::TypedSpace, "   ", Attrs(false, false, false, false, true, 1)},
        {RunKind::Text, "\xC3\xA9t\xC3\xA9", Attrs(true, true, true, true, true, 100000)},
        {RunKind::Text, "", plain},
        {RunKind::Text, std::string(127, 'x'), plain},
        {RunKind::Text, std::string(128, 'y'), plain},
        {RunKind::Text, std::string(200000, 'z'), Attrs(false, true, false, false, false, 30)},
    };
    // Every combination of the five attributes, each at a size of its own
    // and then again at the same size.
    for (unsigned bits = 0; bits < 32; ++bits) {
        const Attributes a = Attrs((bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                                   (bits & 16) != 0, static_cast<int>(10 + bits));
        runs.push_back({RunKind::Text, std::string(1, static_cast<char>('A' + bits)), a});
        runs.push_back({RunKind::Command, "c", a});
    }
    return runs;
}

std::vector<pfshost::Run> ReadBack(const pfshost::RunSpool& spool) {
    std::vector<pfshost::Run> back;
    pfshost::RunReader reader(spool);
    while (const pfshost::Run* r = reader.Next()) back.push_back(*r);
    return back;
}

TEST(RunSpool, RunsComeBackAsTheyWentIn) {
    const std::vector<pfshost::Run> runs = Runs();
    pfshost::RunSpool spool;
    for (const pfshost::Run& r : runs) spool.Add(r);
    spool.Sync();
    EXPECT_EQ(ReadBack(spool), runs);
    // A spool cleared for the next paragraph starts afresh: its first run
    // owes nothing to the last one of the paragraph before.
    spool.Clear();
    const std::vector<pfshost::Run> next = {{RunKind::Text, "n", Attributes{}}, {RunKind::Tab, "", Attributes{}}};
    for (const pfshost::Run& r : next) spool.Add(r);
    spool.Sync();
    EXPECT_EQ(ReadBack(spool), next);
    // A kept copy reads the same.
    pfshost::Paragraph properties;
    const pfshost::KeptParagraph kept = pfshost::KeptParagraph::Copy(properties, spool);
    std::vector<pfshost::Run> copied;
    pfshost::RunReader reader = kept.Runs();
    while (const pfshost::Run* r = reader.Next()) copied.push_back(*r);
    EXPECT_EQ(copied, next);
}

}  // namespace
