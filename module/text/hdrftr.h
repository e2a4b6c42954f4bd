// Header and footer lines, sent to the host as blocks before the body.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

// Sends one line (or a deferred block close) from file: true continue,
// false the host asked to stop.  Called while hfPending has known bits;
// with none it sends nothing and answers true.
bool SendHdrFtrLine(BufferedFile* file, ProcData* proc);
// Turns off the block's attributes (bold, underline, italic of hfAttr).
void HdrFtrAttrsOff(ProcData* proc);

}  // namespace pfs
