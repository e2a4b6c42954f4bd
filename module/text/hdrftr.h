// Header and footer lines, sent to the host as blocks before the body.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

inline constexpr std::uint16_t kHfClosePending = 0x01;
inline constexpr std::uint16_t kHfLineBits[4] = {0x02, 0x04, 0x08, 0x10};

// Sends one line (or a deferred block close): 1 continue, 0 the host asked
// to stop.  Called only while hfPending is nonzero.
std::int16_t SendHdrFtrLine(ProcData* proc);
// Turns off the block's attributes (bits 0x02, 0x01, 0x04 of hfAttr).
std::int16_t HdrFtrAttrsOff(ProcData* proc);

}  // namespace pfs
