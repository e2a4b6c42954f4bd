#include "text/commands.h"

namespace pfs {

std::int16_t ScanCommandWord(BufferedFile*, std::uint8_t*) { return 0; }  // not yet written
std::int16_t HandleEmbeddedCommand(BufferedFile*, std::int16_t*, ProcData*) { return 0; }

}  // namespace pfs
