// An output stream onto a worker's open output file: written in large
// pieces, and seekable, since the ODT package goes back to finish what it
// wrote.  The bytes never gather in memory, whatever the document's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "pfshost/digest.h"
#include "pfshost/piece_buffer.h"

namespace pfsconv {

class FdBuffer final : public pfshost::PieceBuffer {
public:
    explicit FdBuffer(int fd) : fd_(fd) {}
    // The errno of the first write or seek that failed; 0 while none has.
    int Error() const { return error_; }
    // The SHA-256 of the file as written, and its size, when it was written
    // from its start to its end in one go (text, Markdown, HTML, the
    // trace); "" when a seek went back over it (a package), whose file
    // must then be read back for its digest.
    std::string WrittenDigest(std::uint64_t& size);

protected:
    bool Pass(const char* data, std::size_t size) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    int fd_;
    int error_ = 0;
    std::uint64_t at_ = 0, end_ = 0;   // the file's offset, and the end of what was written
    bool straight_ = true;             // every byte was written at the end, once
    pfshost::Sha256 digest_;
};

}  // namespace pfsconv
