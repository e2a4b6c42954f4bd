// The floor of a batch of small documents: only the file-system work its
// outputs themselves need, with nothing converted.  N processes share the
// inputs of one folder (process k takes every N-th), and for each one open
// and read it, make an unnamed file in the one output folder, write the
// input's bytes to it and link it to its name there, as a batch worker
// does with an output of about the same size.  Prints the seconds the
// whole took, so that tools/interleave.py can set it beside pfsconv -j N.
//
//   pfs_batch_floor IN OUT N
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const char* folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// One process's share: every count-th name from the first-th.
int Share(int inFd, int outFd, const std::vector<std::string>& names, std::size_t first, std::size_t count) {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (std::size_t i = first; i < names.size(); i += count) {
        const int in = openat(inFd, names[i].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0) return 1;
        const ssize_t got = read(in, buffer.data(), buffer.size());
        close(in);
        const int out = openat(outFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
        if (got < 0 || out < 0) return 1;
        const bool written = write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
        const std::string self = "/proc/self/fd/" + std::to_string(out);
        const bool linked = linkat(AT_FDCWD, self.c_str(), outFd, (names[i] + ".txt").c_str(), AT_SYMLINK_FOLLOW) == 0;
        close(out);
        if (!written || !linked) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pfs_batch_floor IN OUT N\n");
        return 2;
    }
    const std::vector<std::string> names = Names(argv[1]);
    const long count = std::strtol(argv[3], nullptr, 10);
    mkdir(argv[2], 0777);
    const int inFd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int outFd = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (names.empty() || count < 1 || inFd < 0 || outFd < 0) {
        std::fprintf(stderr, "pfs_batch_floor: give a folder of files, an output folder and a count of processes\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (long k = 0; k < count; ++k) {
        const pid_t pid = fork();
        if (pid == 0) _exit(Share(inFd, outFd, names, static_cast<std::size_t>(k), static_cast<std::size_t>(count)));
        if (pid > 0) children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f\n", seconds);
    if (failed != 0) std::fprintf(stderr, "pfs_batch_floor: %d of the processes failed; check the folders\n", failed);
    return failed == 0 ? 0 : 1;
}
