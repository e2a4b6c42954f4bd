// Opening a stream of each family: its header read, and the file placed
// at the start of its text.
#pragma once
#include "filter/procdata.h"

namespace pfs {

// DocTypes 1 to 5: the header, then the text after the first 0x0C of the
// text region and the format records that stand right after it.
void OpenWriteText(BufferedFile* file, ProcData* proc);
// First Choice: the header; the text starts at a fixed offset.
void OpenFirstChoiceText(BufferedFile* file, ProcData* proc);

}  // namespace pfs
