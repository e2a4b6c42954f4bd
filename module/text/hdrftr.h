// Header and footer lines, sent to the host as blocks before the body.
#pragma once
#include <cstdint>
#include "filter/procdata.h"

namespace pfs {

inline constexpr std::uint16_t kHfClosePending = 0x01;
inline constexpr std::uint16_t kHfLineBits[4] = {0x02, 0x04, 0x08, 0x10};
// The bits of hfPending that mean something.  Others can only come from a
// save area that a host handed back; they are ignored (SendHdrFtrLine drops
// them), so no loop over pending lines can run forever.
inline constexpr std::uint16_t kHfKnownBits = 0x1F;

// Sends one line (or a deferred block close): 1 continue, 0 the host asked
// to stop.  Called while hfPending has known bits; with none it sends
// nothing and answers 1.
std::int16_t SendHdrFtrLine(ProcData* proc);
// Turns off the block's attributes (bits 0x02, 0x01, 0x04 of hfAttr).
std::int16_t HdrFtrAttrsOff(ProcData* proc);

}  // namespace pfs
