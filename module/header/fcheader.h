// The document header of First Choice documents (DocType 6).
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

// Margins, header/footer lengths, alignment letters, attribute letters and
// the tab ruler; expects the stream at offset 0.
std::int16_t ReadFirstChoiceHeader(ProcData* proc);

}  // namespace pfs
