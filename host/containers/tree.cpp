// Where an entry's output goes below its container's folder.  Names come
// from the image or archive, that is from outside: no part may climb out
// of the folder or name it again, so "." and empty parts are dropped and
// ".." is written "_..", and a member's path is split at its slashes only.
#include <string_view>

#include "pfshost/containers.h"

namespace pfshost {
namespace {

void AppendPart(std::vector<std::string>& tree, std::string_view part) {
    if (part.empty() || part == ".") return;
    tree.emplace_back(part == ".." ? std::string("_..") : std::string(part));
}

void AppendPath(std::vector<std::string>& tree, std::string_view path) {
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        AppendPart(tree, path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
}

// The folders that say how an entry lies in its level: its partition's,
// then "deleted" or "carved", so that no deleted or carved document lands
// where a live one of the same name does.
void AppendPlace(std::vector<std::string>& tree, int partition, bool deleted, bool carved) {
    if (partition >= 0) tree.push_back("partition-" + std::to_string(partition));
    if (carved) tree.emplace_back("carved");
    else if (deleted) tree.emplace_back("deleted");
}

}  // namespace

std::vector<std::string> TreeOf(const SourceOrigin& origin) {
    std::vector<std::string> tree;
    for (std::size_t level = 1; level < origin.levels.size(); ++level) {
        const ContainerLevel& inner = origin.levels[level];
        AppendPlace(tree, inner.partition, inner.deleted, false);
        AppendPath(tree, inner.name);
    }
    AppendPlace(tree, origin.partition, origin.deleted, origin.carved);
    for (const std::string& part : origin.path) AppendPath(tree, part);
    return tree;
}

}  // namespace pfshost
