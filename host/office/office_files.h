// The private folders and whole files that LibreOffice works in and on.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace pfshost {

// Removes a folder and all it holds; nothing for "".
void RemoveFolder(const std::string& path);

// A whole file written or read; false when that failed.
bool WriteFile(const std::string& path, const std::string& bytes);
bool ReadFile(const std::string& path, std::string& bytes);

// The size of a file; 0 when there is none.
std::uint64_t FileSize(const std::string& path);
// Copies a file to out in pieces; false when the file could not be read
// (a failing out is out's own state, for the caller to see).
bool CopyFile(const std::string& path, std::ostream& out);

}  // namespace pfshost
