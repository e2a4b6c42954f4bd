#include "text/fc2text.h"

namespace pfs {

std::int16_t ReadFirstChoice2Text(BufferedFile*, ProcData*) { return 0; }  // not yet written
std::int16_t TestFirstChoiceSoftLineEnd(BufferedFile*, std::int16_t, std::uint8_t*, ProcData*) { return 0; }

}  // namespace pfs
