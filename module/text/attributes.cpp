#include "text/attributes.h"

namespace pfs {

std::int16_t DecodeAttrByte(std::uint8_t, std::uint8_t, int, std::uint8_t*) { return 0; }  // not yet written
std::int16_t SendAttrState(ProcData*) { return 0; }
std::int16_t SendAttrChanges(std::uint8_t, ProcData*) { return 0; }

}  // namespace pfs
