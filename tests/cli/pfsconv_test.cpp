// pfsconv as a user meets it when things go wrong: an empty file, a folder,
// a missing or unreadable file, a file over 4 GiB, a file that is not a
// document, an output on a full disk or in a folder that cannot be written,
// an interrupted batch.  Each gets one line on standard error naming the
// file and the cause, the exit status documented for its kind of failure,
// and no output file, whole or partial.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "pathological.h"
#include "support/disk/files.h"

namespace robust {
namespace {

namespace fs = std::filesystem;
using pfstest::ReadText;
using pfstest::WriteFile;

constexpr int kNotADocument = 1;
constexpr int kInputOutput = 3;
constexpr int kInterrupted = 130;

struct Outcome {
    int status = -1;       // exit status, or 128 + signal
    std::string err;       // standard error
};

// Starts pfsconv with args; asNobody runs it as an unprivileged user (for
// permissions, which do not bind root); a file size limit makes every file
// it writes fill up at that size, as on a full disk.
pid_t Start(const std::vector<std::string>& args, const fs::path& errFile, bool asNobody = false,
            rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<std::string> argv;
    if (asNobody) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    argv.push_back(PFSCONV_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int out = ::open("/dev/null", O_WRONLY);
        ::dup2(err, 2);
        ::dup2(out, 1);
        ::setpgid(0, 0);
        if (fileSizeLimit != RLIM_INFINITY) {
            // A write past the limit then fails with EFBIG instead of a signal.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    return pid;
}

Outcome Finish(pid_t pid, const fs::path& errFile) {
    Outcome r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = ReadText(errFile);
    return r;
}

Outcome Pfsconv(const std::vector<std::string>& args, bool asNobody = false,
               rlim_t fileSizeLimit = RLIM_INFINITY) {
    const fs::path errFile = fs::temp_directory_path() / ("pfsconv-err-" + std::to_string(::getpid()));
    Outcome r = Finish(Start(args, errFile, asNobody, fileSizeLimit), errFile);
    fs::remove(errFile);
    return r;
}

bool CanDropPrivileges() { return ::geteuid() == 0 && fs::exists("/usr/bin/setpriv"); }

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Files of dir other than those named.
std::vector<std::string> Others(const fs::path& dir, const std::vector<std::string>& known) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string n = fs::relative(e.path(), dir).string();
        if (std::find(known.begin(), known.end(), n) == known.end()) names.push_back(n);
    }
    return names;
}

TEST(Pfsconv, EachBadInputOrOutputGetsOneLineADocumentedStatusAndNoOutput) {
    const pfstest::TempDir dir("pfs-cli");
    const Bytes good = SampleDocument(Variants()[1], 3000);
    WriteFile(dir / "good.pfs", good);
    WriteFile(dir / "empty.pfs", {});
    fs::create_directory(dir / "folder.pfs");
    WriteFile(dir / "random.pfs", Bytes(3000, 0x5A));
    WriteFile(dir / "unreadable.pfs", good);
    fs::permissions(dir / "unreadable.pfs", fs::perms::none);
    // Over 4 GiB, sparse: a real document header, then a hole.
    WriteFile(dir / "huge.pfs", good);
    fs::resize_file(dir / "huge.pfs", (std::uint64_t{1} << 32) + 4096);
    fs::create_directory(dir / "readonly");
    fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    const std::vector<std::string> setUp{"good.pfs",   "empty.pfs",      "folder.pfs", "random.pfs",
                                         "unreadable.pfs", "huge.pfs",   "readonly"};

    struct Case {
        const char* what;
        std::vector<std::string> args;  // file names are relative to dir
        const char* output;             // the output asked for, relative to dir; "" none
        int status;
        std::vector<std::string> mentions;  // in the message: the file, the cause
        bool asNobody = false;
        rlim_t fileSizeLimit = RLIM_INFINITY;  // bytes
    };
    const std::string d = dir.path().string() + "/";
    const Case cases[] = {
        {"empty file", {d + "empty.pfs", "-o", d + "out.txt"}, "out.txt", kNotADocument, {"empty.pfs", "empty"}},
        {"a folder", {d + "folder.pfs", "-o", d + "out.txt"}, "out.txt", kInputOutput, {"folder.pfs", "folder"}},
        {"missing file", {d + "missing.pfs", "-o", d + "out.txt"}, "out.txt", kInputOutput, {"missing.pfs", "no such file"}},
        {"not a document", {d + "random.pfs", "-o", d + "out.txt"}, "out.txt", kNotADocument, {"random.pfs", "not"}},
        {"over 4 GiB", {d + "huge.pfs", "-o", d + "out.txt"}, "out.txt", kInputOutput, {"huge.pfs", "4 GiB"}},
        {"full disk", {d + "good.pfs", "-o", "/dev/full"}, "", kInputOutput, {"good.pfs", "full"}},
        {"full disk, ODT", {d + "good.pfs", "-t", "odt", "-o", "/dev/full"}, "", kInputOutput, {"good.pfs"}},
        {"disk full while the output file is written", {d + "good.pfs", "-t", "json", "-o", d + "out.jsonl"},
         "out.jsonl", kInputOutput, {"out.jsonl", "full"}, false, 512},
        {"disk full while the ODT file is written", {d + "good.pfs", "-t", "odt", "-o", d + "out.odt"},
         "out.odt", kInputOutput, {"good.pfs", "full"}, false, 512},
        {"missing folder", {d + "good.pfs", "-o", d + "nowhere/out.txt"}, "", kInputOutput, {"nowhere/out.txt", "does not exist"}},
        {"folder is a file", {d + "good.pfs", "-o", d + "good.pfs/out.txt"}, "", kInputOutput, {"good.pfs/out.txt"}},
        {"output is a folder", {d + "good.pfs", "-t", "text", "-o", d + "folder.pfs"}, "", kInputOutput, {"folder.pfs", "folder"}},
        {"unreadable file", {d + "unreadable.pfs", "-o", d + "out.txt"}, "out.txt", kInputOutput, {"unreadable.pfs", "ermission"}, true},
        {"unwritable folder", {d + "good.pfs", "-o", d + "readonly/out.txt"}, "readonly/out.txt", kInputOutput, {"readonly/out.txt", "ermission"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && !CanDropPrivileges() && ::geteuid() == 0) {
            // Permissions do not bind root, and there is no way to drop them.
            continue;
        }
        const Outcome r = Pfsconv(c.args, c.asNobody, c.fileSizeLimit);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_EQ(r.err.rfind("pfsconv: ", 0), 0u) << r.err;
        for (const std::string& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
        // No output, and nothing half-written anywhere in the folder.
        EXPECT_EQ(Others(dir.path(), setUp), std::vector<std::string>{});
    }
    // The full disk was written to, not replaced.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/full is no longer a device";
}

// A batch interrupted with SIGINT stops, says so in one line, answers 130,
// and leaves only whole outputs: every output that exists is complete.
TEST(Pfsconv, AnInterruptedBatchLeavesOnlyWholeOutputs) {
    const pfstest::TempDir dir("pfs-cli");
    fs::create_directory(dir / "in");
    const Bytes doc = SampleDocument(Variants()[5], 200000);
    constexpr int kDocs = 300;
    for (int i = 0; i < kDocs; ++i) WriteFile(dir / ("in/doc" + std::to_string(i) + ".pfs"), doc);

    // The output of one document, to compare every batch output with.
    const Outcome one = Pfsconv({(dir / "in/doc0.pfs").string(), "-o", (dir / "one.txt").string()});
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string reference = ReadText(dir / "one.txt");

    const fs::path errFile = dir / "err.txt";
    const pid_t pid = Start({"-r", (dir / "in").string(), "--output-dir", (dir / "out").string(), "-j", "2"},
                            errFile);
    // Interrupt once the batch is under way.
    for (int i = 0; i < 400 && !fs::exists(dir / "out"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ::kill(pid, SIGINT);
    const Outcome r = Finish(pid, errFile);
    EXPECT_EQ(r.status, kInterrupted) << r.err;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;

    int whole = 0;
    if (fs::exists(dir / "out")) {
        for (const auto& e : fs::recursive_directory_iterator(dir / "out")) {
            if (!e.is_regular_file()) continue;
            SCOPED_TRACE(e.path().string());
            EXPECT_EQ(e.path().extension(), ".txt") << "a temporary file was left behind";
            EXPECT_EQ(ReadText(e.path()), reference) << "a partial output";
            ++whole;
        }
    }
    EXPECT_LT(whole, kDocs) << "the batch finished before the interrupt; nothing was tested";
}

}  // namespace
}  // namespace robust
