// The body reader of First Choice documents of version 3.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

std::int16_t ReadFirstChoice3Text(BufferedFile* file, ProcData* proc);
// Reads the rest of a ruler line: new tab table and margins, both sent.
std::int16_t ReadRulerLine(BufferedFile* file, ProcData* proc);

}  // namespace pfs
