// A host that only counts: every callback the module calls, the breaks it
// answered, and through its MemoryFile the bytes and calls of the file.
// Cheap enough for documents of many kilobytes under the sanitizers.
#pragma once

#include <cstdint>
#include <vector>

#include "pfsfilter/pfsfilter.h"
#include "support/memfile.h"

namespace robust {

class CountingStream {
public:
    explicit CountingStream(std::vector<std::uint8_t> bytes);
    ~CountingStream();
    CountingStream(const CountingStream&) = delete;
    CountingStream& operator=(const CountingStream&) = delete;

    std::int16_t Open(std::int16_t typeId = VW_TYPE_PFS_WRITE_A);

    // One VwStreamRead; true when it stopped at a paragraph break that the
    // host answered with 1, false when it ended the document.
    bool Read();

    // VwStreamTell and VwGetData: the state a host would keep.
    std::vector<std::uint8_t> Snapshot();

    bool stopAtBreaks = true;  // answer 1 to every SoPutBreak
    std::uint64_t callbacks = 0;
    std::uint64_t chars = 0;   // SoPutChar and SoPutTypedChar
    std::uint64_t breaks = 0;
    std::uint64_t documentEnds = 0;  // SoPutBreak(2, 0)
    bool stopped = false;      // in the current read
    // A digest of every call and its arguments, to compare two runs.
    std::uint64_t digest = 0;

    void Note(std::uint64_t id, std::uint64_t a = 0, std::uint64_t b = 0, std::uint64_t c = 0);

    // The file the module reads: the MemoryFile, seen through a relay that
    // can make the n-th Read short (shortReadAt, counting from 1, handing
    // out at most shortReadBytes) or the n-th Seek fail (seekFailAt).
    int shortReadAt = -1;
    std::uint32_t shortReadBytes = 0;
    int seekFailAt = -1;
    int relayReads = 0;
    int relaySeeks = 0;

    pfstest::MemoryFile mem;
    struct Relay {
        HostFile host;  // first: a HostFile* of ours is a Relay*
        CountingStream* owner;
    } relay{};
    ProcData* proc = nullptr;
    BufferedFile* file = nullptr;
};

}  // namespace robust
