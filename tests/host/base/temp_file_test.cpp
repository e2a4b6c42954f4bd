// The host's temporary files: made in the folder TMPDIR names, and all of a
// process's together held to its temporary limit, with messages that name
// the folder or the limit and say what to do.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/base/temp_file.h"
#include "support/temporary_limit.h"

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for the life of the object, then puts back what was there.
class TmpdirSet {
public:
    explicit TmpdirSet(const std::string& value) {
        if (const char* old = ::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirSet() {
        if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    TmpdirSet(const TmpdirSet&) = delete;
    TmpdirSet& operator=(const TmpdirSet&) = delete;

private:
    std::optional<std::string> old_;
};

fs::path FreshFolder(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(TempFile, IsMadeInTheFolderTmpdirNamesAndLeavesNoNameThere) {
    const fs::path dir = FreshFolder("pfs-tempfile");
    {
        const TmpdirSet there(dir.string());
        pfshost::TempFile file;
        ASSERT_TRUE(file.Open()) << file.Why();
        const std::string bytes(100000, 'x');
        ASSERT_TRUE(file.WriteAt(0, bytes.data(), bytes.size())) << file.Why();
        ASSERT_TRUE(file.Flush());
        std::string back(bytes.size(), '\0');
        ASSERT_TRUE(file.ReadAt(0, back.data(), back.size())) << file.Why();
        EXPECT_EQ(back, bytes);
        EXPECT_TRUE(fs::is_empty(dir)) << "the temporary file has a name in " << dir;
    }
    {
        // Where TMPDIR names a folder that is not there, no file is made
        // elsewhere: the message names the folder.
        const std::string missing = (dir / "missing").string();
        const TmpdirSet nowhere(missing);
        pfshost::TempFile file;
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.Why(), "the temporary folder " + missing +
                                  " does not exist; create it, or set TMPDIR to a folder that does");
    }
    fs::remove_all(dir);
}

TEST(TempFile, AllOfAProcesssFilesTogetherKeepToItsLimit) {
    const pfstest::TemporaryLimitSet limit(1000);
    const std::string bytes(600, 'x');
    auto first = std::make_unique<pfshost::TempFile>();
    pfshost::TempFile second;
    ASSERT_TRUE(first->Open() && second.Open());
    ASSERT_TRUE(first->WriteAt(0, bytes.data(), bytes.size()));
    // Writing again over what a file holds takes no more room.
    ASSERT_TRUE(first->WriteAt(100, bytes.data(), 500));
    EXPECT_FALSE(second.WriteAt(0, bytes.data(), 500)) << "600 and 500 bytes held under a limit of 1000";
    EXPECT_EQ(second.Why(), "the temporary files passed their limit of 1000 bytes; raise it with --temp-limit SIZE, "
                            "or 0 for none");
    EXPECT_TRUE(second.WriteAt(0, bytes.data(), 400)) << second.Why();
    // A file's room is given back when it goes.
    first.reset();
    EXPECT_TRUE(second.WriteAt(400, bytes.data(), 600)) << second.Why();
    EXPECT_FALSE(second.WriteAt(1000, bytes.data(), 1));
}

TEST(TempFile, NoLimitAtZero) {
    const pfstest::TemporaryLimitSet none(0);
    pfshost::TempFile file;
    ASSERT_TRUE(file.Open());
    const std::string bytes(1 << 20, 'x');
    for (std::uint64_t at = 0; at < (std::uint64_t{8} << 20); at += bytes.size()) {
        ASSERT_TRUE(file.WriteAt(at, bytes.data(), bytes.size())) << file.Why();
    }
}

}  // namespace
