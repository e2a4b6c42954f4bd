#include "text/fc3text.h"

namespace pfs {

std::int16_t ReadFirstChoice3Text(BufferedFile*, ProcData*) { return 0; }  // not yet written
std::int16_t ReadRulerLine(BufferedFile*, ProcData*) { return 0; }

}  // namespace pfs
