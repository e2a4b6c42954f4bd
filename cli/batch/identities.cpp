/*
 * Finds which listed input a file is by device and inode, whatever name it was reached by. Collect
 * must run before Find, which searches the sorted entries.
 */
#include "identities.h"

#include <algorithm>
#include <tuple>

namespace pfsconv {

bool InputIdentities::ByIdentity(const Entry& a, const Entry& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

void InputIdentities::Collect(const InputList& inputs) {
    entries_.clear();
    entries_.reserve(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        struct stat st {};
        // lstat records a symbolic link itself, not its target; an input that cannot be looked up
        // is left out.
        if (lstat(inputs.Path(i).c_str(), &st) != 0) continue;
        entries_.push_back({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                            static_cast<std::uint64_t>(i)});
    }
    std::sort(entries_.begin(), entries_.end(), ByIdentity);
}

std::optional<std::size_t> InputIdentities::Find(const struct stat& st) const {
    const auto device = static_cast<std::uint64_t>(st.st_dev);
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), Entry{device, inode, 0}, ByIdentity);
    // The search gives the first entry not below the one sought, which may be another file.
    if (found == entries_.end() || found->device != device || found->inode != inode) return std::nullopt;
    return static_cast<std::size_t>(found->index);
}

}  // namespace pfsconv
