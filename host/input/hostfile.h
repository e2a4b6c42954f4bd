// The host's file objects: a HostFile over an open file, over a pipe or a
// device read as far as it is asked, and over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"
#include "host/base/temp_file.h"
#include "host/base/thresholds.h"
#include "pfshost/input.h"
#include "pfshost/messages.h"

namespace pfshost {

// kMaxInputSize, the largest input (module positions are 32-bit), and the
// inputs a caller opens itself are part of the library's interface:
// pfshost/input.h.  A caller's Input reaches the module through an
// InputSource of host/api/convert_input.cpp.

// Sees the bytes the module reads, as it reads them (the digest taken in
// the reading that feeds the module).
class ReadWatcher {
public:
    // count bytes at offset, just read for the module.
    virtual void Read(std::uint64_t offset, const void* bytes, std::size_t count) = 0;

protected:
    ~ReadWatcher() = default;
};

class InputSource {
public:
    InputSource();
    virtual ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // The HostFile handed to VwLocalUp; valid while this object lives.
    HostFile* Host() { return &bridge_.file; }

    // For a streamed input, what has come so far.
    virtual std::uint64_t Size() const = 0;
    // Reads up to count bytes at offset; answers the number read, or -1 on
    // an input error (then Error() tells why).
    virtual std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;

    // The read position the module sees.
    std::uint64_t Position() const { return position_; }
    // Set when a read failed; the module took it as the end of the file.
    bool Failed() const { return !error_.empty(); }
    // After the conversion: a file that changed while it was read failed.
    virtual void CheckUnchanged() {}
    // Whether the input comes as it is read (a pipe or a device), so that
    // its end is known only once met.
    virtual bool Streamed() const { return false; }
    // For a streamed input: reads one byte past what has come, to tell
    // whether the input went on, and from then on ends it at what came
    // before.  False when it had ended (or the read failed: Failed()).
    virtual bool StopReading() { return false; }
    const std::string& Error() const { return error_; }
    // Shows every read of the module to watcher from now on (none: nullptr).
    void Watch(ReadWatcher* watcher) { watcher_ = watcher; }

    // Counts of the module's calls, for traces and tests.
    std::uint64_t reads = 0, seeks = 0, tells = 0;

protected:
    void SetError(std::string e) {
        if (error_.empty()) error_ = std::move(e);
    }

private:
    struct Bridge {
        HostFile file;          // first, so a HostFile* is a Bridge*
        InputSource* owner;
    };
    friend struct HostFileCalls;
    Bridge bridge_;
    ReadWatcher* watcher_ = nullptr;
    std::uint64_t position_ = 0;
    std::string error_;
};

// Bytes held by the caller (they must outlive the source).
class MemoryInput final : public InputSource {
public:
    explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// An open file descriptor, read with pread; owns and closes it.
class FileInput final : public InputSource {
public:
    // The file's size and time of change as it was opened (fstat).
    FileInput(int fd, std::uint64_t size, std::string name);
    ~FileInput() override;
    std::uint64_t Size() const override { return size_; }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    void CheckUnchanged() override;

private:
    int fd_;
    std::uint64_t size_;
    std::string name_;
    std::int64_t changedSeconds_ = 0, changedNanoseconds_ = 0;
};

// What a streamed input keeps in memory before its temporary file.
inline constexpr std::size_t kStreamInMemory = Threshold(std::size_t{8} << 20, 256);

// A pipe, a terminal or a device (or a file of no stated size, as under
// /proc), read on demand: a read past what has come reads on, and what has
// come is kept for reads back, its first kStreamInMemory bytes in memory
// and the rest in a temporary file, so that memory stays bounded.
class StreamInput final : public InputSource {
public:
    // name: as messages say it ("standard input" or the path); closes:
    // whether fd is closed with this object.
    StreamInput(int fd, bool closes, std::string name);
    ~StreamInput() override;
    std::uint64_t Size() const override { return held_; }
    std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    bool Streamed() const override { return true; }
    bool StopReading() override;

private:
    // Reads until upTo bytes have come or the input ends; false when a
    // read fails or the input grows past what a document can be.
    bool Pull(std::uint64_t upTo);
    bool Keep(const std::uint8_t* bytes, std::size_t count);
    bool Serve(std::uint64_t offset, std::uint8_t* buffer, std::size_t count);

    int fd_;
    bool closes_;
    std::string name_;
    std::vector<std::uint8_t> memory_;  // the first bytes
    TempFile rest_;                     // the bytes past kStreamInMemory
    std::uint64_t held_ = 0;
    std::vector<std::uint8_t> ahead_;   // read from fd_, not yet asked for
    std::size_t aheadAt_ = 0;           // what of ahead_ has been taken
    bool ended_ = false;                // fd_ ended, or reading it stopped
};

struct OpenedInput {
    std::unique_ptr<InputSource> source;
    std::string error;          // when source is null: names the file, the cause, what to do
    bool notADocument = false;  // the error says the file is empty
};

// Opens path ("-" = standard input) for reading.  Refuses directories,
// inputs over 4 GiB and empty inputs, with a message; a streamed input is
// judged by its first bytes (kIdentifyBytes) and refused at once when it
// is no document.  The messages advise as advice says.
OpenedInput OpenInput(const std::string& path, Advice advice = Advice::CommandLine);

}  // namespace pfshost
