// Whether the tests run in the sanitized build, whose runtime changes what
// some tests can measure or arrange (address space, freed memory held in
// quarantine, descriptors of its own).
#pragma once

namespace pfstest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace pfstest
