// The opening sequence that every body reader sends at the start of a read.
#pragma once
#include "filter/procdata.h"

namespace pfs {

enum class OpeningOrder { kAttrsThenMargins, kMarginsThenAttrs };

// Attribute state and margins (in the reader's order), pending header and
// footer lines, then the paragraph defaults.  Answers false when the host
// asked to stop during the header and footer lines: the reader returns.
bool SendReadOpening(BufferedFile* file, ProcData* proc, OpeningOrder order);

// SoPutMargins from the save area's margins.
void SendMargins(ProcData* proc);

}  // namespace pfs
