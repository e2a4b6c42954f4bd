// What a document is, without its body: the facts and counts, the header
// and footer lines and the tab stops it starts with, as --info reports
// them.  Gathering it keeps no body text, so that it takes bounded memory
// whatever the document holds.
#pragma once

#include <string>
#include <vector>

#include "pfshost/document.h"

namespace pfshost {

// A header or footer line as it reads: tabs as tab characters,
// embedded-command text kept, page breaks left out.
struct SummaryLine {
    std::string text;   // UTF-8
    Align align = Align::Left;
};

struct DocumentSummary {
    DocumentFacts facts;
    std::vector<SummaryLine> header;   // in order
    std::vector<SummaryLine> footer;
    // The tab stops of the document's start, as its first paragraph has
    // them: the first body paragraph's, else the first header line's;
    // none in a document without either.
    std::vector<TabStop> startTabs;
};

}  // namespace pfshost
