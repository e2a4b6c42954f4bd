#include "inputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iostream>

#include "pfshost/text.h"
#include "system.h"

namespace pfsconv {

using pfshost::PrintableName;

namespace {

constexpr int kMaxDepth = 200;   // directory nesting followed by -r

}  // namespace

ReportRecord Skipped(const std::string& path, Outcome outcome, std::string message) {
    ReportRecord r;
    r.path = path;
    r.outcome = outcome;
    r.message = std::move(message);
    return r;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

void Walker::Walk(int dirFd, const std::string& path, std::vector<std::string>& mirror, int depth) {
    const int listFd = dup(dirFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) close(listFd);
        items->push_back({path, mirror, Skipped(path, Outcome::InputError,
            "cannot list the directory " + PrintableName(path) + ": " + Errno(errno) + "; check its permissions")});
        return;
    }
    std::vector<std::pair<std::string, unsigned char>> names;   // with the type the listing gives
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name, entry->d_type);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());

    for (const auto& [name, type] : names) {
        const std::string child = JoinPath(path, name);
        struct stat st {};
        if (type == DT_REG || type == DT_LNK) {
            // Known from the listing; what a file holds is examined when it is opened.
            st.st_mode = type == DT_REG ? S_IFREG : S_IFLNK;
        } else if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                "cannot examine " + PrintableName(child) + ": " + Errno(errno) + "; check its permissions")});
            continue;
        }
        mirror.push_back(name);
        if (S_ISDIR(st.st_mode)) {
            if (haveOut && st.st_dev == outDev && st.st_ino == outIno) {
                // The output directory lies inside the tree: its files are ours.
            } else if (depth >= kMaxDepth) {
                items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                    "the directory " + PrintableName(child) + " lies more than " + std::to_string(kMaxDepth) +
                    " levels deep and was not entered; convert it with its own -r")});
            } else {
                FdGuard sub(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (sub.Get() < 0) {
                    items->push_back({child, mirror, Skipped(child, Outcome::InputError,
                        "cannot enter the directory " + PrintableName(child) + ": " + Errno(errno) +
                        "; check its permissions")});
                } else {
                    Walk(sub.Get(), child, mirror, depth + 1);
                }
            }
        } else if (S_ISREG(st.st_mode)) {
            items->push_back({child, mirror, std::nullopt});
        } else {
            const char* what = S_ISLNK(st.st_mode) ? "a symbolic link, which is not followed"
                                                   : "not a regular file";
            items->push_back({child, mirror, Skipped(child, Outcome::NotAFile,
                PrintableName(child) + " is " + what + "; name its target to convert it")});
        }
        mirror.pop_back();
    }
}

std::vector<std::string> MirrorOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

bool ReadList(const std::string& listPath, std::vector<std::string>& paths, std::string& error) {
    std::istream* in = &std::cin;
    std::ifstream file;
    if (listPath != "-") {
        file.open(listPath, std::ios::binary);
        if (!file) {
            error = "cannot read the list of files " + PrintableName(listPath) + ": " + Errno(errno) +
                    "; check the name given to --files-from";
            return false;
        }
        in = &file;
    }
    std::string line;
    while (std::getline(*in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) paths.push_back(line);
    }
    if (in->bad()) {
        error = "cannot read the list of files " +
                (listPath == "-" ? std::string("from standard input") : PrintableName(listPath)) +
                "; check the name given to --files-from";
        return false;
    }
    return true;
}

}  // namespace pfsconv
