/*
 * Drives the module over a document in memory and returns what the recorder collected. The
 * constructor readies the module's state and file, after which a test calls Open and then reads.
 * Snapshot and Restore move the stream's state out of and back into proc, which all the calls
 * share.
 */
#include "support/stream.h"

#include <algorithm>
#include <stdexcept>

namespace pfstest {

Stream::Stream(std::vector<std::uint8_t> bytes) : mem(std::move(bytes)) {
    proc = VwAllocProc();
    if (proc == nullptr) throw std::runtime_error("VwAllocProc failed");
    VwLocalUp(mem.Host(), &file, proc);
    if (file == nullptr) throw std::runtime_error("VwLocalUp failed");
    rec.Install(proc);
}

// The file goes down before the proc it was set up with is freed. The host handed back is ignored,
// as it came from mem.
Stream::~Stream() {
    HostFile* host = nullptr;
    if (file != nullptr) VwLocalDown(file, &host);
    VwFreeProc(proc);
}

std::int16_t Stream::Open(std::int16_t typeId, FilterInfo* info) {
    return VwStreamOpen(file, typeId, nullptr, info, proc);
}

// Clearing first drops events left from Open, so look at those before reading.
std::vector<std::string> Stream::Read() {
    rec.events.clear();
    VwStreamRead(file, proc);
    return rec.Take();
}

// If maxReads runs out first, the result simply lacks the end event.
std::vector<std::string> Stream::ReadToEnd(int maxReads) {
    std::vector<std::string> all;
    for (int i = 0; i < maxReads; ++i) {
        std::vector<std::string> part = Read();
        all.insert(all.end(), part.begin(), part.end());
        if (EndsDocument(part)) break;
    }
    return all;
}

// Tell has to come first, so that the data copied out holds the current position.
std::vector<std::uint8_t> Stream::Snapshot() {
    VwStreamTell(file, proc);
    std::vector<std::uint8_t> area(VW_SAVEAREA_SIZE);
    VwGetData(area.data(), proc);
    return area;
}

// The reverse order of Snapshot: the data goes in before the seek that acts on it.
std::int16_t Stream::Restore(const std::vector<std::uint8_t>& saveArea) {
    VwSetData(saveArea.data(), proc);
    return VwStreamSeek(file, proc);
}

bool EndsDocument(const std::vector<std::string>& events) {
    return std::any_of(events.begin(), events.end(), [](const std::string& e) {
        return e.rfind("Break 2", 0) == 0;
    });
}

}  // namespace pfstest
