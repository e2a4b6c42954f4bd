// A file of an image's file system as the conversion reads it: by
// position, through TSK, which follows the file's clusters or extents (for
// a deleted file, as far as they can still be told).
#pragma once

#include <string>

#include "host/containers/container_libraries.h"

#include "pfshost/input.h"

namespace pfshost {

class FsFileInput final : public Input {
public:
    // file stays TSK's and must outlive this object; name is the file as
    // messages name it (the image, then its path inside).
    FsFileInput(TSK_FS_FILE& file, bool deleted, std::string name);
    std::uint64_t Size() const override;
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    std::string Error() const override;

private:
    TSK_FS_FILE& file_;
    bool deleted_;
    std::string name_;
    std::string error_;
};

}  // namespace pfshost
