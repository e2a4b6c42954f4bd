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

// Each carved entry must equal the whole sample, so a carve that starts in the right place but
// ends early, or takes in padding or noise after the document, fails here. Being an EXPECT, the
// check lets the remaining trees still be gathered and returned, in the order the walk gave them.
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
    // 2880 sectors of 512 bytes, the size of a 1.44 MB floppy, with nothing but zeros where a boot
    // sector would be.
    std::string image(1474560, '\0');
    // With npos the replace drops everything after byte 1536 (sector 3), leaving 1536 bytes and
    // the letter; the resize brings the zeros back up to the floppy's size.
    image.replace(1536, std::string::npos, pfstest::FileBytes(pfstest::Sample(kLetter)));
    image.resize(1474560);
    std::ofstream(folder / "raw.img", std::ios::binary) << image;
    // With no file system nothing counts as allocated, so both modes must find the same one
    // document.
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

// Bytes of no image or archive: a dump of a medium's sectors with its
// start lost, noise around a document at an odd sector, of a size no
// floppy has.
std::string NoiseAround(const std::string& document, std::size_t at, std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits and the seed is fixed, so each run gets the same
        // noise. The top byte is taken because the low bits of such a generator repeat after short
        // cycles.
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    bytes.replace(at, document.size(), document);
    return bytes;
}

struct RawCase {
    std::string name;
    std::string bytes;
    WalkOptions::Carve carve;
    std::vector<std::string> carved;  // none: refused as no image or archive
};

TEST(CarveFromTheWalk, AFileOfNoImageOrArchiveCarvedWholeOnlyWhenAllIsAsked) {
    const std::string letter = pfstest::FileBytes(pfstest::Sample(kLetter));
    // 7 * 512 = 3584 is the offset in the expected name; 100001 is 195 sectors and 161 bytes, so
    // no whole number of sectors.
    const std::string noise = NoiseAround(letter, 7 * 512, 100001);
    const std::vector<RawCase> cases{
        {"noise, all", noise, WalkOptions::Carve::All, {"carved/000000003584.pfs"}},
        {"noise, unallocated", noise, WalkOptions::Carve::Unallocated, {}},
        {"noise, none", noise, WalkOptions::Carve::None, {}},
        {"a document itself, all", letter, WalkOptions::Carve::All, {"carved/000000000000.pfs"}},
    };
    pfstest::TempDir folder("pfs-containers");
    for (const RawCase& raw : cases) {
        SCOPED_TRACE(raw.name);
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the walk opens the file.
        std::ofstream(folder / "dump.bin", std::ios::binary | std::ios::trunc) << raw.bytes;
        pfstest::Recorder recorder;
        const pfshost::WalkResult result = pfshost::WalkContainer((folder / "dump.bin").string(), Carving(raw.carve), recorder);
        EXPECT_EQ(result.opened, !raw.carved.empty()) << result.message;
        EXPECT_EQ(CarvedTrees(recorder, kLetter), raw.carved);
        for (const auto& found : recorder.entries) EXPECT_EQ(found.origin.levels.at(0).type, "raw");
        for (const auto& problem : recorder.problems) {
            // Holds both ways: a refused file may report only NotAContainer, a carved one anything
            // but that.
            EXPECT_EQ(problem.kind == pfshost::ContainerProblemKind::NotAContainer, raw.carved.empty()) << problem.message;
        }
    }
}

TEST(CarveFromTheWalk, APartitionWithNoFileSystemIsUnallocatedSpace) {
    pfstest::TempDir folder("pfs-containers");
    std::string image(20 << 20, '\0');
    const std::string letter = pfstest::FileBytes(pfstest::Sample(kLetter));
    // The second partition starts at 18432 * 512 = 9437184; 1024 bytes further is 9438208, the
    // number in the expected name, which so counts from the start of the image and not of the
    // partition.
    image.replace(18432 * 512 + 1024, letter.size(), letter);
    std::ofstream(folder / "hd.img", std::ios::binary) << image;
    std::ofstream(folder / "table") << "label: dos\nstart=2048, size=16384, type=6\nstart=18432, size=18432, type=6\n";
    pfstest::RunTool(folder.path(), {"sfdisk", "-q", "hd.img"}, (folder / "table").string());
    // Formats the first partition only. The offset is in sectors and the size in 1 KB blocks, so
    // 8192 fills its 16384 sectors.
    pfstest::RunTool(folder.path(), {"mkfs.fat", "-F", "16", "-s", "2", "--offset", "2048", "hd.img", "8192"});
    pfstest::Recorder recorder;
    ASSERT_TRUE(pfshost::WalkContainer((folder / "hd.img").string(), Carving(WalkOptions::Carve::Unallocated), recorder)
                    .opened);
    EXPECT_EQ(CarvedTrees(recorder, kLetter), std::vector<std::string>{"partition-1/carved/000009438208.pfs"});
}

TEST(CarveFromTheWalk, ADeletedFilesClustersAreUnallocatedSpace) {
    pfstest::TempDir folder("pfs-containers");
    pfstest::RunTool(folder.path(), {"mformat", "-C", "-f", "1440", "-i", "f.img", "::"});
    pfstest::RunTool(folder.path(), {"mcopy", "-i", "f.img", pfstest::Sample(kLetter), "::LETTER.PFS"});
    pfstest::RunTool(folder.path(), {"mcopy", "-i", "f.img", pfstest::Sample(kLog), "::LOG.PFS"});
    pfstest::RunTool(folder.path(), {"mdel", "-i", "f.img", "::LOG.PFS"});
    pfstest::Recorder recorder;
    WalkOptions options = Carving(WalkOptions::Carve::Unallocated);
    // Otherwise LOG.PFS could also turn up through its deleted directory entry, and the count of
    // two below would not hold.
    options.deleted = false;
    ASSERT_TRUE(pfshost::WalkContainer((folder / "f.img").string(), options, recorder).opened);
    const std::vector<std::string> carved = CarvedTrees(recorder, kLog);
    ASSERT_EQ(carved.size(), 1u);
    // Only the prefix is checked, as the offset depends on where mcopy placed the clusters.
    EXPECT_EQ(carved[0].rfind("carved/", 0), 0u);
    EXPECT_EQ(recorder.entries.size(), 2u);  // LETTER.PFS, live, and the carved one
}

}  // namespace
