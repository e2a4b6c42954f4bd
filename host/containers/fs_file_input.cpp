#include "host/containers/fs_file_input.h"

#include <algorithm>

#include "host/containers/tsk_walk.h"

namespace pfshost {

FsFileInput::FsFileInput(TSK_FS_FILE& file, bool deleted, std::string name)
    : file_(file), deleted_(deleted), name_(std::move(name)) {}

std::uint64_t FsFileInput::Size() const {
    if (file_.meta == nullptr || file_.meta->size <= 0) return 0;
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(file_.meta->size), kMaxInputSize);
}

std::int64_t FsFileInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    const std::uint64_t size = Size();
    if (offset >= size || count == 0) return 0;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
    const ssize_t got = Tsk().tsk_fs_file_read(&file_, static_cast<TSK_OFF_T>(offset), static_cast<char*>(buffer),
                                         wanted, TSK_FS_FILE_READ_FLAG_NONE);
    if (got >= 0) return got;
    const std::string detail = TskDetail();
    // A deleted file's clusters are a guess: where they can no longer be
    // read, what could be read is all there is, and the document ends
    // there (the conversion says it is cut short).
    if (deleted_) return 0;
    error_ = "cannot read " + name_ + detail + "; the image may be damaged: image the medium again if you can";
    return -1;
}

std::string FsFileInput::Error() const { return error_; }

}  // namespace pfshost
