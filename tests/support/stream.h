// One stream over a document in memory, driven through the module's entry
// points with a recording host, as a host would drive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"
#include "support/memfile.h"
#include "support/recorder.h"

namespace pfstest {

class Stream {
public:
    explicit Stream(std::vector<std::uint8_t> bytes);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // VwStreamOpen with the host's type id; the recorder keeps its events.
    std::int16_t Open(std::int16_t typeId = VW_TYPE_PFS_WRITE_A, FilterInfo* info = nullptr);
    // One VwStreamRead; answers the events it produced.
    std::vector<std::string> Read();
    // VwStreamRead until SoPutBreak(2, 0) or maxReads reads; all events.
    std::vector<std::string> ReadToEnd(int maxReads = 100000);

    // Snapshots: VwStreamTell + VwGetData, and VwSetData + VwStreamSeek.
    std::vector<std::uint8_t> Snapshot();
    std::int16_t Restore(const std::vector<std::uint8_t>& saveArea);

    MemoryFile mem;
    Recorder rec;
    ProcData* proc = nullptr;
    BufferedFile* file = nullptr;
};

// True when the events hold the end of the document.
bool EndsDocument(const std::vector<std::string>& events);

}  // namespace pfstest
