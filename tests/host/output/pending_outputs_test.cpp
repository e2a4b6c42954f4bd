// A finished unnamed output linked under a temporary name of its own
// beside the output: a name of the template's form that no other file
// has, removed by a signal's clean-up until the output is in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/output/output_file.h"
#include "host/output/pending_outputs.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own. The process id in its name keeps test processes
// running at the same time apart.
class LinkedOutput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pfs-pending-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left if it ended before
        // TearDown.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // An unnamed file in the folder holding bytes; -1 where the file
    // system makes none.
    int Unnamed(const std::string& bytes) {
        // O_TMPFILE makes a file with no directory entry; without O_EXCL it can still be given a
        // name later, which Link depends on. The caller closes the descriptor.
        const int fd = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // A short write counts as failure too, so a test never goes on with part of its bytes.
        if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // The buffer is writable and ends in a null because Link puts the chosen name into it, and the
    // tests then read it as a C string.
    std::vector<char> Template(const std::string& pattern) const {
        const std::string path = (dir_ / pattern).string();
        std::vector<char> t(path.begin(), path.end());
        t.push_back('\0');
        return t;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(LinkedOutput, TakesANewNameOfTheTemplatesFormBesideOneTaken) {
    const int first = Unnamed("first"), second = Unnamed("second");
    if (first < 0 || second < 0) GTEST_SKIP() << "no unnamed files in " << dir_;
    const std::string prefix = pfshost::TemporaryPrefix("out.txt");
    // The copy is made before either link, so both calls start from the same template and only the
    // part replacing the X's can tell the names apart.
    std::vector<char> one = Template(prefix + "XXXXXX"), two = one;
    pfshost::PendingOutput a, b;
    ASSERT_EQ(a.Link(first, one), 0) << std::strerror(errno);
    ASSERT_EQ(b.Link(second, two), 0) << std::strerror(errno);
    const std::string nameOne = fs::path(one.data()).filename().string();
    const std::string nameTwo = fs::path(two.data()).filename().string();
    EXPECT_NE(nameOne, nameTwo);
    for (const std::string& name : {nameOne, nameTwo}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pfshost::LeftoverOf(name), std::optional<std::string>("out.txt"));
        // The search starts just after the prefix, so it tests only the filled-in part; npos means
        // that nothing but letters and digits was found there.
        EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", prefix.size()),
                  std::string::npos);
    }
    EXPECT_EQ(Read(one.data()), "first");
    EXPECT_EQ(Read(two.data()), "second");
    ::close(first);
    ::close(second);
}

TEST_F(LinkedOutput, IsRemovedOnASignalUntilItIsInPlace) {
    const int fd = Unnamed("output");
    if (fd < 0) GTEST_SKIP() << "no unnamed files in " << dir_;
    // Both names are linked to the same open file, so what differs between them at clean-up is
    // only whether Release was called.
    std::vector<char> kept = Template(".kept.pfsconv-XXXXXX"), dropped = Template(".dropped.pfsconv-XXXXXX");
    pfshost::PendingOutput inPlace, pending;
    ASSERT_EQ(inPlace.Link(fd, kept), 0) << std::strerror(errno);
    ASSERT_EQ(pending.Link(fd, dropped), 0) << std::strerror(errno);
    inPlace.Release();   // renamed into place: no longer the signal's to remove
    // The clean-up is called directly, without raising a signal, so the test process lives on to
    // look at the folder.
    pfshost::RemovePendingOutputs();
    EXPECT_TRUE(fs::exists(kept.data()));
    EXPECT_FALSE(fs::exists(dropped.data()));
    ::close(fd);
}

TEST_F(LinkedOutput, RefusesATemplateWithoutItsRandomPart) {
    const int fd = Unnamed("output");
    if (fd < 0) GTEST_SKIP() << "no unnamed files in " << dir_;
    std::vector<char> bad = Template("out.txt");
    pfshost::PendingOutput p;
    EXPECT_EQ(p.Link(fd, bad), -1);
    EXPECT_EQ(errno, EINVAL);
    // The unnamed file has no entry in the folder, so a count of zero shows that the refused call
    // left no name behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
    ::close(fd);
}

}  // namespace
