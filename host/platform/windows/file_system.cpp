// The file calls on Windows: names through the wide-character functions,
// files opened in binary mode.
#include "host/platform/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "host/platform/windows/wide.h"

namespace pfshost::fs {

// The C runtime cannot open a folder and says EACCES, as for a file one may
// not read; a folder is told apart (EISDIR) so that it is reported as one.
int OpenForReading(const std::string& path) {
    const std::wstring wide = windows::Wide(path);
    const int fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) errno = EISDIR;
    }
    return fd;
}

bool Examine(int fd, FileFacts& facts) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) return false;
    facts.folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
    facts.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    facts.size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// Each input is read by one thread, so a seek then a read stands for a
// positioned read.
std::int64_t ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
    const unsigned chunk = count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(count);
    return ::_read(fd, buffer, chunk);
}

void Remove(const std::string& path) { DeleteFileW(windows::Wide(path).c_str()); }

std::filesystem::path StreamPath(const std::string& path) { return windows::Wide(path); }

}  // namespace pfshost::fs
