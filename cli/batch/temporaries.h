// The temporary files of the batch's outputs, where the file system gives
// no unnamed ones, or once an unnamed one is finished: named as single-file
// mode names its own (".NAME.pfsconv-" and six characters, NAME cut short
// where the whole would pass 255 bytes) and held locked
// while they may be wanted, so that the next run into the same folder,
// batch or single file, removes what a killed one left, and nothing else.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "system.h"

namespace pfsconv {

// Gives the finished unnamed file fd the name in dirFd; linkat never
// replaces a file, so one that is there already stays (EEXIST).  Answers
// 0, or -1 with errno set.
int LinkUnnamed(int fd, int dirFd, const std::string& name);

class Temporaries {
public:
    // Removes what a killed pfsconv left of the output name in the folder
    // dirFd.  Each folder is listed once, the first time one of its
    // outputs is written.
    void RemoveLeftovers(int dirFd, const std::string& name);
    // The same for the folder dirFd whose device and inode are known.
    void RemoveLeftovers(int dirFd, dev_t dev, ino_t ino, const std::string& name);

    // Creates and locks a temporary file for the output name in dirFd;
    // made receives its name.  Answers an invalid descriptor (errno set)
    // when none can be made.
    FdGuard Create(int dirFd, const std::string& name, std::string& made);
    // Gives the finished unnamed file fd, locked first, a temporary name
    // beside the output name in dirFd; made receives it.  Answers 0, or -1
    // with errno set.
    int Name(int fd, int dirFd, const std::string& name, std::string& made);

    // Whether a file named name may have been in the folder dirFd (dev,
    // ino) when it was first listed: false only when that listing was
    // whole and held no such name (names are compared by a hash, so a
    // name only sharing one is taken to have been there).
    bool MaybeThere(int dirFd, dev_t dev, ino_t ino, const std::string& name);

private:
    std::string Candidate(const std::string& name);

    // A folder listed: the output names and the entries that may be their
    // leftovers; the hashes of all its names, sorted, once it was listed whole.
    struct Listing {
        std::multimap<std::string, std::string> leftovers;
        std::vector<std::uint64_t> names;
        bool whole = false;
    };
    std::map<std::pair<dev_t, ino_t>, Listing> listed_;

    // The folder's listing, made the first time it is asked for.
    Listing& List(int dirFd, dev_t dev, ino_t ino);
    std::uint64_t made_ = 0;
};

}  // namespace pfsconv
