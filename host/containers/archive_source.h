// libarchive reading a level from an Input: its callbacks over the Input's
// positions (seekable, as zip's central directory and 7-Zip's header at
// the end need).
#pragma once

#include <vector>

#include "host/containers/container_libraries.h"

#include "pfshost/input.h"

namespace pfshost {

struct ArchiveSource {
    explicit ArchiveSource(Input& from) : input(from), block(1 << 16) {}
    Input& input;
    std::uint64_t position = 0;
    std::vector<char> block;
};

// Opens archive (made with archive_read_new, its formats and filters set)
// over source; libarchive's status.
int OpenArchiveSource(struct archive* archive, ArchiveSource& source);

}  // namespace pfshost
