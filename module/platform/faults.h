// Allocation faults for tests: every allocation of the memory services
// asks here first whether it is the one a test wants refused.  The shipped
// module is built with PFS_NO_ALLOCATION_FAULTS: there the question is
// never asked (a discarded branch of kAllocationFaults), nothing is
// counted, and neither RefuseThisAllocation nor FailNthAllocation exists.
#pragma once

namespace pfs::platform {

#if defined(PFS_NO_ALLOCATION_FAULTS)
inline constexpr bool kAllocationFaults = false;
#else
inline constexpr bool kAllocationFaults = true;
#endif

// Counts one allocation and answers whether it must fail.
bool RefuseThisAllocation();

}  // namespace pfs::platform
