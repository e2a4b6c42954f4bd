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

class Temporaries {
public:
    // Removes what a killed pfsconv left of the output name in the folder
    // dirFd.  Each folder is listed once, the first time one of its
    // outputs is written.
    void RemoveLeftovers(int dirFd, const std::string& name);

    // Creates and locks a temporary file for the output name in dirFd;
    // made receives its name.  Answers an invalid descriptor (errno set)
    // when none can be made.
    FdGuard Create(int dirFd, const std::string& name, std::string& made);
    // Gives the finished unnamed file fd, locked first, a temporary name
    // beside the output name in dirFd; made receives it.  Answers 0, or -1
    // with errno set.
    int Name(int fd, int dirFd, const std::string& name, std::string& made);

private:
    std::string Candidate(const std::string& name);

    // For each folder listed: the output names and the entries that may be
    // their leftovers.
    std::map<std::pair<dev_t, ino_t>, std::multimap<std::string, std::string>> listed_;
    std::uint64_t made_ = 0;
};

}  // namespace pfsconv
