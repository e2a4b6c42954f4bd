/*
 * Splits a path by its text alone, without asking the file system.
 */
#include "host/base/paths.h"

#include <string_view>

namespace pfshost {

namespace {

// What separates a path's folders: also a backslash on Windows.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

bool IsSeparator(char c) { return std::string_view(kSeparators).find(c) != std::string_view::npos; }

}  // namespace

std::string BaseName(const std::string& path) {
    if (path == "-") return "-";
    std::string p = path;
    while (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
    // For "a/b/" the loop leaves "a/b" and the result is "b"; "/" keeps its one character and
    // gives an empty name.
    const auto slash = p.find_last_of(kSeparators);
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string DirName(const std::string& path) {
    const auto slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) return ".";
    // Without this case "/x" would give an empty string instead of the root.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace pfshost
