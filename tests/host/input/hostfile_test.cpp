// The host's file objects answer Read, Seek and Tell as the module relies
// on them, over memory and over a file, and opening refuses what is no
// document file with a message naming it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "host/convert/conversion.h"
#include "pfshost/convert.h"
#include "host/input/hostfile.h"
#include "support/documents.h"
#include "support/sanitizers.h"

namespace {

std::string TempDir() {
    static std::string dir = [] {
        char templ[] = "/tmp/pfshost-test-XXXXXX";
        const char* d = mkdtemp(templ);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = TempDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<std::uint8_t> Bytes(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

// One step the module might take, and what it must see.
struct Step {
    enum Op { Read, Seek, Tell } op;
    std::uint32_t arg;        // Read: count; Seek: offset
    std::int32_t answer;      // Read, Seek: the function's answer
    std::uint32_t value;      // Read: bytes got; Tell: position
};

void RunSteps(pfshost::InputSource& in, const std::vector<std::uint8_t>& bytes, const std::vector<Step>& steps) {
    HostFile* h = in.Host();
    std::uint32_t pos = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& s = steps[i];
        switch (s.op) {
        case Step::Read: {
            std::vector<std::uint8_t> buf(s.arg, 0xEE);
            std::uint32_t got = 12345;
            EXPECT_EQ(h->Read(h, buf.data(), s.arg, &got), s.answer);
            EXPECT_EQ(got, s.value);
            for (std::uint32_t k = 0; k < got && pos + k < bytes.size(); ++k) ASSERT_EQ(buf[k], bytes[pos + k]);
            pos += got;
            break;
        }
        case Step::Seek:
            EXPECT_EQ(h->Seek(h, 0, s.arg), s.answer);
            pos = s.arg;
            break;
        case Step::Tell: {
            std::uint32_t p = 99;
            h->Tell(h, &p);
            EXPECT_EQ(p, s.value);
            break;
        }
        }
    }
}

const std::vector<Step> kSteps = {
    {Step::Tell, 0, 0, 0},
    {Step::Read, 2048, 0, 2048},
    {Step::Tell, 0, 0, 2048},
    {Step::Read, 2048, 0, 952},      // the rest of a 3000-byte file
    {Step::Read, 2048, 0, 0},        // end of file: success with nothing read
    {Step::Tell, 0, 0, 3000},
    {Step::Seek, 1024, 0, 0},
    {Step::Tell, 0, 0, 1024},
    {Step::Read, 2048, 0, 1976},
    {Step::Seek, 5000, 0, 0},        // past the end: reads then get nothing
    {Step::Read, 2048, 0, 0},
    {Step::Seek, 0, 0, 0},
    {Step::Read, 16, 0, 16},
};

TEST(HostFile, MemoryAnswersAsTheModuleExpects) {
    const auto bytes = Bytes(3000);
    pfshost::MemoryInput in(bytes);
    RunSteps(in, bytes, kSteps);
    EXPECT_EQ(in.reads, 6u);
    EXPECT_EQ(in.seeks, 3u);
    EXPECT_FALSE(in.Failed());
}

TEST(HostFile, FileAnswersAsTheModuleExpects) {
    const auto bytes = Bytes(3000);
    const std::string path = WriteFile("steps.bin", bytes);
    pfshost::OpenedInput in = pfshost::OpenInput(path);
    ASSERT_TRUE(in.source) << in.error;
    EXPECT_EQ(in.source->Size(), 3000u);
    RunSteps(*in.source, bytes, kSteps);
}

TEST(HostFile, SeekFromAnotherOriginIsRefused) {
    const auto bytes = Bytes(10);
    pfshost::MemoryInput in(bytes);
    HostFile* h = in.Host();
    EXPECT_NE(h->Seek(h, 7, 0), 0);
}

struct OpenCase {
    const char* what;
    std::string path;
    bool opens;
    bool notADocument;
    const char* inMessage;
};

TEST(HostFile, OpeningNamesTheFileAndTheCause) {
    const std::string dir = TempDir();
    const std::string empty = WriteFile("empty.pfs", {});
    const std::string good = WriteFile("one.pfs", Bytes(1));
    const std::string unreadable = WriteFile("locked.pfs", Bytes(10));
    ::chmod(unreadable.c_str(), 0);
    const bool root = ::geteuid() == 0;
    std::vector<OpenCase> cases = {
        {"missing", dir + "/missing.pfs", false, false, "no such file"},
        {"folder", dir, false, false, "is a folder"},
        {"empty", empty, false, true, "is empty"},
        {"one byte", good, true, false, ""},
    };
    if (!root) cases.push_back({"unreadable", unreadable, false, false, "permission denied"});
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        pfshost::OpenedInput in = pfshost::OpenInput(c.path);
        EXPECT_EQ(static_cast<bool>(in.source), c.opens);
        EXPECT_EQ(in.notADocument, c.notADocument);
        if (!c.opens) {
            EXPECT_NE(in.error.find(c.path), std::string::npos) << in.error;
            EXPECT_NE(in.error.find(c.inMessage), std::string::npos) << in.error;
        }
    }
}

// A file that shrinks or changes while it is read is an input error, not
// a shorter document.
TEST(HostFile, AFileThatChangesWhileReadFails) {
    const std::string path = WriteFile("changing.pfs", Bytes(3000));
    for (const char* change : {"shrinks", "is rewritten"}) {
        SCOPED_TRACE(change);
        pfshost::OpenedInput in = pfshost::OpenInput(path);
        ASSERT_TRUE(in.source) << in.error;
        std::uint8_t b[100];
        ASSERT_EQ(in.source->ReadAt(0, b, sizeof b), 100);
        if (std::string(change) == "shrinks") {
            ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
            EXPECT_EQ(in.source->ReadAt(1500, b, sizeof b), -1);
            EXPECT_NE(in.source->Error().find("shrank while it was read"), std::string::npos) << in.source->Error();
        } else {
            const struct timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
            in.source->CheckUnchanged();
            EXPECT_NE(in.source->Error().find("changed while it was read"), std::string::npos) << in.source->Error();
        }
        EXPECT_TRUE(in.source->Failed());
        WriteFile("changing.pfs", Bytes(3000));
    }
}

// A pipe (or a device) is judged by its first bytes: a document is read on
// only as far as it is asked, anything else is refused once its head is
// read, however much more it would give.
TEST(HostFile, PipeIsJudgedByItsHeadAndReadAsFarAsAsked) {
    pfstest::Bytes doc = pfstest::WriteDocument(1, pfstest::B("\rText\r\x0e"));
    doc.resize(5000, 'x');
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], doc.data(), doc.size()), static_cast<ssize_t>(doc.size()));
    ::close(fds[1]);
    const std::string path = "/dev/fd/" + std::to_string(fds[0]);
    pfshost::OpenedInput in = pfshost::OpenInput(path);
    ::close(fds[0]);
    ASSERT_TRUE(in.source) << in.error;
    EXPECT_TRUE(in.source->Streamed());
    EXPECT_EQ(in.source->Size(), pfshost::kIdentifyBytes);
    std::uint8_t b = 0;
    EXPECT_EQ(in.source->ReadAt(4999, &b, 1), 1);
    EXPECT_EQ(b, 'x');
    EXPECT_EQ(in.source->Size(), 5000u);

    // /dev/zero never ends: refused after its first bytes.
    pfshost::OpenedInput zero = pfshost::OpenInput("/dev/zero");
    EXPECT_FALSE(zero.source);
    EXPECT_TRUE(zero.notADocument);
    EXPECT_NE(zero.error.find("/dev/zero is not a PFS:Write"), std::string::npos) << zero.error;

    // A file whose size the system does not tell is read, not "empty".
    pfshost::OpenedInput proc = pfshost::OpenInput("/proc/self/status");
    EXPECT_TRUE(proc.notADocument);
    EXPECT_EQ(proc.error.find("empty"), std::string::npos) << proc.error;
}

// A pipe whose bytes a thread writes; the reading end is read().
class FedPipe {
public:
    explicit FedPipe(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
        ::signal(SIGPIPE, SIG_IGN);   // the reader may stop first
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0) return;
        read_ = fds[0];
        writer_ = std::thread([this, w = fds[1]] {
            std::size_t done = 0;
            while (done < bytes_.size()) {
                const ssize_t n = ::write(w, bytes_.data() + done, bytes_.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::close(w);
        });
    }
    ~FedPipe() {
        if (read_ >= 0) ::close(read_);
        if (writer_.joinable()) writer_.join();
    }
    int ReadEnd() const { return read_; }
    // Waits until every byte is in the pipe (which must have room).
    void Join() {
        if (writer_.joinable()) writer_.join();
    }

private:
    std::vector<std::uint8_t> bytes_;
    int read_ = -1;
    std::thread writer_;
};

TEST(HostFile, StreamAnswersAsTheModuleExpects) {
    const auto bytes = Bytes(3000);
    FedPipe pipe(bytes);
    pfshost::StreamInput in(pipe.ReadEnd(), false, "the pipe");
    RunSteps(in, bytes, kSteps);
    EXPECT_FALSE(in.Failed());
}

// What came is kept for reads back, past its first megabytes in a
// temporary file; reading stops where it is told, and what came after the
// byte that told whether the input went on is not part of it.
TEST(HostFile, StreamKeepsWhatCameAndStopsWhereTold) {
    const std::size_t size = pfshost::kStreamInMemory + 300000;
    const auto bytes = Bytes(size);
    struct Case {
        const char* what;
        std::uint64_t readTo;   // how far it is read before it is told to stop
        bool wentOn;
    };
    const Case cases[] = {
        {"within the memory", 1000, true},
        {"past the memory", size - 1000, true},
        {"to its end", size, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FedPipe pipe(bytes);
        pfshost::StreamInput in(pipe.ReadEnd(), false, "the pipe");
        std::vector<std::uint8_t> got(70000);
        // Forward to readTo, then back over the edge of the memory and to the start.
        const std::uint64_t offsets[] = {c.readTo - 1, pfshost::kStreamInMemory - 100, 0, 40};
        for (const std::uint64_t at : offsets) {
            if (at >= c.readTo) continue;
            const std::int64_t n = in.ReadAt(at, got.data(), at + got.size() > c.readTo ? c.readTo - at : got.size());
            ASSERT_GT(n, 0) << at << ": " << in.Error();
            for (std::int64_t k = 0; k < n; ++k) ASSERT_EQ(got[static_cast<std::size_t>(k)], bytes[at + static_cast<std::uint64_t>(k)]) << at + k;
        }
        EXPECT_EQ(in.Size(), c.readTo);
        EXPECT_EQ(in.StopReading(), c.wentOn);
        EXPECT_FALSE(in.Failed()) << in.Error();
        EXPECT_EQ(in.Size(), c.readTo);
        EXPECT_EQ(in.ReadAt(c.readTo, got.data(), 10), 0);
    }
}

// When no temporary file can be made for what comes past the memory, the
// message names the input and the folder, and says what to do.
TEST(HostFile, StreamWithoutATemporaryFileSaysWhere) {
    if (pfstest::kUnderAddressSanitizer) {
        GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check the calls";
    }
    FedPipe pipe(Bytes(pfshost::kStreamInMemory + 1000));
    pfshost::StreamInput in(pipe.ReadEnd(), false, "the pipe");
    std::vector<std::uint8_t> first(pfshost::kStreamInMemory - 10);
    ASSERT_EQ(in.ReadAt(0, first.data(), first.size()), static_cast<std::int64_t>(first.size()));
    pipe.Join();
    // Every descriptor taken, no temporary file can be opened.
    std::uint8_t got[100];
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) taken.push_back(fd);
    const std::int64_t n = in.ReadAt(pfshost::kStreamInMemory - 10, got, sizeof got);
    for (const int fd : taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(n, -1);
    const char* tmpdir = ::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    EXPECT_NE(in.Error().find("cannot keep the pipe past its first 8 MiB (a document given as a file needs no "
                              "temporary file): " + std::string(std::strerror(EMFILE)) + " in the temporary folder " +
                              folder),
              std::string::npos) << in.Error();
    EXPECT_NE(in.Error().find("make room there, or set TMPDIR to a folder with room, and try again"),
              std::string::npos) << in.Error();
}

// A connection that breaks after the document's head is an input error
// naming the input, not a shorter document.
TEST(HostFile, StreamThatFailsWhileReadNamesTheInput) {
    pfstest::Bytes doc = pfstest::WriteDocument(1, pfstest::B("\rText that goes on\r\x0e"));
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // Unread bytes at the peer that closes reset the connection.
    ASSERT_EQ(::write(fds[0], "x", 1), 1);
    ASSERT_EQ(::write(fds[1], doc.data(), pfshost::kIdentifyBytes), static_cast<ssize_t>(pfshost::kIdentifyBytes));
    ::close(fds[1]);
    pfshost::StreamInput in(fds[0], true, "the socket");
    std::ostringstream out;
    pfshost::ConvertOptions options;
    const pfshost::ConvertResult r = pfshost::ConvertSource(in, "the socket", out, options, nullptr);
    EXPECT_EQ(r.status, pfshost::Status::InputError);
    EXPECT_NE(r.message.find("reading the socket failed: Connection reset by peer"), std::string::npos) << r.message;
}

}  // namespace
