// The document header of DocTypes 1 to 5.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

// Margins, tab table, header/footer lengths, alignment and attributes.
void ReadWriteHeader(BufferedFile* file, ProcData* proc);

}  // namespace pfs
