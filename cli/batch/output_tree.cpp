/*
 * Walks down from the open root descriptor through the components of dirs, making those that are
 * missing, and answers the last one open. Each step is taken relative to the folder just entered,
 * so the path is never resolved again from the top. A failure ends the walk, but folders already
 * made stay.
 */
#include "output_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "pfshost/text.h"
#include "names.h"

namespace pfsconv {

using pfshost::PrintableName;

FdGuard OpenOutputDirectory(int rootFd, const std::vector<std::string>& dirs, const std::string& outRoot,
                            std::string& error) {
    // A duplicate, so that replacing current on the way down leaves the caller's rootFd open.
    FdGuard current(dup(rootFd));
    if (current.Get() < 0) {
        error = "cannot use the output directory " + outRoot + ": " + Errno(errno);
        return FdGuard();
    }
    std::string shown = outRoot;
    for (const std::string& name : dirs) {
        shown = JoinPath(shown, name);
        int fd = openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // EEXIST is let pass because another worker may have made the folder meanwhile; the
            // second openat still judges what is there.
            if (mkdirat(current.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                error = "cannot make the directory " + PrintableName(shown) + ": " + Errno(errno) +
                        "; check that the output directory is writable";
                return FdGuard();
            }
            fd = openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            const int e = errno;
            if (e == ELOOP || e == ENOTDIR) {
                error = "the output path " + PrintableName(shown) +
                        " is a symbolic link or not a directory, and outputs are never written through one; "
                        "remove it or choose another --output-dir";
            } else {
                error = "cannot enter the output directory " + PrintableName(shown) + ": " + Errno(e) +
                        "; check its permissions";
            }
            return FdGuard();
        }
        current = FdGuard(fd);
    }
    return current;
}

}  // namespace pfsconv
