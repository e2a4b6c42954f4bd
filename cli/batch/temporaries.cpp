#include "temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pfshost/output_files.h"

namespace pfsconv {

namespace {

constexpr int kAttempts = 100;

}  // namespace

void Temporaries::RemoveLeftovers(int dirFd, const std::string& name) {
    struct stat st {};
    if (fstat(dirFd, &st) != 0) return;
    const auto key = std::make_pair(st.st_dev, st.st_ino);
    auto folder = listed_.find(key);
    if (folder == listed_.end()) {
        folder = listed_.emplace(key, std::multimap<std::string, std::string>{}).first;
        // A listing of its own: the batch's descriptor of the folder stays as it is.
        const int own = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* listing = own < 0 ? nullptr : fdopendir(own);
        if (listing == nullptr) {
            if (own >= 0) close(own);
            return;
        }
        while (const dirent* entry = readdir(listing)) {
            if (auto output = pfshost::LeftoverOf(entry->d_name)) folder->second.emplace(*output, entry->d_name);
        }
        closedir(listing);
    }
    const auto [first, last] = folder->second.equal_range(pfshost::TemporaryStem(name));
    for (auto it = first; it != last; ++it) pfshost::RemoveLeftover(dirFd, it->second.c_str());
    folder->second.erase(first, last);
}

// A name as mkstemp makes them, from the process, the count of names made
// and a mix of both.
std::string Temporaries::Candidate(const std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t v = (static_cast<std::uint64_t>(getpid()) << 24) ^ (++made_ * 0x9E3779B97F4A7C15u);
    std::string made = pfshost::TemporaryPrefix(name);
    for (int i = 0; i < 6; ++i) {
        made += kLetters[v % 62];
        v /= 62;
    }
    return made;
}

FdGuard Temporaries::Create(int dirFd, const std::string& name, std::string& made) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        made = Candidate(name);
        FdGuard fd(openat(dirFd, made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.Get() >= 0) {
            flock(fd.Get(), LOCK_EX);   // a living writer's, shared with the worker it goes to
            return fd;
        }
        if (errno != EEXIST) break;
    }
    made.clear();
    return FdGuard();
}

int Temporaries::Name(int fd, int dirFd, const std::string& name, std::string& made) {
    flock(fd, LOCK_EX);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        made = Candidate(name);
        if (linkat(AT_FDCWD, self.c_str(), dirFd, made.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) break;
    }
    made.clear();
    return -1;
}

}  // namespace pfsconv
