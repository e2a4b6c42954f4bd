// The body reader of First Choice documents of version 2.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

std::int16_t ReadFirstChoice2Text(BufferedFile* file, ProcData* proc);
// Clears *hardEnd when the next line's first word would not have fitted.
std::int16_t TestFirstChoiceSoftLineEnd(BufferedFile* file, std::int16_t column,
                                        std::uint8_t* hardEnd, ProcData* proc);

}  // namespace pfs
