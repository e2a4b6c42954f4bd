// An unnamed temporary file (tmpfile(), gone once closed) read and written
// at offsets: where the host keeps what memory should not hold.  tmpfile
// makes it in /tmp (TMPDIR does not move it), as the messages that call
// for room there say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pfshost {

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // Makes the file unless it is there; false (errno set) when it cannot.
    bool Open();
    // Each answers false with errno set; Open must have succeeded.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    bool Flush();
    // Exactly size bytes, all of which were written.
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const;

private:
    std::FILE* file_ = nullptr;
};

}  // namespace pfshost
