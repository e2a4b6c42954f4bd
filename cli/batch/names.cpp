/*
 * Works out output places and names from path strings alone, without looking at the file system.
 * PlaceOf picks the part of the path that counts for the source and lets MirrorOf split and clean
 * it.
 */
#include "names.h"

#include <string_view>

namespace pfsconv {

std::vector<std::string> MirrorOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs once more when start equals the size, which yields an empty part that is dropped.
    // "/a/./b/../c" becomes {a, c}.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> PlaceOf(const std::string& path, Source source, std::size_t treePrefix) {
    switch (source) {
        case Source::Tree:
            // The names found below the tree, never the tree's own path.
            return MirrorOf(treePrefix < path.size() ? path.substr(treePrefix) : std::string());
        case Source::Listed: return MirrorOf(path);
        case Source::Named: {
            std::vector<std::string> parts = MirrorOf(path);
            // Keeps the last component, so "docs/old/x" is placed as {x}; inputs of the same name
            // from different directories get the same place.
            if (parts.size() > 1) parts.erase(parts.begin(), parts.end() - 1);
            return parts;
        }
    }
    return {};
}

std::size_t JoinedPrefix(const std::string& dir) {
    if (dir.empty()) return 0;
    return dir.back() == '/' ? dir.size() : dir.size() + 1;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string OutputName(const std::string& inputName, pfshost::Format format) {
    const std::size_t dot = inputName.rfind('.');
    // A dot in front is part of the name: ".notes" stays whole, while "a.b.c" loses just ".c".
    const std::string stem = dot != std::string::npos && dot > 0 ? inputName.substr(0, dot) : inputName;
    return stem + std::string(pfshost::FormatExtension(format));
}

}  // namespace pfsconv
