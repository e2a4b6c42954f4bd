// The body reader of DocTypes 4 and 5.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

std::int16_t ReadTypes4And5Text(BufferedFile* file, ProcData* proc);

}  // namespace pfs
