/*
 * Carries the host's file calls straight to POSIX, which sets errno when one fails; names are
 * passed on as they are, with no conversion.
 */
#include "host/platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pfshost::fs {

int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool Examine(int fd, FileFacts& facts) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    facts.folder = S_ISDIR(st.st_mode);
    facts.regular = S_ISREG(st.st_mode);
    facts.size = static_cast<std::uint64_t>(st.st_size);
    facts.changedSeconds = st.st_mtim.tv_sec;
    facts.changedNanoseconds = st.st_mtim.tv_nsec;
    return true;
}

std::int64_t ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
    // pread leaves the descriptor's own position unchanged, and it may read fewer bytes than count
    // even before the end.
    return ::pread(fd, buffer, count, static_cast<off_t>(offset));
}

void Remove(const std::string& path) { ::unlink(path.c_str()); }

std::filesystem::path StreamPath(const std::string& path) { return path; }

}  // namespace pfshost::fs
