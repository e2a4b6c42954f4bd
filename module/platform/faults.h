// Allocation faults for tests: every allocation of the memory services
// asks here first whether it is the one a test wants refused.  The shipped
// module is built with PFS_NO_ALLOCATION_FAULTS: there the answer is always
// no, nothing is counted, and FailNthAllocation does not exist.
#pragma once

namespace pfs::platform {

#if defined(PFS_NO_ALLOCATION_FAULTS)
inline bool RefuseThisAllocation() { return false; }
#else
// Counts one allocation and answers whether it must fail.
bool RefuseThisAllocation();
#endif

}  // namespace pfs::platform
