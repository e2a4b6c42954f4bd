/*
 * Bytes reach the file through Pass, which hashes them as it writes for as long as each piece
 * lands at the end of the file. A seek drains the buffer before it moves the offset, and the
 * digest is given up only when a later write starts elsewhere than the end.
 */
#include "fd_stream.h"

#include <unistd.h>

#include <cerrno>

namespace pfsconv {

bool FdBuffer::Pass(const char* data, std::size_t size) {
    const char* from = data;
    const char* const end = data + size;
    if (at_ != end_) straight_ = false;
    while (error_ == 0 && from < end) {
        const ssize_t n = write(fd_, from, static_cast<std::size_t>(end - from));
        if (n < 0) {
            // A write cut off by a signal is tried again; another error is kept, which ends the
            // loop and stops later calls from writing.
            if (errno != EINTR) error_ = errno;
            continue;
        }
        if (straight_) straight_ = digest_.Update(std::string_view(from, static_cast<std::size_t>(n)));
        from += n;
        at_ += static_cast<std::uint64_t>(n);
    }
    if (at_ > end_) end_ = at_;
    return error_ == 0;
}

std::string FdBuffer::WrittenDigest(std::uint64_t& size) {
    // straight_ is tested again because draining the last bytes can clear it.
    if (error_ != 0 || !straight_ || !Drain() || !straight_) return "";
    size = end_;
    return digest_.Hex();
}

FdBuffer::pos_type FdBuffer::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) {
    if ((which & std::ios_base::out) == 0 || !Drain()) return pos_type(off_type(-1));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = lseek(fd_, static_cast<off_t>(off), whence);
    if (at < 0) return pos_type(off_type(-1));
    at_ = static_cast<std::uint64_t>(at);
    return pos_type(static_cast<off_type>(at));
}

FdBuffer::pos_type FdBuffer::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

}  // namespace pfsconv
