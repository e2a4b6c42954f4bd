#include "text/hdrftr.h"

namespace pfs {

std::int16_t SendHdrFtrLine(ProcData* proc) { proc->save.hfPending = 0; return 1; }  // not yet written
std::int16_t HdrFtrAttrsOff(ProcData*) { return 0; }

}  // namespace pfs
