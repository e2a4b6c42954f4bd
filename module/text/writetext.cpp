#include "text/writetext.h"

namespace pfs {

std::int16_t ReadWriteText(BufferedFile*, ProcData*) { return 0; }  // not yet written
std::int16_t TestWriteSoftLineEnd(BufferedFile*, std::int16_t, std::uint8_t*, ProcData*) { return 0; }

}  // namespace pfs
