// The body reader of DocTypes 1, 2 and 3.
#pragma once
#include "filter/procdata.h"

namespace pfs {

void ReadWriteText(BufferedFile* file, ProcData* proc);

}  // namespace pfs
