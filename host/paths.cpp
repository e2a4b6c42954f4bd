/*
 * Splits a path at its last slash by its text alone, without asking the file system: "out/a.txt"
 * gives "out" and "a.txt".
 */
#include "paths.h"

namespace pfshost {

std::string BaseName(const std::string& path) {
    if (path == "-") return "-";
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string DirName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace pfshost
