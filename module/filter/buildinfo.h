// The build date and time the module reports (queries 8 and 9), in the form
// of __DATE__ ("Mmm dd yyyy") and __TIME__ ("hh:mm:ss").  The build passes
// them in from SOURCE_DATE_EPOCH when that is set, so builds reproduce.
#pragma once

namespace pfs {

#if defined(PFS_BUILD_DATE) && defined(PFS_BUILD_TIME)
inline constexpr char kBuildDate[12] = PFS_BUILD_DATE;
inline constexpr char kBuildTime[9] = PFS_BUILD_TIME;
#else
inline constexpr char kBuildDate[12] = __DATE__;
inline constexpr char kBuildTime[9] = __TIME__;
#endif

}  // namespace pfs
