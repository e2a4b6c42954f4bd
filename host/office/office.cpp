#include "host/office/office.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "host/office/office_files.h"
#include "host/office/office_folder.h"
#include "host/office/office_session.h"
#include "host/office/office_watchdog.h"

extern char** environ;

namespace pfshost {

namespace {

// A conversion of one of these documents takes a second or two; a
// LibreOffice that has not finished after this long never will.
constexpr auto kOfficeTimeLimit = std::chrono::seconds(180);
// An ODT at least this large may be what LibreOffice fails on.
constexpr std::uint64_t kLargeOdt = std::uint64_t{16} << 20;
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

// A private folder that removes itself, watched so that it goes however
// this process ends: removed before the watchdog is told all went well.
struct WorkFolder {
    OfficeFolder folder;
    OfficeWatchdog watchdog{folder.path()};
    ~WorkFolder() { RemoveFolder(folder.path()); }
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

// Waits for LibreOffice, started as pid in a group of its own, within the
// time limit; answers as RunOffice does.
int WaitForOffice(pid_t pid) {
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

// Runs argv (searched on PATH) in its own process group, which watchdog
// watches, with its output in log; answers the exit status, -1 when it
// could not be started (errno then says why), -2 when it ran past the time
// limit and was stopped.
int RunOffice(const std::vector<std::string>& argv, const std::string& log, OfficeWatchdog& watchdog) {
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
    watchdog.Watch(pid);
    const int status = WaitForOffice(pid);
    watchdog.Unwatch();
    return status;
}

// What a LibreOffice that failed may have lacked, and what to do.
std::string LargeDocumentHint(const OfficeOutcome& o, std::uint64_t odtBytes) {
    if (o.timedOut) {
        return "; a long document, or one long paragraph, can take it longer: convert it with -t odt instead, or "
               "split the document";
    }
    if (o.missing || odtBytes < kLargeOdt) return std::string();
    return "; its ODT is " + std::to_string(odtBytes >> 20) + " MiB, and one this large may need more memory or time "
           "than LibreOffice had: convert it with -t odt instead, or split the document";
}

// Converts input into outdir with a LibreOffice started for this document
// alone, its profile in folder.
OfficeOutcome ConvertAlone(const std::string& folder, const std::string& input, const std::string& outdir,
                           const std::string& output, Format format, OfficeWatchdog& watchdog) {
    OfficeOutcome o;
    const std::string name(FormatName(format));
    const std::string log = folder + "/soffice.log";
    const int status = RunOffice({"soffice", "--headless", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                            "-env:UserInstallation=" + FileUrl(folder + "/profile"), "--convert-to",
                            ConvertToArgument(format), "--outdir", outdir, input},
                           log, watchdog);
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
        o.timedOut = true;
        o.error = "LibreOffice did not finish writing " + name + " within " +
                  std::to_string(kOfficeTimeLimit.count()) + " s and was stopped";
        return o;
    }
    if (status != 0 || FileSize(output) == 0) {
        o.error = "LibreOffice could not write " + name + " (exit status " + std::to_string(status) +
                  "; it said: " + Tail(log) + ")";
        return o;
    }
    o.ok = true;
    return o;
}

}  // namespace

struct OfficeJob::State {
    Format format = Format::Pdf;
    std::unique_ptr<WorkFolder> own;   // when no LibreOffice is kept running
    std::string folder, input, output;
    std::ofstream odt;
    std::string error;                 // why there is no ODT file
};

OfficeJob::OfficeJob(Format format) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.format = format;
    // A fixed name inside our own folder: the document's name never reaches
    // LibreOffice.
    const std::string document = "/document" + std::string(FormatExtension(format));
    s.folder = KeptOfficeFolder();
    if (!s.folder.empty()) {
        s.output = s.folder + document;
    } else {
        s.own = std::make_unique<WorkFolder>();
        s.folder = s.own->folder.path();
        if (s.folder.empty()) {
            s.error = "cannot make a temporary folder for LibreOffice (" + std::string(std::strerror(errno)) +
                      "); check that TMPDIR (or /tmp) is writable";
            return;
        }
        s.output = s.folder + "/out" + document;
    }
    s.input = s.folder + "/document.odt";
    s.odt.open(s.input, std::ios::binary | std::ios::trunc);
    if (!s.odt) {
        s.error = "cannot write the document for LibreOffice into " + s.folder + " (" + std::strerror(errno) +
                  "); check that the disk is not full";
    }
}

OfficeJob::~OfficeJob() {
    // The kept LibreOffice's folder lives on; our own removes itself.
    if (!state_->own && !state_->folder.empty()) {
        state_->odt.close();
        ::unlink(state_->input.c_str());
        ::unlink(state_->output.c_str());
    }
}

std::ostream* OfficeJob::Odt() { return state_->error.empty() ? &state_->odt : nullptr; }

OfficeOutcome OfficeJob::Convert(std::ostream& out) {
    State& s = *state_;
    OfficeOutcome o;
    const std::string name(FormatName(s.format));
    if (ConvertToArgument(s.format) == nullptr) {
        o.error = "LibreOffice does not write " + name + " here";
        return o;
    }
    if (!s.error.empty()) {
        o.error = s.error;
        return o;
    }
    const auto odtBytes = static_cast<std::uint64_t>(s.odt.tellp());
    s.odt.close();
    if (!s.odt) {
        o.error = "cannot write the document for LibreOffice into " + s.folder + "; check that the disk is not full";
        return o;
    }
    o = s.own ? ConvertAlone(s.folder, s.input, s.folder + "/out", s.output, s.format, s.own->watchdog)
              : ConvertWithKeptOffice(s.input, s.output, s.format);
    if (!o.ok) {
        o.error += LargeDocumentHint(o, odtBytes);
        return o;
    }
    if (!CopyFile(s.output, out)) {
        o.ok = false;
        o.error = "cannot read the " + name + " that LibreOffice wrote (" + s.output + ")";
    }
    return o;
}

}  // namespace pfshost
