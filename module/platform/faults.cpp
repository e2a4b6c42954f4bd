// The counting behind FailNthAllocation, linked only into the static core
// that the tests use.
#include "platform/faults.h"

#include <atomic>

#include "platform/memory.h"

namespace pfs::platform {

namespace {

std::atomic<unsigned> failAt{0};
std::atomic<unsigned> allocations{0};

}  // namespace

bool RefuseThisAllocation() {
    const unsigned n = allocations.fetch_add(1) + 1;
    unsigned target = n;
    // A match swaps the target to 0, so it refuses once: armed with 3, call 3 returns true and
    // call 4 finds 0.
    return failAt.compare_exchange_strong(target, 0);
}

void FailNthAllocation(unsigned n) {
    allocations.store(0);
    failAt.store(n);
}

unsigned AllocationCount() { return allocations.load(); }

}  // namespace pfs::platform
