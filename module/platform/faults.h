// Fault injection shared by both builds of the memory services: every
// allocation asks here first whether it is the one a test wants refused.
#pragma once

namespace pfs::platform {

// Counts one allocation and answers whether it must fail.
bool RefuseThisAllocation();

}  // namespace pfs::platform
