// Preloaded into pfsconv, makes the file system seem to give no unnamed
// files: open and openat with O_TMPFILE fail as on a file system without
// them, so that outputs take their named temporary files.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenAtFn = int (*)(int, const char*, int, ...);

// Every open goes through the system's openat, but an unnamed file's.
int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto next = reinterpret_cast<OpenAtFn>(dlsym(RTLD_NEXT, "openat"));
    return next(dirFd, path, flags, mode);
}

mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, unsigned))
                                                                       : 0;
}

}  // namespace

#define PFS_OPEN_MODE(flags)             \
    va_list args;                        \
    va_start(args, flags);               \
    const mode_t mode = ModeOf(flags, args); \
    va_end(args)

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    PFS_OPEN_MODE(flags);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    PFS_OPEN_MODE(flags);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dirFd, const char* path, int flags, ...) {
    PFS_OPEN_MODE(flags);
    return OpenAt(dirFd, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dirFd, const char* path, int flags, ...) {
    PFS_OPEN_MODE(flags);
    return OpenAt(dirFd, path, flags, mode);
}

}  // extern "C"
