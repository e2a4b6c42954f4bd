// An unnamed temporary file, gone once closed, read and written at
// offsets: where the host keeps what memory should not hold.  It is made in
// the temporary folder the system names (TMPDIR, else /tmp; on Windows the
// user's temporary folder), and what all of them hold at once is bounded by
// the process's temporary limit (pfshost/temporary_limit.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pfshost/temporary_limit.h"

namespace pfshost {

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // Makes the file unless it is there; false (Why() says why) when it cannot.
    bool Open();
    // Each answers false (Why() says why); Open must have succeeded.  A
    // write that would take the temporary files past the limit writes
    // nothing.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    bool Flush();
    // Exactly size bytes, all of which were written.
    bool ReadAt(std::uint64_t offset, void* data, std::size_t size) const;
    // The bytes the file holds: one past the last written.
    std::uint64_t Size() const { return size_; }

    // After a failure: the cause and what to do, for the end of a message
    // ("... : Why()"): either the limit passed, naming it and --temp-limit,
    // or what the temporary folder lacks, naming the folder.
    std::string Why() const;

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    bool overLimit_ = false;   // the last failure was the limit's
    mutable int error_ = 0;    // else the errno of the last failure
};

// The folder temporary files go in: TMPDIR when it is set and not empty,
// else /tmp (on Windows, what GetTempPath answers), in UTF-8.
std::string TemporaryFolder();

// An unnamed file open for reading and writing in TemporaryFolder(), gone
// once closed; nullptr with errno set when none can be made (each system's
// own temp_folder.cpp).
std::FILE* OpenUnnamedFile();

}  // namespace pfshost
