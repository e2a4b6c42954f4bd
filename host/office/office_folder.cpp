#include "host/office/office_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/base/temp_file.h"
#include "host/office/office_files.h"
#include "pfshost/office.h"

namespace pfshost {

namespace {

constexpr const char* kLockName = "owner.lock";

// Whether parent/name is a folder of ours whose owner is gone.  One that
// holds nothing yet is removed as it is (an owner killed before its lock
// was in place); an owner that was only making it makes another.
bool OwnerIsDead(int parentFd, const char* name) {
    struct stat st {};
    if (std::strncmp(name, kOfficeFolderPrefix, std::strlen(kOfficeFolderPrefix)) != 0 ||
        ::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0) return false;   // it was empty, and is gone
    const std::string lock = std::string(name) + "/" + kLockName;
    const int fd = ::openat(parentFd, lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;   // not ours, or an owner still making it
    const bool dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return dead;
}

}  // namespace

void RemoveDeadOwnersFolders(const std::string& parent) {
    DIR* listing = ::opendir(parent.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(listing)) {
        if (OwnerIsDead(::dirfd(listing), entry->d_name)) dead.push_back(parent + "/" + entry->d_name);
    }
    ::closedir(listing);
    for (const std::string& folder : dead) RemoveFolder(folder);
}

void RemoveLeftOfficeFolders() { RemoveDeadOwnersFolders(TemporaryFolder()); }

OfficeFolder::OfficeFolder() {
    const std::string parent = TemporaryFolder();
    RemoveDeadOwnersFolders(parent);
    // Another run may take a folder still empty for a dead owner's.
    for (int attempt = 0; attempt < 3 && path_.empty(); ++attempt) Make(parent);
}

void OfficeFolder::Make(const std::string& parent) {
    const std::string templ = parent + "/" + kOfficeFolderPrefix + "XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return;
    const std::string made(name.data());
    // Locked before anyone can take the folder for a dead owner's.
    const std::string lock = made + "/" + kLockName + ".new";
    lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0 || ::rename(lock.c_str(), (made + "/" + kLockName).c_str()) != 0) {
        const int e = errno;
        RemoveFolder(made);
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
        errno = e;
        return;
    }
    path_ = made;
}

OfficeFolder::~OfficeFolder() {
    RemoveFolder(path_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

}  // namespace pfshost
