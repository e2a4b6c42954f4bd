// The few calls on the file system whose form differs between platforms:
// file names are UTF-8 everywhere in the host, and on Windows they reach
// the system through its wide-character functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pfshost::fs {

// Opens a file for reading; a file descriptor, or -1 with errno set
// (EISDIR where the system opens no folder and path names one).
int OpenForReading(const std::string& path);

// What an open file is.
struct FileFacts {
    bool folder = false;
    bool regular = false;     // a plain file, as opposed to a pipe or a device
    std::uint64_t size = 0;
    // When it last changed, where the platform tells (else 0): with the
    // size, how a file that changes while it is read is noticed.
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;
};
// Answers false with errno set when the file cannot be examined.
bool Examine(int fd, FileFacts& facts);

// Reads up to count bytes at offset; the number read (0 at the end), or -1
// with errno set.
std::int64_t ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset);

// Removes a file; nothing happens when there is none.
void Remove(const std::string& path);

// The name as the standard library's file streams take it.
std::filesystem::path StreamPath(const std::string& path);

}  // namespace pfshost::fs
