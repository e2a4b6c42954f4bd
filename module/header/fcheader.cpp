#include "header/fcheader.h"

namespace pfs {

std::int16_t ReadFirstChoiceHeader(ProcData*) { return 0; }  // not yet written

}  // namespace pfs
