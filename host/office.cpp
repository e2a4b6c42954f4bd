#include "office.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

#include "office_session_script.h"

extern char** environ;

namespace pfshost {

namespace {

// A conversion of one of these documents takes a second or two; a
// LibreOffice that has not finished after this long never will.
constexpr auto kOfficeTimeLimit = std::chrono::seconds(180);
// The last bytes of LibreOffice's own output shown when it fails.
constexpr std::size_t kShownOutput = 600;

// LibreOffice's export filter and its options for each format it writes.
const char* ConvertToArgument(Format format) {
    switch (format) {
    case Format::Pdf: return R"(pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"2"}})";
    case Format::Docx: return "docx:MS Word 2007 XML";
    default: return nullptr;
    }
}

// A new folder only we may enter, under TMPDIR (else /tmp); "" when none
// could be made (errno says why).
std::string MakePrivateFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pfsconv-office-XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    return ::mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}

// A private folder that removes itself.
class WorkFolder {
public:
    WorkFolder() : path_(MakePrivateFolder()) {}
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A file: URL of an absolute path, every byte outside the unreserved ones
// and '/' percent-encoded.
std::string FileUrl(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::strchr("-._~/", c) != nullptr) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    return static_cast<bool>(f);
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

std::string Tail(const std::string& path) {
    std::string text;
    ReadFile(path, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.size() > kShownOutput) text = "..." + text.substr(text.size() - kShownOutput);
    return text.empty() ? "no output" : text;
}

// Runs argv (searched on PATH) in its own process group with its output in
// log; answers the exit status, -1 when it could not be started (errno
// then says why), -2 when it ran past the time limit and was stopped.
int RunOffice(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kOfficeTimeLimit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // LibreOffice's own helpers stay in the group; none may outlive the run.
    ::kill(-pid, SIGKILL);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }

    std::string folder_;
    pid_t pid_ = 0;
    int fd_ = -1;
};

OfficeOutcome ConvertAlone(const std::string& odt, Format format);

// The session of KeepOfficeRunning; not running when there is none.
OfficeSession gSession;
bool gKeepRunning = false;

}  // namespace

void KeepOfficeRunning() {
    gKeepRunning = true;
    gSession.Start();
}

OfficeOutcome ConvertWithOffice(const std::string& odt, Format format) {
    if (gKeepRunning && (gSession.Running() || gSession.Start())) return gSession.Convert(odt, format);
    return ConvertAlone(odt, format);
}

namespace {

OfficeOutcome ConvertAlone(const std::string& odt, Format format) {
    OfficeOutcome o;
    const char* convertTo = ConvertToArgument(format);
    const std::string name(FormatName(format));
    if (convertTo == nullptr) {
        o.error = "LibreOffice does not write " + name + " here";
        return o;
    }
    WorkFolder work;
    if (work.path().empty()) {
        o.error = "cannot make a temporary folder for LibreOffice (" + std::string(std::strerror(errno)) +
                  "); check that TMPDIR (or /tmp) is writable";
        return o;
    }
    // A fixed name inside our own folder: the document's name never reaches
    // LibreOffice's command line.
    const std::string input = work.path() + "/document.odt";
    const std::string outdir = work.path() + "/out";
    const std::string output = outdir + "/document" + std::string(FormatExtension(format));
    const std::string log = work.path() + "/soffice.log";
    if (!WriteFile(input, odt)) {
        o.error = "cannot write the document for LibreOffice into " + work.path() + "; check that the disk is not full";
        return o;
    }
    const int status = RunOffice({"soffice", "--headless", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                            "-env:UserInstallation=" + FileUrl(work.path() + "/profile"), "--convert-to", convertTo,
                            "--outdir", outdir, input},
                           log);
    if (status == -1 && errno == ENOENT) {
        o.missing = true;
        o.error = "LibreOffice, which writes " + name + ", is not installed (no soffice on PATH); install the "
                  "Debian package " + std::string(kOfficePackage) + " (apt-get install " + kOfficePackage + ")";
        return o;
    }
    if (status == -1) {
        o.error = "cannot start LibreOffice's soffice: " + std::string(std::strerror(errno));
        return o;
    }
    if (status == -2) {
        o.error = "LibreOffice did not finish writing " + name + " within " +
                  std::to_string(kOfficeTimeLimit.count()) + " s and was stopped";
        return o;
    }
    if (status != 0 || !ReadFile(output, o.bytes) || o.bytes.empty()) {
        o.error = "LibreOffice could not write " + name + " (exit status " + std::to_string(status) +
                  "; it said: " + Tail(log) + ")";
        return o;
    }
    o.ok = true;
    return o;
}

}  // namespace

}  // namespace pfshost
