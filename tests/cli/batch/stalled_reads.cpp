// Preloaded into pfsconv, makes reading a file whose name holds
// "stalled-reads" hang past its first 64 KiB, as on a network file system
// that stopped answering: the batch must not wait for it for ever.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);

bool Stalls(int fd) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return std::strstr(path, "stalled-reads") != nullptr && lseek(fd, 0, SEEK_CUR) >= (off_t{1} << 16);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* buffer, size_t count) {
    if (Stalls(fd)) {
        for (;;) pause();
    }
    static const auto next = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
    return next(fd, buffer, count);
}
