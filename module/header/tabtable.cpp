#include "header/tabtable.h"

namespace pfs {

std::int16_t BuildTabTable(std::int16_t, std::int16_t, std::uint16_t*, std::uint16_t*, ProcData*) { return 0; }  // not yet written
std::int16_t SendTabTable(ProcData*) { return 0; }  // not yet written

}  // namespace pfs
