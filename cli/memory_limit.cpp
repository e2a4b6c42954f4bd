/*
 * Lowers the soft address-space limit of the process through setrlimit, leaving the hard limit as
 * it stands and going on without a cap when either call fails.
 */
#include "memory_limit.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace pfsconv {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

}  // namespace

void LimitConversionMemory() {
#ifndef _WIN32
    if (kAddressSanitizer) return;
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0) return;
    if (space.rlim_cur != RLIM_INFINITY && space.rlim_cur <= kConversionAddressSpace) return;
    space.rlim_cur = kConversionAddressSpace;
    // setrlimit refuses a soft limit above the hard one, so under a 1 GiB hard limit the cap
    // becomes 1 GiB.
    if (space.rlim_max != RLIM_INFINITY && space.rlim_max < space.rlim_cur) space.rlim_cur = space.rlim_max;
    setrlimit(RLIMIT_AS, &space);
#endif
}

}  // namespace pfsconv
