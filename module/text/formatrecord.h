// Format records in the text of DocTypes 1 to 5 (introduced by 0x07).
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

inline constexpr std::uint16_t kFormatRecord = 0x07;

// Reads the rest of one record, from its length byte; type 1 sets margins.
void ReadFormatRecord(BufferedFile* file, ProcData* proc);

}  // namespace pfs
