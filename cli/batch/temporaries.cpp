/*
 * Makes, names and clears the temporary files beside a batch's outputs. Create opens a new file
 * and Name links a finished unnamed one, both trying names from Candidate until one is free.
 * RemoveLeftovers and MaybeThere work from a listing that List makes once per folder and caches by
 * device and inode, so files added later do not show in it.
 */
#include "temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "pfshost/output_files.h"

namespace pfsconv {

namespace {

constexpr int kAttempts = 100;

std::uint64_t NameHash(const std::string& name) { return static_cast<std::uint64_t>(std::hash<std::string>{}(name)); }

}  // namespace

int LinkUnnamed(int fd, int dirFd, const std::string& name) {
    // This /proc entry is a symbolic link to the open file; AT_SYMLINK_FOLLOW makes linkat link
    // the file itself.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW);
}

void Temporaries::RemoveLeftovers(int dirFd, const std::string& name) {
    struct stat st {};
    if (fstat(dirFd, &st) == 0) RemoveLeftovers(dirFd, st.st_dev, st.st_ino, name);
}

void Temporaries::RemoveLeftovers(int dirFd, dev_t dev, ino_t ino, const std::string& name) {
    auto& leftovers = List(dirFd, dev, ino).leftovers;
    // One output may have several leftovers, hence the range. They are erased from the listing
    // whatever the removal did, so each is tried once.
    const auto [first, last] = leftovers.equal_range(pfshost::TemporaryStem(name));
    for (auto it = first; it != last; ++it) pfshost::RemoveLeftover(dirFd, it->second.c_str());
    leftovers.erase(first, last);
}

bool Temporaries::MaybeThere(int dirFd, dev_t dev, ino_t ino, const std::string& name) {
    const Listing& listing = List(dirFd, dev, ino);
    // An incomplete listing cannot prove a name absent, so the answer is then true. The search
    // relies on List having sorted the hashes.
    return !listing.whole || std::binary_search(listing.names.begin(), listing.names.end(), NameHash(name));
}

Temporaries::Listing& Temporaries::List(int dirFd, dev_t dev, ino_t ino) {
    const auto key = std::make_pair(dev, ino);
    auto folder = listed_.find(key);
    if (folder != listed_.end()) return folder->second;
    // Entered before reading, so a folder that cannot be opened is cached too, with whole false,
    // and not tried again.
    Listing& found = listed_.emplace(key, Listing{}).first->second;
    // A listing of its own: the batch's descriptor of the folder stays as it is.
    const int own = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the stream owns the descriptor and closedir closes it; only after a failed
    // fdopendir is it closed by hand.
    DIR* listing = own < 0 ? nullptr : fdopendir(own);
    if (listing == nullptr) {
        if (own >= 0) close(own);
        return found;
    }
    // readdir answers null both at the end and on an error, so errno is cleared first to tell them
    // apart.
    errno = 0;
    while (const dirent* entry = readdir(listing)) {
        if (auto output = pfshost::LeftoverOf(entry->d_name)) found.leftovers.emplace(*output, entry->d_name);
        found.names.push_back(NameHash(entry->d_name));
    }
    found.whole = errno == 0;
    closedir(listing);
    std::sort(found.names.begin(), found.names.end());
    return found;
}

// A name as mkstemp makes them, from the process, the count of names made
// and a mix of both.
std::string Temporaries::Candidate(const std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // made_ grows with each call, so a retry for the same output starts from another value.
    std::uint64_t v = (static_cast<std::uint64_t>(getpid()) << 24) ^ (++made_ * 0x9E3779B97F4A7C15u);
    std::string made = pfshost::TemporaryPrefix(name);
    for (int i = 0; i < 6; ++i) {
        // Base-62 digits, lowest first: a remainder of 0 gives A, 26 gives a, 61 gives 9.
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
        // Only a name already taken is worth another try; other errors end the loop at once.
        if (errno != EEXIST) break;
    }
    made.clear();
    return FdGuard();
}

int Temporaries::Name(int fd, int dirFd, const std::string& name, std::string& made) {
    // Locked before linking, so the lock is asked for before the file has a name others can find.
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
