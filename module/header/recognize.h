// Format recognition: which of the variants of kVariants a file is.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

// Sets fcVersion, then docType and the variant's row from the signatures;
// true and the file at offset 0 when recognised.
bool RecognizeFormat(BufferedFile* file, ProcData* proc);

}  // namespace pfs
