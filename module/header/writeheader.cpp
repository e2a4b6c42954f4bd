#include "header/writeheader.h"

namespace pfs {

std::int16_t ReadWriteHeader(ProcData*) { return 0; }  // not yet written

}  // namespace pfs
