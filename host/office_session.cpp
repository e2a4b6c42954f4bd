/*
 * Keeps one helper process and its LibreOffice alive across documents, talking to it in lines over
 * a socket pair. ConvertWithKeptOffice starts the session when none is running; Convert then
 * writes the ODT into the session's folder, sends a request, waits for the answer and reads the
 * result back. An open fd_ marks the session as running, so once Stop has closed it the next
 * document starts a new helper. Documents go one at a time, since their file names in the folder
 * are fixed.
 */
#include "office_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "office_files.h"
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
        folder_ = MakePrivateFolder();
        if (folder_.empty()) return false;
        const std::string script = folder_ + "/session.py";
        int fds[2];
        if (!WriteFile(script, kOfficeSessionScript) || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            Abandon();
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 leaves close-on-exec off on the copies, so the helper keeps the socket as standard
        // input and output while our end closes at exec.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::vector<std::string> argv = {"/usr/bin/python3", script, folder_};
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        fd_ = fds[0];
        // Our copy of the helper's end is closed by now, so a helper that dies early gives end of
        // file and ReadLine returns instead of blocking.
        if (rc != 0 || ReadLine() != "ready") {
            Stop();
            return false;
        }
        return true;
    }

    bool Running() const { return fd_ >= 0; }

    OfficeOutcome Convert(const std::string& odt, Format format) {
        OfficeOutcome o;
        const std::string name(FormatName(format));
        const std::string input = folder_ + "/document.odt";
        const std::string output = folder_ + "/document" + std::string(FormatExtension(format));
        if (!WriteFile(input, odt)) {
            o.error = "cannot write the document for LibreOffice into " + folder_ + "; check that the disk is not full";
            return o;
        }
        const std::string request = name + "\t" + input + "\t" + output + "\n";
        const bool sent = ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
                          static_cast<ssize_t>(request.size());
        const std::string answer = sent ? ReadLine() : "";
        // An "ok" whose output is unreadable or empty falls to the last branch and ends the
        // session; a reported error keeps it running for the next document.
        if (answer == "ok" && ReadFile(output, o.bytes) && !o.bytes.empty()) {
            o.ok = true;
        } else if (answer.rfind("error\t", 0) == 0) {
            o.error = "LibreOffice could not write " + name + " (it said: " + answer.substr(6) + ")";
        } else {
            Stop();   // the next document starts another
            o.error = "LibreOffice stopped while writing " + name + "; the document may be damaged";
        }
        ::unlink(input.c_str());
        ::unlink(output.c_str());
        return o;
    }

    // Ends the helper, which stops its LibreOffice and removes the folder.
    void Stop() {
        // Closing comes before waiting: the helper ends when its connection does, so waitpid first
        // could block forever.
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
    // Drops the newline; end of file or an error also ends the line, so a cut-off answer comes
    // back as what arrived.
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

    void Abandon() {
        RemoveFolder(folder_);
        folder_.clear();
    }

    std::string folder_;
    pid_t pid_ = 0;
    int fd_ = -1;
};

// The session of KeepOfficeRunning; not running when there is none.
OfficeSession gSession;
bool gKeepRunning = false;

}  // namespace

void KeepOfficeRunning() {
    gKeepRunning = true;
    // A failed start is not reported, as ConvertWithKeptOffice tries again for each document.
    gSession.Start();
}

bool ConvertWithKeptOffice(const std::string& odt, Format format, OfficeOutcome& outcome) {
    if (!gKeepRunning || !(gSession.Running() || gSession.Start())) return false;
    outcome = gSession.Convert(odt, format);
    return true;
}

}  // namespace pfshost
