// Where an entry's output goes below its container's folder.  Names come
// from the image or archive, that is from outside (a damaged directory
// entry may name a file "", "." or ".."): no part may climb out of the
// folder or name it again.  A level's path is split at its slashes, its
// empty and "." parts dropped; a name of the entry's own path that is
// empty, "." or ".." is written "_", "_." or "_..", so that every entry
// keeps a name of its own.
#include <string_view>

#include "pfshost/containers.h"

namespace pfshost {
namespace {

void AppendPart(std::vector<std::string>& tree, std::string_view part, bool keep) {
    if (part.empty() || part == "." || part == "..") {
        if (keep || part == "..") tree.push_back("_" + std::string(part));
        return;
    }
    tree.emplace_back(part);
}

// keepLast: the path's last part is a name that must stay.
void AppendPath(std::vector<std::string>& tree, std::string_view path, bool keepLast) {
    for (;;) {
        const std::size_t slash = path.find('/');
        AppendPart(tree, path.substr(0, slash), keepLast && slash == std::string_view::npos);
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
        AppendPath(tree, inner.name, true);
    }
    AppendPlace(tree, origin.partition, origin.deleted, origin.carved);
    for (const std::string& part : origin.path) AppendPath(tree, part, true);
    return tree;
}

}  // namespace pfshost
