// The body reader of DocTypes 4 and 5.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

void ReadTypes4And5Text(BufferedFile* file, ProcData* proc);

}  // namespace pfs
