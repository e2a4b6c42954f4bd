// The document header of First Choice documents (DocType 6).
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

// Margins, header/footer lengths, alignment letters, attribute letters and
// the tab ruler; expects the file at offset 0.
void ReadFirstChoiceHeader(BufferedFile* file, ProcData* proc);

}  // namespace pfs
