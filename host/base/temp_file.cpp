#include "host/base/temp_file.h"

namespace pfshost {

namespace {

int Seek(std::FILE* f, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET);
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET);
#endif
}

}  // namespace

TempFile::~TempFile() {
    if (file_) std::fclose(file_);
}

bool TempFile::Open() {
    if (!file_) file_ = std::tmpfile();
    return file_ != nullptr;
}

// The seek before each transfer is also what C asks between a write and a
// read of the same stream.
bool TempFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    return Seek(file_, offset) == 0 && std::fwrite(data, 1, size, file_) == size;
}

bool TempFile::Flush() { return std::fflush(file_) == 0; }

bool TempFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
    return Seek(file_, offset) == 0 && std::fread(data, 1, size, file_) == size;
}

}  // namespace pfshost
