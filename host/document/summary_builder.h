// A ParagraphSink that gathers a DocumentSummary: the header and footer
// lines' text, the first paragraphs' tab stops and, at the end, the
// facts.  The body's paragraphs come without their text (BodyCountsOnly).
#pragma once

#include <optional>
#include <vector>

#include "host/document/assembler.h"
#include "pfshost/summary.h"

namespace pfshost {

class SummaryBuilder final : public ParagraphSink {
public:
    explicit SummaryBuilder(DocumentSummary& summary) : summary_(summary) {}
    void Put(Block block, IncomingParagraph& paragraph) override;
    // A header line of any length is read from its spool.
    bool TakesSpooled() const override { return true; }
    bool BodyCountsOnly() const override { return true; }
    void End(const DocumentFacts& facts) override;

private:
    DocumentSummary& summary_;
    std::optional<std::vector<TabStop>> bodyTabs_, headerTabs_;
};

}  // namespace pfshost
