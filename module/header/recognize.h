// Format recognition: which of the six document variants a file is.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

enum DocType : std::uint8_t {
    kDocNone = 0,
    kDocWriteA = 1,        // "WRD PC" / "TYPE 2" with version "1"
    kDocWriteB = 2,        // the same with version "2"
    kDocIbm = 3,           // "IBM   "
    kDocProWrite1 = 4,     // "TYPE 3"
    kDocProWrite2 = 5,     // "TYPE 4"
    kDocFirstChoice = 6,   // "GERBILDOC"
};

// Sets fcVersion, then docType from the signatures; 0 and the file at
// offset 0 when recognised, 1 when not.
std::int16_t RecognizeFormat(ProcData* proc);

}  // namespace pfs
