#include "header/recognize.h"

namespace pfs {

std::int16_t RecognizeFormat(ProcData*) { return 1; }  // not yet written

}  // namespace pfs
