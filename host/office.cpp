#include "office.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "office_files.h"
#include "office_session.h"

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

// A private folder that removes itself.
class WorkFolder {
public:
    WorkFolder() : path_(MakePrivateFolder()) {}
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() { RemoveFolder(path_); }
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

// Converts with a LibreOffice started for this document alone.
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

OfficeOutcome ConvertWithOffice(const std::string& odt, Format format) {
    OfficeOutcome kept;
    if (ConvertWithKeptOffice(odt, format, kept)) return kept;
    return ConvertAlone(odt, format);
}

}  // namespace pfshost
