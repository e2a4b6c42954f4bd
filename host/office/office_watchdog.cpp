#include "host/office/office_watchdog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "pfshost/office.h"

extern char** environ;

namespace pfshost {

namespace {

// $1 the folder.  "office N" names LibreOffice's process group, "office"
// says it is gone, "done" ends the watchdog quietly.  The connection's end
// without "done" kills the group named, waits (at most ten seconds) for
// its processes to be gone, and removes the folder.  (The shell's kill
// takes a negative process group after a numeric signal, not after "--".)
constexpr const char* kScript =
    "trap '' INT TERM HUP QUIT\n"
    "group=\n"
    "while IFS= read -r line; do\n"
    "  case $line in\n"
    "    done) exit 0 ;;\n"
    "    'office '*) group=${line#office } ;;\n"
    "    office) group= ;;\n"
    "  esac\n"
    "done\n"
    "if [ -n \"$group\" ]; then\n"
    "  kill -9 \"-$group\" 2>/dev/null\n"
    "  i=0\n"
    "  while kill -0 \"-$group\" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done\n"
    "fi\n"
    "rm -rf -- \"$1\"\n";

// The group StopOffice kills; 0 when none runs.
std::atomic<pid_t> gOfficeGroup{0};

}  // namespace

void StopOffice() noexcept {
    const pid_t group = gOfficeGroup.load();
    if (group > 0) ::kill(-group, SIGKILL);
}

OfficeWatchdog::OfficeWatchdog(const std::string& folder) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // The folder is an argument of the script, never part of its text.
    std::vector<std::string> argv = {"/bin/sh", "-c", kScript, "pfsconv-office-watchdog", folder};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(fds[0]);
        return;
    }
    fd_ = fds[0];
}

void OfficeWatchdog::Tell(const std::string& line) {
    if (fd_ >= 0 && ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
        // A watchdog already gone has nothing left to do.
    }
}

void OfficeWatchdog::Watch(pid_t group) {
    gOfficeGroup.store(group);
    Tell("office " + std::to_string(group) + "\n");
}

void OfficeWatchdog::Unwatch() {
    gOfficeGroup.store(0);
    Tell("office\n");
}

OfficeWatchdog::~OfficeWatchdog() {
    if (fd_ < 0) return;
    Tell("done\n");
    ::close(fd_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace pfshost
