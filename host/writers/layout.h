// Helpers the writers share: tab advances and measuring UTF-8 text in
// character columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pfshost/document.h"
#include "host/document/run_spool.h"

namespace pfshost {

// Characters (code points) in UTF-8 text.
std::size_t Columns(std::string_view utf8);

// Columns a tab advances when it stands at text column `column` of a line
// (column 0 is the left margin): to the first tab stop right of it, else to
// the next half inch.  At a decimal stop the text that follows (up to the
// next tab) is placed so that its first "." stands on the stop.  At least 1.
int TabAdvance(const Paragraph& p, int column, std::string_view following = {});

// TabAdvance for a tab whose following runs a reader gives: read only for
// a decimal stop, up to its first "." or the next tab or page break (Command
// runs only when kept).
int TabAdvance(const Paragraph& p, int column, const RunReader& following, bool keepCommands);

// Twips as CSS inches ("1.25in").
std::string Inches(std::int32_t twips);

}  // namespace pfshost
