// A HostFile over bytes in memory that counts the calls it answers and can
// be told to fail, to hand out short reads, or to count the bytes it gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"

namespace pfstest {

struct MemoryFile;

// The HostFile the module sees, with a way back to its MemoryFile.
struct MemoryHostFile {
    HostFile host;  // first: a HostFile* of ours is a MemoryHostFile*
    MemoryFile* owner;
};

struct MemoryFile {
    MemoryHostFile host;
    std::vector<std::uint8_t> bytes;
    std::uint32_t position = 0;

    // Counts of calls answered.
    int reads = 0;
    int seeks = 0;
    int tells = 0;
    std::uint64_t bytesHandedOut = 0;

    // Faults: the n-th Read (counting from 1) fails; -1 never.  failAllReads
    // makes every Read fail; failSeeks every Seek.  maxRead caps the bytes a
    // Read hands out (short reads); reportExtra adds to the count reported.
    int failReadAt = -1;
    bool failAllReads = false;
    bool failSeeks = false;
    std::uint32_t maxRead = 0xFFFFFFFFu;
    std::uint32_t reportExtra = 0;

    // With logCalls set, every call answered, in order, as
    //   "Read 2048 at 9: 2048"  "Seek 0 9"  "Tell: 9".
    bool logCalls = false;
    std::vector<std::string> calls;

    explicit MemoryFile(std::vector<std::uint8_t> data = {});
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    HostFile* Host() { return &host.host; }
    void ResetCounts() { reads = seeks = tells = 0; bytesHandedOut = 0; }
};

}  // namespace pfstest
