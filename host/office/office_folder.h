// The private folder LibreOffice works in: made under TMPDIR (else /tmp),
// only we may enter it, and it holds a lock file locked while its owner
// lives, so that a later run removes a folder whose owner died without
// removing it (a pfsconv killed with SIGKILL, a machine that stopped) and
// never one in use.
#pragma once

#include <string>

namespace pfshost {

class OfficeFolder {
public:
    // Makes the folder, having first removed what dead owners left; path()
    // is "" when none could be made (errno says why).
    OfficeFolder();
    // Removes the folder and all it holds.
    ~OfficeFolder();
    OfficeFolder(const OfficeFolder&) = delete;
    OfficeFolder& operator=(const OfficeFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    // Makes the folder and its lock in parent; path_ stays "" when either
    // fails.
    void Make(const std::string& parent);

    std::string path_;
    int lockFd_ = -1;
};

// The name every such folder starts with, in the temporary folder.
inline constexpr const char* kOfficeFolderPrefix = "pfsconv-office-";

// Removes the folders under parent that a dead owner left: named as ours,
// of this user, holding a lock file that no living process holds.
void RemoveDeadOwnersFolders(const std::string& parent);

}  // namespace pfshost
