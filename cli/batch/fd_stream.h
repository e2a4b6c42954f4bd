// An output stream onto a worker's open output file: written in large
// pieces, and seekable, since the ODT package goes back to finish what it
// wrote.  The bytes never gather in memory, whatever the document's size.
#pragma once

#include <ostream>
#include <streambuf>

namespace pfsconv {

class FdBuffer final : public std::streambuf {
public:
    explicit FdBuffer(int fd);
    FdBuffer(const FdBuffer&) = delete;
    FdBuffer& operator=(const FdBuffer&) = delete;
    // The errno of the first write or seek that failed; 0 while none has.
    int Error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    bool Drain();

    int fd_;
    int error_ = 0;
    char buffer_[64 * 1024];
};

}  // namespace pfsconv
