// Preloaded into pfsconv, makes the placing of an output go wrong at the
// moment it is linked to its name, as an output whose name holds
//   "killed-after-link": the process that linked it is killed at once,
//     after the link and before anything else (as by the system for want
//     of memory);
//   "appears-meanwhile": another program's file takes the name just
//     before the link.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

using LinkAtFn = int (*)(int, const char*, int, const char*, int);

}  // namespace

extern "C" __attribute__((visibility("default"))) int linkat(int oldDirFd, const char* oldPath, int newDirFd,
                                                             const char* newPath, int flags) {
    static const auto next = reinterpret_cast<LinkAtFn>(dlsym(RTLD_NEXT, "linkat"));
    if (std::strstr(newPath, "appears-meanwhile") != nullptr) {
        const int theirs = openat(newDirFd, newPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (theirs >= 0) {
            const char text[] = "another program's file\n";
            if (write(theirs, text, sizeof text - 1) < 0) _exit(99);
            close(theirs);
        }
    }
    const int linked = next(oldDirFd, oldPath, newDirFd, newPath, flags);
    if (linked == 0 && std::strstr(newPath, "killed-after-link") != nullptr) raise(SIGKILL);
    return linked;
}
