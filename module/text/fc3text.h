// The body reader of First Choice documents of version 3.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

void ReadFirstChoice3Text(BufferedFile* file, ProcData* proc);
// Reads the rest of a ruler line: new tab table and margins, both sent.
void ReadRulerLine(BufferedFile* file, ProcData* proc);

}  // namespace pfs
