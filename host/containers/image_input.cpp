/*
 * Serves byte ranges of an open TSK image, clamped to its size, so that a read reaching past the
 * end comes back short.
 */
#include "host/containers/image_input.h"

#include <algorithm>

#include "host/containers/tsk_walk.h"

namespace pfshost {

std::uint64_t ImageInput::Size() const { return image_.size > 0 ? static_cast<std::uint64_t>(image_.size) : 0; }

std::int64_t ImageInput::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    const std::uint64_t size = Size();
    if (offset >= size || count == 0) return 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
    const ssize_t got = Tsk().tsk_img_read(&image_, static_cast<TSK_OFF_T>(offset), static_cast<char*>(buffer), wanted);
    // A short count goes back as it is; a negative one fills error_, which later good reads leave
    // in place.
    if (got >= 0) return got;
    error_ = "cannot read " + name_ + " at byte " + std::to_string(offset) + TskDetail() +
             "; the image may be damaged: image the medium again if you can";
    return -1;
}

}  // namespace pfshost
