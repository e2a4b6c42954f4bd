// Unnamed temporary files on POSIX systems: O_TMPFILE where the file system
// has it, so that the file never has a name; else a name made with mkstemp
// and removed at once.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/base/temp_file.h"

namespace pfshost {

std::string TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp");
}

namespace {

int UnnamedDescriptor(const std::string& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A file system without O_TMPFILE answers EOPNOTSUPP (or EISDIR on
    // older kernels); anything else is the folder's own error.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
#endif
    const std::string templ = folder + "/.pfsconv-spool-XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int named = ::mkstemp(name.data());
    if (named < 0) return -1;
    ::unlink(name.data());
    ::fcntl(named, F_SETFD, FD_CLOEXEC);
    return named;
}

}  // namespace

std::FILE* OpenUnnamedFile() {
    const int fd = UnnamedDescriptor(TemporaryFolder());
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return file;
}

}  // namespace pfshost
