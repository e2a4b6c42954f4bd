/*
 * Starts the program at PFSCONV_PATH as a child with posix_spawn and hands its results back to a
 * test. The blocking path lays standard input, output and error out as files in a scratch folder,
 * builds the child's arguments and environment, waits, and reads the files back before it removes
 * the folder. Files rather than pipes mean that the child cannot stall on a full pipe while this
 * process waits for it. The other path splits starting from waiting, so that a test can act while
 * the child runs; its process id has to be handed to the wait, which collects the child.
 */
#include "run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace clitest {

std::string ScratchDir() {
    char templ[] = "/tmp/pfsconv-cli-XXXXXX";
    const char* d = mkdtemp(templ);
    return d ? d : "/tmp";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> List(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Outcome Run(const std::vector<std::string>& args, const std::string& input,
            const std::map<std::string, std::optional<std::string>>& env, bool terminal,
            const std::string& limits, const std::string& stdinFrom) {
    const std::string dir = ScratchDir();
    const std::string in = dir + "/.stdin", out = dir + "/.stdout", err = dir + "/.stderr";
    WriteFile(in, input);

    std::vector<std::string> argStore{PFSCONV_PATH};
    // The shell takes the program's path as $0 and the arguments as "$@", so no argument is parsed
    // as shell text. With exec the program replaces the shell: the limits stay in force and the
    // status waited for is its own.
    if (!limits.empty()) argStore = {"/bin/sh", "-c", limits + "; exec \"$0\" \"$@\"", PFSCONV_PATH};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // argv points into the strings of argStore, which must not change from here until the spawn.
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        // An inherited variable named in env is dropped here; the loop below adds it again if it
        // has a value, so nullopt removes it.
        if (env.count(key)) continue;
        envStore.push_back(kv);
    }
    for (const auto& [k, v] : env)
        if (v) envStore.push_back(k + "=" + *v);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string stdinPath = stdinFrom.empty() ? in : stdinFrom;
    // O_NOCTTY keeps the pseudo-terminal from becoming a controlling terminal. The master stays
    // open until the child has ended, since closing it would hang up the child's standard input.
    const int master = terminal ? posix_openpt(O_RDWR | O_NOCTTY) : -1;
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 && ptsname(master)) stdinPath = ptsname(master);
    posix_spawn_file_actions_addopen(&fa, 0, stdinPath.c_str(), O_RDONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome r;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        r.err = std::string("cannot start pfsconv: ") + std::strerror(rc);
        return r;
    }
    int st = 0;
    // A signal handled in this process can interrupt waitpid, so the wait is taken up again.
    while (waitpid(pid, &st, 0) < 0) {
    }
    if (master >= 0) ::close(master);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    std::filesystem::remove_all(dir);
    return r;
}

int Start(const std::vector<std::string>& args) {
    std::vector<std::string> argStore{PFSCONV_PATH};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

int Wait(int pid) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
    }
    // A child killed by SIGKILL, signal 9, answers 137.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace clitest
