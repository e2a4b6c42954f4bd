/*
 * Writes an output so that a regular file takes its final name only when complete. Open refuses a
 * folder or the input itself, opens a device or pipe directly, and otherwise has pending_ create a
 * temporary file in the target's own folder, which keeps the later rename within one directory.
 * Commit closes the stream first and then renames the temporary file over the target. The two
 * share temp_: left empty, it tells Commit that the output was written through and has nothing to
 * rename.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "paths.h"
#include "printable.h"

namespace pfshost {

namespace {

// The umask can only be read by setting it, so it is set to 0 and put back at once, and the static
// keeps this to the first call. A mask of 022 gives 0666 & ~022 = 0644.
mode_t CreationMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string Errno(int e) { return std::strerror(e); }

// Why a temporary file could not be made in dir (errno e).
std::string CreateError(const std::string& shown, const std::string& dir, int e) {
    struct stat dst {};
    const bool dirExists = ::stat(dir.c_str(), &dst) == 0;
    if ((e == ENOENT || e == ENOTDIR) && !dirExists) {
        return "cannot write " + shown + ": the folder " + PrintableName(dir) +
               " does not exist; create it or choose another output";
    }
    // A folder that stat could not reach has already returned above, so dst is filled in here.
    if ((e == ENOENT || e == ENOTDIR) && !S_ISDIR(dst.st_mode)) {
        return "cannot write " + shown + ": " + PrintableName(dir) + " is not a folder; choose another output";
    }
    if (e == ENOENT) {
        return "cannot write " + shown + ": the folder " + PrintableName(dir) + " does not let files be made in it (" +
               Errno(e) + "); choose another output";
    }
    if (e == EACCES || e == EPERM || e == EROFS) {
        return "cannot write " + shown + ": " + Errno(e) + " in the folder " + PrintableName(dir) +
               "; choose another output or change the folder's permissions";
    }
    return "cannot write " + shown + ": " + Errno(e) + "; choose another output";
}

}  // namespace

bool OutputFile::Open(const std::string& input, std::string& error) {
    // The output: refuse a folder and the input itself, then write beside it.
    // A symbolic link is followed, so that the file it names is replaced.
    struct stat ost {};
    const bool replacing = ::stat(path_.c_str(), &ost) == 0;
    if (replacing) {
        if (char* real = ::realpath(path_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
        if (S_ISDIR(ost.st_mode)) {
            error = "cannot write " + shown_ + ": it is a folder; give a file name for the output";
            return false;
        }
        struct stat ist {};
        // Device and inode together identify a file, so the input is recognised through another
        // path, a symbolic link or a hard link too.
        if (!input.empty() && ::stat(input.c_str(), &ist) == 0 && ist.st_dev == ost.st_dev &&
            ist.st_ino == ost.st_ino) {
            error = "cannot write " + shown_ + ": it is the input document itself; choose another output name";
            return false;
        }
        if (!S_ISREG(ost.st_mode)) {
            // temp_ stays empty on this path, which is how Commit knows to skip the rename.
            file_.open(path_, std::ios::binary);
            if (!file_) {
                error = "cannot write " + shown_ + ": " + Errno(errno) + "; choose another output";
                return false;
            }
            return true;
        }
    }
    const std::string dir = DirName(target_);
    const std::string tmp = dir + "/." + BaseName(target_) + ".pfsconv-XXXXXX";
    std::vector<char> templ(tmp.begin(), tmp.end());
    templ.push_back('\0');
    temp_.reserve(templ.size());   // so that noting the file below cannot fail
    const int fd = pending_.Create(templ);
    if (fd < 0) {
        error = CreateError(shown_, dir, errno);
        return false;
    }
    temp_.assign(templ.data());
    // A replaced file keeps its permissions; a new one gets the usual ones.
    ::fchmod(fd, replacing ? (ost.st_mode & 07777) : CreationMode());
    ::close(fd);
    return OpenTemporary(error);
}

bool OutputFile::Commit(std::string& error) {
    if (!CloseStream(error)) return false;
    if (temp_.empty()) return true;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        // Saved before Discard, whose own calls may overwrite errno, so that the message gives the
        // rename's cause.
        const int e = errno;
        Discard();
        error = "cannot put the finished output in place as " + shown_ + ": " + Errno(e) + "; choose another output";
        return false;
    }
    temp_.clear();
    pending_.Release();
    return true;
}

}  // namespace pfshost
