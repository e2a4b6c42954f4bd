/*
 * Keeps one helper process alive and hands it conversions over a socket pair, one request and one
 * answer at a time. KeptOfficeFolder comes before each conversion: it starts a session where none
 * is running and gives the folder that ConvertWithKeptOffice's paths lie in. An exchange that
 * breaks down ends the session and its folder, so the next call for the folder starts afresh. All
 * of this shares one global session without a lock, so calls must not overlap.
 */
#include "host/office/office_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/office/office_files.h"
#include "host/office/office_folder.h"
#include "office_session_script.h"

extern char** environ;

namespace pfshost {

namespace {

// The Python-UNO helper of KeepOfficeRunning, over a socket (a pipe would
// raise SIGPIPE when the helper is gone): one request line, one answer line.
class OfficeSession {
public:
    // Starts the helper and waits until its LibreOffice is ready.
    bool Start() {
        folder_ = std::make_unique<OfficeFolder>();
        if (folder_->path().empty()) {
            folder_.reset();
            return false;
        }
        const std::string& folder = folder_->path();
        const std::string script = folder + "/session.py";
        int fds[2];
        if (!WriteFile(script, kOfficeSessionScript) || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            Abandon();
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 leaves these copies open across exec, while both original descriptors close there.
        // The helper thus holds no copy of our end, and sees end of input once we close it.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::vector<std::string> argv = {"/usr/bin/python3", script, folder};
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        fd_ = fds[0];
        // Our copy of fds[1] is closed by now, so a helper that dies early ends this read instead
        // of leaving it waiting.
        if (rc != 0 || ReadLine() != "ready") {
            Stop();
            return false;
        }
        return true;
    }

    // Tells only that our end is open; a helper that died since shows at the next exchange.
    bool Running() const { return fd_ >= 0; }

    // Valid only while the session runs, since Stop and a failed Start leave folder_ null.
    const std::string& Folder() const { return folder_->path(); }

    OfficeOutcome Convert(const std::string& input, const std::string& output, Format format) {
        OfficeOutcome o;
        const std::string name(FormatName(format));
        const std::string request = name + "\t" + input + "\t" + output + "\n";
        const bool sent = fd_ >= 0 && ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
                                          static_cast<ssize_t>(request.size());
        const std::string answer = sent ? ReadLine() : "";
        // An "ok" with an empty or missing output falls through to the last branch and ends the
        // session; an "error" answer keeps it.
        if (answer == "ok" && FileSize(output) > 0) {
            o.ok = true;
        } else if (answer.rfind("error\t", 0) == 0) {
            o.error = "LibreOffice could not write " + name + " (it said: " + answer.substr(6) + ")";
        } else {
            Stop();   // the next document starts another
            o.error = "LibreOffice stopped while writing " + name + "; the document may be damaged, or too large "
                      "for the memory LibreOffice had";
        }
        return o;
    }

    // Ends the helper, which stops its LibreOffice and removes the folder.
    void Stop() {
        // Closed before the wait, which could otherwise last forever on a helper still expecting a
        // request. The folder goes last, once the helper has exited.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = 0;
        Abandon();
    }

private:
    // Reads byte by byte up to the newline, which is dropped; at end of input or an error it
    // returns what had come, perhaps "".
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (fd_ >= 0) {
            const ssize_t n = ::recv(fd_, &c, 1, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            line += c;
        }
        return line;
    }

    void Abandon() { folder_.reset(); }

    std::unique_ptr<OfficeFolder> folder_;
    pid_t pid_ = 0;
    int fd_ = -1;
};

// The session of KeepOfficeRunning; not running when there is none.
OfficeSession gSession;
// Stays true when a start fails, so each later KeptOfficeFolder call tries again.
bool gKeepRunning = false;

}  // namespace

void KeepOfficeRunning() {
    gKeepRunning = true;
    gSession.Start();
}

std::string KeptOfficeFolder() {
    if (!gKeepRunning || !(gSession.Running() || gSession.Start())) return std::string();
    return gSession.Folder();
}

OfficeOutcome ConvertWithKeptOffice(const std::string& input, const std::string& output, Format format) {
    return gSession.Convert(input, output, format);
}

}  // namespace pfshost
