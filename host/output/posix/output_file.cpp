#include "host/output/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/base/messages.h"
#include "host/base/paths.h"
#include "host/base/printable.h"

namespace pfshost {

namespace {

mode_t CreationMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

std::string Errno(int e) { return std::strerror(e); }

// The file the output must not be: the input named, or the file that
// standard input reads ("-"; a pipe or a device there is no file to
// replace).
bool InputFile(const std::string& input, struct stat& st) {
    if (input.empty()) return false;
    if (input == "-") return ::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
    return ::stat(input.c_str(), &st) == 0;
}

// Why a temporary file could not be made in dir (errno e).
std::string CreateError(const std::string& shown, const std::string& dir, int e) {
    struct stat dst {};
    const bool dirExists = ::stat(dir.c_str(), &dst) == 0;
    if ((e == ENOENT || e == ENOTDIR) && !dirExists) {
        return "cannot write " + shown + ": the folder " + PrintableName(dir) +
               " does not exist; create it or choose another output";
    }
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

// Removes what a killed pfsconv left in dir of the output named output.
void RemoveLeftovers(const std::string& dir, const std::string& output) {
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    const int dirFd = ::dirfd(listing);
    const std::string stem = TemporaryStem(output);
    while (const dirent* entry = ::readdir(listing)) {
        if (LeftoverOf(entry->d_name) == stem) RemoveLeftover(dirFd, entry->d_name);
    }
    ::closedir(listing);
}

constexpr std::string_view kMark = ".pfsconv-";
constexpr std::size_t kRandom = 6;   // as mkstemp makes them
// The longest name a folder's entry may have (NAME_MAX of Linux's file
// systems), and what a temporary name adds to its output's.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kAdded = 1 + kMark.size() + kRandom;

}  // namespace

std::string TemporaryStem(std::string_view output) {
    if (output.size() + kAdded <= kNameMax) return std::string(output);
    // Cut before a UTF-8 continuation byte never: the stem stays readable.
    std::size_t cut = kNameMax - kAdded;
    while (cut > 0 && (static_cast<unsigned char>(output[cut]) & 0xC0) == 0x80) --cut;
    return std::string(output.substr(0, cut));
}

std::string TemporaryPrefix(std::string_view output) { return "." + TemporaryStem(output) + std::string(kMark); }

std::optional<std::string> LeftoverOf(std::string_view entry) {
    if (entry.size() < 2 + kMark.size() + kRandom || entry.front() != '.' ||
        entry.substr(entry.size() - kRandom - kMark.size(), kMark.size()) != kMark) {
        return std::nullopt;
    }
    return std::string(entry.substr(1, entry.size() - 1 - kMark.size() - kRandom));
}

bool RemoveLeftover(int dirFd, const char* entry) {
    struct stat st {};
    if (::fstatat(dirFd, entry, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    const int fd = ::openat(dirFd, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // What is open is what was examined, and no living writer holds it.
    struct stat opened {};
    const bool removed = ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirFd, entry, 0) == 0;
    ::close(fd);
    return removed;
}

void OutputFile::CloseTemporary() {
    if (tempFd_ >= 0) ::close(tempFd_);
    tempFd_ = -1;
    unnamed_ = false;
}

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
        if (InputFile(input, ist) && ist.st_dev == ost.st_dev && ist.st_ino == ost.st_ino) {
            error = OutputIsInputMessage(shown_, input == "-");
            return false;
        }
        if (!S_ISREG(ost.st_mode)) {
            file_.open(path_, std::ios::binary);
            if (!file_) {
                error = "cannot write " + shown_ + ": " + Errno(errno) + "; choose another output";
                return false;
            }
            return true;
        }
    }
    const std::string dir = DirName(target_);
    const std::string prefix = TemporaryPrefix(BaseName(target_));
    RemoveLeftovers(dir, BaseName(target_));
    // A replaced file keeps its permissions; a new one gets the usual ones.
    const mode_t mode = replacing ? (ost.st_mode & 07777) : CreationMode();
    temp_.reserve(dir.size() + 1 + prefix.size() + 7);   // so that noting the file below cannot fail
    const int unnamed = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        ::fchmod(unnamed, mode);
        file_.open("/proc/self/fd/" + std::to_string(unnamed), std::ios::binary | std::ios::trunc);
        if (file_) {
            tempFd_ = unnamed;
            unnamed_ = true;
            return true;
        }
        file_.clear();
        ::close(unnamed);
    }
    const std::string tmp = dir + "/" + prefix + "XXXXXX";
    std::vector<char> templ(tmp.begin(), tmp.end());
    templ.push_back('\0');
    const int fd = pending_.Create(templ);
    if (fd < 0) {
        error = CreateError(shown_, dir, errno);
        return false;
    }
    temp_.assign(templ.data());
    tempFd_ = fd;
    ::flock(fd, LOCK_EX);
    ::fchmod(fd, mode);
    return OpenTemporary(error);
}

// Gives the complete unnamed file a temporary name beside the output, for
// the rename onto it: linked straight under a new name of the kind mkstemp
// makes (linkat never replaces a file), with no file made and removed for
// the name first.
bool OutputFile::NameUnnamed(std::string& error) {
    const std::string tmp = DirName(target_) + "/" + TemporaryPrefix(BaseName(target_)) + "XXXXXX";
    std::vector<char> templ(tmp.begin(), tmp.end());
    templ.push_back('\0');
    ::flock(tempFd_, LOCK_EX);   // the name is a living writer's
    if (pending_.Link(tempFd_, templ) == 0) {
        temp_.assign(templ.data());
        unnamed_ = false;
        return true;
    }
    const int e = errno;
    Discard();
    error = "cannot put the finished output in place as " + shown_ + ": " + Errno(e) + "; choose another output";
    return false;
}

bool OutputFile::Commit(std::string& error) {
    if (!CloseStream(error)) return false;
    if (unnamed_ && !NameUnnamed(error)) return false;
    if (temp_.empty()) return true;
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        Discard();
        error = "cannot put the finished output in place as " + shown_ + ": " + Errno(e) + "; choose another output";
        return false;
    }
    temp_.clear();
    Discard();
    return true;
}

}  // namespace pfshost
