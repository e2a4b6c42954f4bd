// Format recognition: which of the six document variants a file is.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

// Sets fcVersion, then docType from the signatures; true and the file at
// offset 0 when recognised.
bool RecognizeFormat(BufferedFile* file, ProcData* proc);

}  // namespace pfs
