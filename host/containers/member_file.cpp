/*
 * Grows a temporary file at its end and reads it back by position, clamped to what it holds.
 */
#include "host/containers/member_file.h"

#include <algorithm>

namespace pfshost {

bool MemberFile::Append(const void* data, std::size_t size) {
    return file_.Open() && file_.WriteAt(file_.Size(), data, size);
}

std::int64_t MemberFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= file_.Size() || count == 0) return 0;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, file_.Size() - offset));
    if (!file_.Flush() || !file_.ReadAt(offset, buffer, wanted)) {
        error_ = "cannot read back " + name_ + " from its temporary file: " + file_.Why();
        return -1;
    }
    // With 100 bytes held, a read of 50 at offset 90 wants and returns 10.
    return static_cast<std::int64_t>(wanted);
}

}  // namespace pfshost
