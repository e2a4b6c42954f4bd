// An output stream onto a worker's open output file: written in large
// pieces, and seekable, since the ODT package goes back to finish what it
// wrote.  The bytes never gather in memory, whatever the document's size.
#pragma once

#include <cstddef>
#include <ostream>

#include "pfshost/piece_buffer.h"

namespace pfsconv {

class FdBuffer final : public pfshost::PieceBuffer {
public:
    explicit FdBuffer(int fd) : fd_(fd) {}
    // The errno of the first write or seek that failed; 0 while none has.
    int Error() const { return error_; }

protected:
    bool Pass(const char* data, std::size_t size) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    int fd_;
    int error_ = 0;
};

}  // namespace pfsconv
