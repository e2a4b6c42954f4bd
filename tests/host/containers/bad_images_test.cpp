// Bad images and archives: each one problem of its own kind, and what can
// still be walked is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "image_tools.h"
#include "support/disk/files.h"

namespace {

namespace fs = std::filesystem;
using pfshost::ContainerProblemKind;
using pfstest::RunTool;

// The known good document put in most of the images: finding it again shows that the walk got past
// the damage.
const std::string kLetter = "letter-write-a.pfs";

// Makes a 1.44 MB floppy image with one document in its root folder. The cases then damage the
// finished image, since the tools need a sound one to write to.
void Floppy(const fs::path& folder, const std::string& name) {
    RunTool(folder, {"mformat", "-C", "-f", "1440", "-i", name, "::"});
    RunTool(folder, {"mcopy", "-i", name, pfstest::Sample(kLetter), "::LETTER.PFS"});
}

// Opened for both reading and writing, the file keeps its other bytes and its length; opened for
// writing alone it would be emptied first. The file must already be there.
void Overwrite(const fs::path& path, std::size_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The stream creates the file, or empties an old one, because resize_file works only on a file
// that exists. The bytes it adds read as zeros.
void Zeros(const fs::path& path, std::uint64_t size) {
    std::ofstream(path).close();
    fs::resize_file(path, size);
}

// One row of the table: make builds the bad file in the folder it is given and returns the file's
// name there, not its path.
struct BadCase {
    std::string name;
    std::function<std::string(const fs::path&)> make;
    ContainerProblemKind kind;
    bool opened;
    std::vector<std::string> stillFound;  // trees still walked
    pfshost::WalkOptions options{};
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the struct
// as raw bytes.
void PrintTo(const BadCase& bad, std::ostream* out) { *out << bad.name; }

pfshost::WalkOptions Limited(std::uint64_t bytes, int depth) {
    pfshost::WalkOptions options;
    options.maxExpandedBytes = bytes;
    options.maxDepth = depth;
    return options;
}

// The table is built when the tests are registered, but each image only when its own test calls
// make, so no tool runs here.
std::vector<BadCase> Cases() {
    return {
        {"all_zeros", [](const fs::path& f) { Zeros(f / "z.img", 1474560); return std::string("z.img"); },
         ContainerProblemKind::Empty, true, {}},
        {"no_image_at_all", [](const fs::path& f) { std::ofstream(f / "notes.txt") << "just some text\n"; return std::string("notes.txt"); },
         ContainerProblemKind::NotAContainer, false, {}},
        {"boot_sector_damaged", [](const fs::path& f) {
             Floppy(f, "b.img");
             // Bytes 11 to 35 hold the sector size, the FAT count and the rest of the disk's
             // layout. The jump and the maker's name before them stay.
             Overwrite(f / "b.img", 11, std::string(25, '\0'));
             return std::string("b.img");
         }, ContainerProblemKind::DamagedFileSystem, true, {}},
        // A 1.44 MB floppy's two FATs, nine sectors each, from sector 1;
        // each starts with the media byte 0xF0 and the end mark.
        {"fat_tables_overwritten", [](const fs::path& f) {
             Floppy(f, "t.img");
             // Filling starts at cluster 2's entry, byte 3 of the table. Twelve-bit entries of
             // 0xF7 bytes read 0x7F7 and 0xF7F by turns; the second, 3967, is past a floppy's last
             // cluster.
             Overwrite(f / "t.img", 512 + 3, std::string(9 * 512 - 3, '\xF7'));
             std::string noise(9 * 512 - 3, '\0');
             std::uint32_t state = 7;
             // A fixed seed gives the same noise on every run, and unsigned arithmetic wraps as
             // defined. The top byte of each state is taken, so the first is 0xCC.
             for (char& byte : noise) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
             Overwrite(f / "t.img", 10 * 512 + 3, noise);
             return std::string("t.img");
         }, ContainerProblemKind::DamagedFileSystem, true, {"LETTER.PFS"}},
        {"fat_media_byte_not_the_boot_sectors", [](const fs::path& f) {
             Floppy(f, "m.img");
             // Both copies get the same byte, so they still agree with each other and differ only
             // from the boot sector's 0xF0.
             Overwrite(f / "m.img", 512, "\xF8");
             Overwrite(f / "m.img", 10 * 512, "\xF8");
             return std::string("m.img");
         }, ContainerProblemKind::DamagedFileSystem, true, {"LETTER.PFS"}},
        {"fat_copies_differ", [](const fs::path& f) {
             Floppy(f, "d.img");
             // A FAT12 entry takes a byte and a half, so cluster 200's starts at byte 300. FF 0F
             // sets it to 0xFFF and leaves zero in the half byte that belongs to cluster 201.
             Overwrite(f / "d.img", 10 * 512 + 300, "\xFF\x0F");  // cluster 200 a chain's end in the second copy alone
             return std::string("d.img");
         }, ContainerProblemKind::DamagedFileSystem, true, {"LETTER.PFS"}},
        {"image_cut_short", [](const fs::path& f) {
             Floppy(f, "c.img");
             // The FATs, the root folder and the first clusters lie at the front, so the letter is
             // within the 500000 bytes kept of 1474560.
             fs::resize_file(f / "c.img", 500000);
             return std::string("c.img");
         }, ContainerProblemKind::Truncated, true, {"LETTER.PFS"}},
        {"partition_past_the_end", [](const fs::path& f) {
             Zeros(f / "hd.img", 20 << 20);
             // The second partition has no size and so takes the rest of the disk. The first
             // covers 16384 sectors, 8 MiB from 1 MiB on, which is where the next two tools write.
             std::ofstream(f / "table") << "label: dos\nstart=2048, size=16384, type=6\nstart=18432, type=6\n";
             RunTool(f, {"sfdisk", "-q", "hd.img"}, (f / "table").string());
             RunTool(f, {"mkfs.fat", "-F", "16", "-s", "2", "--offset", "2048", "hd.img", "8192"});
             RunTool(f, {"mcopy", "-i", "hd.img@@1M", pfstest::Sample(kLetter), "::A.PFS"});
             // Cut only after partitioning, as the table must be written for 20 MiB. At 12 MiB the
             // first partition, ending at 9 MiB, is whole, and the second starts inside the file
             // but ends outside it.
             fs::resize_file(f / "hd.img", 12 << 20);
             return std::string("hd.img");
         }, ContainerProblemKind::PartitionPastEnd, true, {"partition-0/A.PFS"}},
        {"folder_chain_loops", [](const fs::path& f) {
             Floppy(f, "l.img");
             RunTool(f, {"mmd", "-i", "l.img", "::D1"});
             RunTool(f, {"mmd", "-i", "l.img", "::D1/D2"});
             // The document goes in D1, not D2: once D2 points back to D1, a walk that followed it
             // would meet the document again and again, as D1/D2/IN.PFS and deeper.
             RunTool(f, {"mcopy", "-i", "l.img", pfstest::Sample(kLetter), "::D1/IN.PFS"});
             // D2 lists D1's entries, under an entry of its own: D1/IN.PFS
             // is still one file.
             pfstest::SetStartCluster(f / "l.img", "D2         ", pfstest::StartCluster(f / "l.img", "D1         "));
             return std::string("l.img");
         }, ContainerProblemKind::DirectoryLoop, true, {"LETTER.PFS", "D1/IN.PFS"}},
        {"zip_cut_short", [](const fs::path& f) {
             fs::copy_file(pfstest::Sample(kLetter), f / "a.pfs");
             RunTool(f, {"bsdtar", "--format", "zip", "-cf", "a.zip", "a.pfs"});
             // A zip's directory is at its end, so the cut takes it away, while the member's
             // header at the front still shows what the file is.
             fs::resize_file(f / "a.zip", 300);
             return std::string("a.zip");
         }, ContainerProblemKind::DamagedArchive, true, {}},
        {"encrypted_member", [](const fs::path& f) {
             fs::copy_file(pfstest::Sample(kLetter), f / "a.pfs");
             // Zip encryption covers a member's content but not its name, so the archive opens and
             // lists, and only the reading of the member fails.
             RunTool(f, {"7zz", "a", "-tzip", "-pSECRET", "locked.zip", "a.pfs"});
             return std::string("locked.zip");
         }, ContainerProblemKind::Unsupported, true, {}},
        {"expands_past_the_limit", [](const fs::path& f) {
             // Zeros pack to a small fraction of their 4 MiB, so the 1 MiB limit is passed by what
             // comes out, not by the archive's own size.
             Zeros(f / "big.bin", 4 << 20);
             RunTool(f, {"bsdtar", "--format", "zip", "-cf", "bomb.zip", "big.bin"});
             return std::string("bomb.zip");
         }, ContainerProblemKind::ExpansionLimit, true, {}, Limited(1 << 20, 4)},
        {"nested_past_the_depth", [](const fs::path& f) {
             fs::copy_file(pfstest::Sample(kLetter), f / "a.pfs");
             RunTool(f, {"bsdtar", "--format", "zip", "-cf", "1.zip", "a.pfs"});
             // With a depth of 1, 2.zip inside 3.zip is opened and 1.zip inside that is not. The
             // document comes after 1.zip, so finding it shows that the walk goes on past a
             // refused member.
             RunTool(f, {"bsdtar", "--format", "zip", "-cf", "2.zip", "1.zip", "a.pfs"});
             RunTool(f, {"bsdtar", "--format", "zip", "-cf", "3.zip", "2.zip"});
             return std::string("3.zip");
         }, ContainerProblemKind::DepthLimit, true, {"2.zip/a.pfs"}, Limited(1 << 30, 1)},
    };
}

class BadImages : public testing::TestWithParam<BadCase> {};

TEST_P(BadImages, OneProblemOfItsKindAndTheRestStillWalked) {
    const BadCase& bad = GetParam();
    pfstest::TempDir folder("pfs-containers");
    const fs::path path = folder / bad.make(folder.path());
    pfstest::Recorder recorder;
    const pfshost::WalkResult result = pfshost::WalkContainer(path.string(), bad.options, recorder);
    EXPECT_EQ(result.opened, bad.opened) << result.message;
    // Only problems of the expected kind are counted: one damaged image may also give problems of
    // other kinds, but the expected one must not be repeated.
    const auto ofKind = std::count_if(recorder.problems.begin(), recorder.problems.end(),
                                      [&](const pfshost::ContainerProblem& p) { return p.kind == bad.kind; });
    EXPECT_EQ(ofKind, 1);
    for (const auto& problem : recorder.problems) {
        // Holds for problems of other kinds too: whatever is told must name the file the user
        // gave.
        EXPECT_NE(problem.message.find(path.filename().string()), std::string::npos) << problem.message;
    }
    std::vector<std::string> trees;
    for (const auto& found : recorder.entries) trees.push_back(found.tree);
    // Compares order as well as content, so a tree missing, found twice or found out of turn fails
    // the case.
    EXPECT_EQ(trees, bad.stillFound);
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachItsOwnProblem, BadImages, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadCase>& one) { return one.param.name; });

}  // namespace
