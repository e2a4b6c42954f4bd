#include "text/types45text.h"

namespace pfs {

std::int16_t ReadTypes4And5Text(BufferedFile*, ProcData*) { return 0; }  // not yet written

}  // namespace pfs
