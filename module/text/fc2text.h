// The body reader of First Choice documents of version 2.
#pragma once
#include "filter/procdata.h"

namespace pfs {

void ReadFirstChoice2Text(BufferedFile* file, ProcData* proc);

}  // namespace pfs
