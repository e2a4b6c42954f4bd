// The host library when reading its input fails: the n-th pread of a
// conversion fails (an I/O error) or hands out fewer bytes than asked.  A
// failure is an input error naming the file and the cause, with no output
// and no temporary file left behind; short reads change nothing.
//
// pread is replaced in this program by one that fails or shortens the
// n-th call while armed and otherwise reads as the system does.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "pfshost/convert.h"
#include "pathological.h"
#include "support/disk/files.h"

namespace {

enum class ReadFault { kNone, kCount, kFail, kShort };
ReadFault fault = ReadFault::kNone;
long faultAt = 0;  // counting from 1
long preads = 0;   // counted while armed

ssize_t FaultyPread(int fd, void* buffer, std::size_t count, off_t offset) {
    if (fault != ReadFault::kNone && ++preads == faultAt && fault != ReadFault::kCount) {
        if (fault == ReadFault::kFail) {
            errno = EIO;
            return -1;
        }
        count = count > 1 ? count / 3 + 1 : count;
    }
    return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buffer, count, offset));
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) {
    return FaultyPread(fd, buffer, count, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, std::size_t count, off64_t offset) {
    return FaultyPread(fd, buffer, count, offset);
}

namespace robust {
namespace {

namespace fs = std::filesystem;
using pfstest::ReadText;

struct Armed {
    Armed(ReadFault f, long n) {
        preads = 0;
        faultAt = n;
        fault = f;
    }
    ~Armed() { fault = ReadFault::kNone; }
};

TEST(HostReadFaults, AFailingReadIsAnInputErrorAndAShortOneChangesNothing) {
    struct Case {
        const char* variant;
        pfshost::Format format;
        const char* extension;
    };
    const Case cases[] = {
        {"write-a", pfshost::Format::Text, ".txt"},
        {"ibm", pfshost::Format::Markdown, ".md"},
        {"prowrite2", pfshost::Format::Html, ".html"},
        {"firstchoice2", pfshost::Format::Json, ".jsonl"},
        {"firstchoice3", pfshost::Format::Odt, ".odt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const Variant* v = FindVariant(c.variant);
        ASSERT_NE(v, nullptr);
        const pfstest::TempDir temp("pfs-readfault");
        const fs::path& dir = temp.path();
        const fs::path input = dir / "doc.pfs";
        // Several windows long, so that the module reads many times.
        pfstest::WriteFile(input, SampleDocument(*v, 20000));
        const fs::path output = dir / (std::string("doc") + c.extension);
        pfshost::ConvertOptions options;
        options.format = c.format;

        // The reference, and the reads it takes (the module is loaded by now).
        ASSERT_TRUE(pfshost::ConvertFile(input, output, options).Ok());
        long total = 0;
        {
            Armed counting(ReadFault::kCount, 0);
            ASSERT_TRUE(pfshost::ConvertFile(input, output, options).Ok());
            total = preads;
        }
        const std::string reference = ReadText(output);
        fs::remove(output);
        ASSERT_GT(total, 3);

        for (long n = 1; n <= total; ++n) {
            SCOPED_TRACE(n);
            pfshost::ConvertResult failed;
            {
                Armed armed(ReadFault::kFail, n);
                failed = pfshost::ConvertFile(input, output, options);
            }
            EXPECT_EQ(failed.status, pfshost::Status::InputError) << failed.message;
            EXPECT_NE(failed.message.find(input.string()), std::string::npos) << failed.message;
            EXPECT_NE(failed.message.find("Input/output error"), std::string::npos) << failed.message;
            EXPECT_EQ(failed.message.find('\n'), std::string::npos) << failed.message;
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
                << "an output or a temporary file was left behind";

            pfshost::ConvertResult shortened;
            {
                Armed armed(ReadFault::kShort, n);
                shortened = pfshost::ConvertFile(input, output, options);
            }
            ASSERT_TRUE(shortened.Ok()) << shortened.message;
            EXPECT_EQ(ReadText(output), reference);
            fs::remove(output);
        }
    }
}

}  // namespace
}  // namespace robust
