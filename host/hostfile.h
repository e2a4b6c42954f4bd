// The host's file objects: a HostFile over an open file and over bytes in
// memory (standard input is read whole, so that pipes work).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pfsfilter/pfsfilter.h"

namespace pfshost {

// Module positions are 32-bit: larger inputs are refused.
inline constexpr std::uint64_t kMaxInputSize = 0xFFFFFFFFull;

class InputSource {
public:
    InputSource();
    virtual ~InputSource();
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;

    // The HostFile handed to VwLocalUp; valid while this object lives.
    HostFile* Host() { return &bridge_.file; }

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
    const std::string& Error() const { return error_; }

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

struct OpenedInput {
    std::unique_ptr<InputSource> source;
    std::vector<std::uint8_t> stdinBytes;   // backing store for "-"
    std::string error;          // when source is null: names the file, the cause, what to do
    bool notADocument = false;  // the error says the file is empty
};

// Opens path ("-" = standard input, read whole) for reading.  Refuses
// directories, inputs over 4 GiB and empty inputs, with a message.
OpenedInput OpenInput(const std::string& path);

}  // namespace pfshost
