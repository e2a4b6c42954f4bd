// The private folders and whole files that LibreOffice works in and on.
#pragma once

#include <string>

namespace pfshost {

// A new folder only we may enter, under TMPDIR (else /tmp); "" when none
// could be made (errno says why).
std::string MakePrivateFolder();

// Removes a folder and all it holds; nothing for "".
void RemoveFolder(const std::string& path);

// A whole file written or read; false when that failed.
bool WriteFile(const std::string& path, const std::string& bytes);
bool ReadFile(const std::string& path, std::string& bytes);

}  // namespace pfshost
