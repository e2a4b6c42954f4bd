// Carving from the walk: the unallocated space of a file system (a deleted
// file's clusters), and the whole of an image with no file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "image_tools.h"
#include "support/disk/files.h"

namespace {

namespace fs = std::filesystem;
using pfshost::WalkOptions;

const std::string kLetter = "letter-write-a.pfs", kLog = "log-ibm-writing-assistant.pfs";

WalkOptions Carving(WalkOptions::Carve carve) {
    WalkOptions options;
    options.carve = carve;
    return options;
}

std::vector<std::string> CarvedTrees(const pfstest::Recorder& recorder, const std::string& sample) {
    std::vector<std::string> trees;
    for (const auto& found : recorder.entries) {
        if (!found.origin.carved) continue;
        trees.push_back(found.tree);
        EXPECT_TRUE(found.bytes == pfstest::FileBytes(pfstest::Sample(sample))) << found.tree;
    }
    return trees;
}

TEST(CarveFromTheWalk, ANoFileSystemImageCarvedWholeWhenUnallocatedIsAsked) {
    pfstest::TempDir folder("pfs-containers");
    std::string image(1474560, '\0');
    image.replace(1536, std::string::npos, pfstest::FileBytes(pfstest::Sample(kLetter)));
    image.resize(1474560);
    std::ofstream(folder / "raw.img", std::ios::binary) << image;
    for (const auto carve : {WalkOptions::Carve::Unallocated, WalkOptions::Carve::All}) {
        pfstest::Recorder recorder;
        EXPECT_TRUE(pfshost::WalkContainer((folder / "raw.img").string(), Carving(carve), recorder).opened);
        EXPECT_EQ(CarvedTrees(recorder, kLetter), std::vector<std::string>{"carved/000000001536.pfs"});
        ASSERT_EQ(recorder.entries.size(), 1u);
        EXPECT_EQ(recorder.entries[0].origin.carvedOffset, 1536u);
    }
    pfstest::Recorder uncarved;
    pfshost::WalkContainer((folder / "raw.img").string(), {}, uncarved);
    EXPECT_TRUE(uncarved.entries.empty());
}

TEST(CarveFromTheWalk, ADeletedFilesClustersAreUnallocatedSpace) {
    pfstest::TempDir folder("pfs-containers");
    pfstest::RunTool(folder.path(), {"mformat", "-C", "-f", "1440", "-i", "f.img", "::"});
    pfstest::RunTool(folder.path(), {"mcopy", "-i", "f.img", pfstest::Sample(kLetter), "::LETTER.PFS"});
    pfstest::RunTool(folder.path(), {"mcopy", "-i", "f.img", pfstest::Sample(kLog), "::LOG.PFS"});
    pfstest::RunTool(folder.path(), {"mdel", "-i", "f.img", "::LOG.PFS"});
    pfstest::Recorder recorder;
    WalkOptions options = Carving(WalkOptions::Carve::Unallocated);
    options.deleted = false;
    ASSERT_TRUE(pfshost::WalkContainer((folder / "f.img").string(), options, recorder).opened);
    const std::vector<std::string> carved = CarvedTrees(recorder, kLog);
    ASSERT_EQ(carved.size(), 1u);
    EXPECT_EQ(carved[0].rfind("carved/", 0), 0u);
    EXPECT_EQ(recorder.entries.size(), 2u);  // LETTER.PFS, live, and the carved one
}

}  // namespace
