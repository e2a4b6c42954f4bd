// Helpers the writers share: splitting a paragraph at its page breaks,
// tab advances, and measuring UTF-8 text in character columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "run_spool.h"

namespace pfshost {

// A stretch of a paragraph between page breaks.
struct Segment {
    bool pageBreakBefore = false;
    std::vector<const Run*> runs;   // no PageBreak runs; Command runs only when kept
};

// Splits at page breaks.  The first segment never has pageBreakBefore; a
// page break at the very end gives a last segment without runs.
std::vector<Segment> SplitAtPageBreaks(const Paragraph& p, bool keepCommands);

// True when the paragraph has something to show once commands are left out
// (an empty paragraph, an empty line of the document, counts as shown).
bool ShowsAnything(const Paragraph& p, bool keepCommands);

// Characters (code points) in UTF-8 text.
std::size_t Columns(std::string_view utf8);

// Columns a tab advances when it stands at text column `column` of a line
// (column 0 is the left margin): to the first tab stop right of it, else to
// the next half inch.  At a decimal stop the text that follows (up to the
// next tab) is placed so that its first "." stands on the stop.  At least 1.
int TabAdvance(const Paragraph& p, int column, std::string_view following = {});

// TabAdvance for the tab runs[at] of a segment: the text that follows it
// is gathered only when the stop it goes to is a decimal one.
int TabAdvance(const Paragraph& p, int column, const std::vector<const Run*>& runs, std::size_t at);

// TabAdvance for a tab whose following runs a reader gives: read only for
// a decimal stop, up to its first "." or the next tab or page break (Command
// runs only when kept).
int TabAdvance(const Paragraph& p, int column, const RunReader& following, bool keepCommands);

// The text of runs[from..] up to the next tab (for decimal stops).
std::string TextUntilTab(const std::vector<const Run*>& runs, std::size_t from);

// Twips as CSS inches ("1.25in").
std::string Inches(std::int32_t twips);

}  // namespace pfshost
