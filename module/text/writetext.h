// The body reader of DocTypes 1, 2 and 3.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

std::int16_t ReadWriteText(BufferedFile* file, ProcData* proc);
// Clears *hardEnd when the next line's first word would not have fitted.
std::int16_t TestWriteSoftLineEnd(BufferedFile* file, std::int16_t column, std::uint8_t* hardEnd,
                                  ProcData* proc);

}  // namespace pfs
