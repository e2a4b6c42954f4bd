/*
 * Gathers a batch's paths into one flat list and fills it by descending a directory tree. The
 * paths lie end to end in one string beside their end offsets, so an index is all that names an
 * input, and verdicts reached early sit in a map under the same index. The walk appends files and
 * refusals alike as it meets them, depth first, so an input that was refused still holds its place
 * in the order.
 */
#include "inputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "pfshost/text.h"
#include "system.h"

namespace pfsconv {

using pfshost::PrintableName;

namespace {

// Each level entered keeps a descriptor open and a call on the stack until its subtree is done, so
// this bounds both.
constexpr int kMaxDepth = 200;   // directory nesting followed by -r

}  // namespace

ReportRecord Skipped(const std::string& path, Outcome outcome, std::string message) {
    ReportRecord r;
    r.path = path;
    r.outcome = outcome;
    r.message = std::move(message);
    return r;
}

void InputList::Add(std::string_view path) {
    bytes_.append(path);
    ends_.push_back(bytes_.size());
}

void InputList::AddJudged(std::string_view path, ReportRecord record) {
    // Keyed by the size before Add, which is the index the path is about to get; adding first
    // would file the record under the next input.
    judged_.emplace(ends_.size(), std::move(record));
    Add(path);
}

std::string InputList::Path(std::size_t index) const {
    // After adding "a/b" and "cd", bytes_ is "a/bcd" and ends_ is {3, 5}, so index 1 begins at 3
    // and takes 2 bytes. The index must be below size().
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return bytes_.substr(begin, ends_[index] - begin);
}

const ReportRecord* InputList::Judged(std::size_t index) const {
    const auto found = judged_.find(index);
    // Map nodes do not move, so the pointer outlives later additions, but not TakeJudged for the
    // same index.
    return found == judged_.end() ? nullptr : &found->second;
}

std::optional<ReportRecord> InputList::TakeJudged(std::size_t index) {
    const auto found = judged_.find(index);
    if (found == judged_.end()) return std::nullopt;
    ReportRecord record = std::move(found->second);
    judged_.erase(found);
    return record;
}

void Walker::Walk(int dirFd, const std::string& path, int depth) {
    // The stream takes over the descriptor it is given and closedir closes it, while dirFd is
    // still needed below for fstatat and openat; hence the duplicate.
    const int listFd = dup(dirFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) close(listFd);
        inputs->AddJudged(path, Skipped(path, Outcome::InputError,
            "cannot list the directory " + PrintableName(path) + ": " + Errno(errno) + "; check its permissions"));
        return;
    }
    std::vector<std::pair<std::string, unsigned char>> names;   // with the type the listing gives
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name, entry->d_type);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the list the same from run to run.
    std::sort(names.begin(), names.end());

    for (const auto& [name, type] : names) {
        const std::string child = JoinPath(path, name);
        struct stat st {};
        // Saves a stat for plain files and links. Directories still go to fstatat, as their device
        // and inode are compared below, and so does a type the file system leaves unknown.
        if (type == DT_REG || type == DT_LNK) {
            // Known from the listing; what a file holds is examined when it is opened.
            st.st_mode = type == DT_REG ? S_IFREG : S_IFLNK;
        } else if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            inputs->AddJudged(child, Skipped(child, Outcome::InputError,
                "cannot examine " + PrintableName(child) + ": " + Errno(errno) + "; check its permissions"));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (haveOut && st.st_dev == outDev && st.st_ino == outIno) {
                // The output directory lies inside the tree: its files are ours.
            } else if (depth >= kMaxDepth) {
                inputs->AddJudged(child, Skipped(child, Outcome::InputError,
                    "the directory " + PrintableName(child) + " lies more than " + std::to_string(kMaxDepth) +
                    " levels deep and was not entered; convert it with its own -r"));
            } else {
                // Opened relative to the parent and without following, so a directory exchanged
                // for a link since it was examined is refused, not entered.
                FdGuard sub(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (sub.Get() < 0) {
                    inputs->AddJudged(child, Skipped(child, Outcome::InputError,
                        "cannot enter the directory " + PrintableName(child) + ": " + Errno(errno) +
                        "; check its permissions"));
                } else {
                    Walk(sub.Get(), child, depth + 1);
                }
            }
        } else if (S_ISREG(st.st_mode)) {
            inputs->Add(child);
        } else {
            const char* what = S_ISLNK(st.st_mode) ? "a symbolic link, which is not followed"
                                                   : "not a regular file";
            inputs->AddJudged(child, Skipped(child, Outcome::NotAFile,
                PrintableName(child) + " is " + what + "; name its target to convert it"));
        }
    }
}

}  // namespace pfsconv
