// A paragraph's runs past a size that memory should not hold: written in
// order, compactly, to an unnamed temporary file and read back in order, so
// that a paragraph, a word or a header line of any length takes bounded
// memory, and the file is not much larger than the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pfshost/document.h"
#include "host/base/temp_file.h"
#include "host/base/thresholds.h"

namespace pfshost {

// The bytes a paragraph's runs (their text and the runs themselves) take in
// memory before they go to a temporary file (64 in a build of small sizes,
// so that short inputs take the spooled paths of every writer too).
inline constexpr std::size_t kSpoolAt = Threshold(std::size_t{1} << 20, 64);

class RunSpool {
public:
    RunSpool() = default;
    RunSpool(const RunSpool&) = delete;
    RunSpool& operator=(const RunSpool&) = delete;

    // Appends a run (a long text run may come as several consecutive runs
    // of the same kind and attributes).  Throws std::runtime_error saying
    // which folder could not take the temporary file.
    void Add(const Run& run);
    // Forgets every run; the file is kept for the next paragraph.
    void Clear();
    bool Empty() const { return size_ == 0 && buffer_.empty(); }
    // Writes what is buffered, before reading.
    void Sync();

private:
    friend class RunReader;
    void Write(const char* data, std::size_t size);

    TempFile file_;              // made on the first write
    std::uint64_t size_ = 0;     // bytes in the file
    std::string buffer_;         // bytes not yet in the file
    int lastSize_ = kDefaultCharSize;   // of the run added last
};

// Reads runs in order, either a paragraph's own (in memory) or a spool's.
// Copies read on independently (a look ahead).
class RunReader {
public:
    explicit RunReader(const std::vector<Run>& runs) : runs_(&runs) {}
    // The spool must have been synced and not change while read.
    explicit RunReader(const RunSpool& spool) : spool_(&spool) {}
    // The next run, nullptr after the last; valid until the next call.
    const Run* Next() {
        if (runs_) return index_ < runs_->size() ? &(*runs_)[index_++] : nullptr;
        return NextInSpool();
    }
    // Whether the runs are in memory (a look ahead then costs no reading).
    bool InMemory() const { return runs_ != nullptr; }

private:
    const std::vector<Run>* runs_ = nullptr;
    std::size_t index_ = 0;
    const RunSpool* spool_ = nullptr;
    std::uint64_t offset_ = 0;   // of the next run in the file
    // The file's bytes from bufferAt_ on, read ahead in large pieces.
    std::string buffer_;
    std::uint64_t bufferAt_ = 0;
    Run run_;                    // the run read last; its size is the next one's unless it says otherwise

    const Run* NextInSpool();
    // A number as the file holds them (run_spool.cpp).
    std::uint64_t Number();

    // Reads the file's bytes [offset_, offset_ + size) into run_.text's
    // place and answers them; throws when the file cannot be read.
    std::string_view Bytes(std::size_t size);
};

// A paragraph kept until later (a footer line, written at the end), its
// runs in a spool of its own when they came in one.
struct KeptParagraph {
    Paragraph paragraph;
    std::unique_ptr<RunSpool> spool;

    static KeptParagraph Copy(const Paragraph& paragraph, const RunSpool& runs);
    RunReader Runs() const { return spool ? RunReader(*spool) : RunReader(paragraph.runs); }
};

}  // namespace pfshost
