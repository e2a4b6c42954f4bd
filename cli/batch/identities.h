// The files a batch's inputs are, by identity (device and inode, never by
// name): --force replaces an existing output but never one of them, a
// document, a file that is none or one the batch passed over alike.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "inputs.h"

namespace pfsconv {

class InputIdentities {
public:
    // Notes the file each input's path names now (a link itself, not what
    // it leads to, as an output would replace the link); an input that is
    // not there is no file an output could replace.
    void Collect(const InputList& inputs);

    // The index of the input that is the file st describes, if any.
    std::optional<std::size_t> Find(const struct stat& st) const;

private:
    struct Entry {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t index = 0;
    };
    static bool ByIdentity(const Entry& a, const Entry& b);

    std::vector<Entry> entries_;   // by device and inode
};

}  // namespace pfsconv
