// The build date and time the module reports (queries 8 and 9), in the form
// of __DATE__ ("Mmm dd yyyy", a space before a single-digit day) and
// __TIME__ ("hh:mm:ss").  The build passes them in from SOURCE_DATE_EPOCH
// when that is set, so builds reproduce.
#pragma once

#include <cstddef>

namespace pfs {

#if defined(PFS_BUILD_DATE) && defined(PFS_BUILD_TIME)
inline constexpr char kBuildDate[] = PFS_BUILD_DATE;
inline constexpr char kBuildTime[] = PFS_BUILD_TIME;
#else
inline constexpr char kBuildDate[] = __DATE__;
inline constexpr char kBuildTime[] = __TIME__;
#endif

namespace buildinfo {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "Mmm dd yyyy": the day is two digits, or a space and one digit.
template <std::size_t N>
constexpr bool HasDateShape(const char (&s)[N]) {
    if constexpr (N != 12) return false;
    else return s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'a' && s[1] <= 'z' && s[2] >= 'a' &&
           s[2] <= 'z' && s[3] == ' ' && (s[4] == ' ' || IsDigit(s[4])) && IsDigit(s[5]) &&
           s[6] == ' ' && IsDigit(s[7]) && IsDigit(s[8]) && IsDigit(s[9]) && IsDigit(s[10]) &&
           s[11] == '\0';
}

// "hh:mm:ss".
template <std::size_t N>
constexpr bool HasTimeShape(const char (&s)[N]) {
    if constexpr (N != 9) return false;
    else return IsDigit(s[0]) && IsDigit(s[1]) && s[2] == ':' && IsDigit(s[3]) && IsDigit(s[4]) &&
           s[5] == ':' && IsDigit(s[6]) && IsDigit(s[7]) && s[8] == '\0';
}

}  // namespace buildinfo

// A stamp of another length or shape would reach the host as it stands:
// refuse it here.
static_assert(buildinfo::HasDateShape(kBuildDate),
              "the build date must read like __DATE__, \"Mmm dd yyyy\"");
static_assert(buildinfo::HasTimeShape(kBuildTime),
              "the build time must read like __TIME__, \"hh:mm:ss\"");

}  // namespace pfs
