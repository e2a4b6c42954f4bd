// The walker over images and archives made by the real tools: every entry
// where the tool put it, live or deleted, with the bytes put in, and the
// image unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "image_tools.h"
#include "pfshost/digest.h"
#include "support/disk/files.h"

namespace {

namespace fs = std::filesystem;
using pfstest::RunTool;

const std::string kLetter = "letter-write-a.pfs", kMemo = "memo-write-b.pfs", kLog = "log-ibm-writing-assistant.pfs",
                  kNotice = "notice-first-choice-2.pfs";

struct Expected {
    std::string tree;
    bool deleted = false;
    bool nameGuessed = false;
    std::string sample;  // whose bytes it holds; "" when they are not known
};

// One image and everything the walk must report of it. The expected list is complete: an entry it
// does not name fails the test just as a missing one does.
struct ImageCase {
    std::string name;
    // Called in the test body with a fresh folder, so listing the cases runs no tool.
    std::function<std::string(const fs::path&)> make;  // the image's name in the folder
    std::vector<Expected> expected;
    std::string fileSystem;  // of every entry's origin
    int segments = 1;        // the image's files: name, or name.001, name.002, ...
    std::string type = "";   // the outermost level's type, when checked
};

// GoogleTest finds this through the argument's namespace and prints the case's name in place of
// the object's raw bytes.
void PrintTo(const ImageCase& image, std::ostream* out) { *out << image.name; }

// The digest of the image's files one after the other.
std::string ImageDigest(const fs::path& path, int segments) {
    if (segments == 1) return pfstest::Sha256File(path);
    pfshost::Sha256 digest;
    for (int i = 1; i <= segments; ++i) {
        // For f.img.001 the stem is f.img, so the loop reads f.img.001 and f.img.002. The fixed
        // ".00" allows for nine segments at most.
        digest.Update(pfstest::FileBytes(path.parent_path() / (path.stem().string() + ".00" + std::to_string(i))));
    }
    return digest.Hex();
}

// The samples as a folder tree (docs/letter..., memo...) in folder/src.
void SourceTree(const fs::path& folder) {
    fs::create_directories(folder / "src" / "docs");
    fs::copy_file(pfstest::Sample(kLetter), folder / "src" / "docs" / kLetter);
    fs::copy_file(pfstest::Sample(kMemo), folder / "src" / kMemo);
}

// Leaves two live files and two deleted ones. The deletions come last, so that no later copy can
// reuse the freed entries or clusters and both deleted files stay whole.
std::string Floppy(const fs::path& folder) {
    RunTool(folder, {"mformat", "-C", "-f", "1440", "-i", "f.img", "::"});
    RunTool(folder, {"mmd", "-i", "f.img", "::DOCS"});
    RunTool(folder, {"mcopy", "-i", "f.img", pfstest::Sample(kLetter), "::DOCS/LETTER.PFS"});
    RunTool(folder, {"mcopy", "-i", "f.img", pfstest::Sample(kMemo), "::Long Name Memo.pfs"});
    RunTool(folder, {"mcopy", "-i", "f.img", pfstest::Sample(kLog), "::LOG.PFS"});
    RunTool(folder, {"mcopy", "-i", "f.img", pfstest::Sample(kNotice), "::Deleted Long.pfs"});
    RunTool(folder, {"mdel", "-i", "f.img", "::LOG.PFS", "::Deleted Long.pfs"});
    return "f.img";
}

const std::vector<Expected> kFloppyEntries{{"DOCS/LETTER.PFS", false, false, kLetter},
                                           {"Long Name Memo.pfs", false, false, kMemo},
                                           {"deleted/_OG.PFS", true, true, kLog},
                                           {"deleted/Deleted Long.pfs", true, false, kNotice}};

// Two FAT16 partitions at 1 MB and 9 MB, in a table of label (dos, gpt).
std::string PartitionedDisk(const fs::path& folder, const std::string& label) {
    std::ofstream(folder / "hd.img").close();
    // Extends the empty file to 20 MB, or 40960 sectors; the second partition ends at 18432 +
    // 18432 = 36864, well inside.
    fs::resize_file(folder / "hd.img", 20 << 20);
    // The two kinds of table write a partition's type differently: a GUID in gpt, a hex number in
    // dos.
    const std::string type = label == "gpt" ? "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7" : "6";
    std::ofstream(folder / "table") << "label: " << label << "\nstart=2048, size=16384, type=" << type
                                    << "\nstart=18432, size=18432, type=" << type << "\n";
    RunTool(folder, {"sfdisk", "-q", "hd.img"}, (folder / "table").string());
    // The offset is in sectors but the size in 1 KB blocks: 8192 blocks are the first partition's
    // 16384 sectors, and 9216 the second's 18432. The partitions must exist in the table at these
    // same places, or the walker would look for the file systems elsewhere.
    RunTool(folder, {"mkfs.fat", "-F", "16", "-s", "2", "--offset", "2048", "hd.img", "8192"});
    RunTool(folder, {"mkfs.fat", "-F", "16", "-s", "2", "--offset", "18432", "hd.img", "9216"});
    // mtools takes the offset in bytes: 2048 * 512 is 1 MB and 18432 * 512 is 9 MB, matching the
    // table's starts.
    RunTool(folder, {"mcopy", "-i", "hd.img@@1M", pfstest::Sample(kLetter), "::A.PFS"});
    RunTool(folder, {"mcopy", "-i", "hd.img@@9M", pfstest::Sample(kMemo), "::B.PFS"});
    return "hd.img";
}

// Appends the members to command, which must therefore end where the tool expects them, and must
// write its output to name. Running inside src makes the stored paths start at docs/ and not at
// src/docs/, as kTreeEntries expects; the returned path has src/ put back for the caller.
std::string Archive(const fs::path& folder, const std::vector<std::string>& command, const std::string& name) {
    SourceTree(folder);
    std::vector<std::string> full = command;
    full.insert(full.end(), {"docs", kMemo});
    RunTool(folder / "src", full);
    return "src/" + name;
}

// Built from kLetter and kMemo when the program starts, so it has to stay below them: objects in
// one source file are initialised in the order they are defined.
const std::vector<Expected> kTreeEntries{{"docs/" + kLetter, false, false, kLetter}, {kMemo, false, false, kMemo}};

std::vector<ImageCase> Cases() {
    return {
        {"fat12_floppy_live_and_deleted", Floppy, kFloppyEntries, "fat12"},
        {"fat12_720k_by_mkfs_fat",
         [](const fs::path& folder) {
             // -C creates the file itself, here of 720 blocks of 1 KB.
             RunTool(folder, {"mkfs.fat", "-C", "g.img", "720"});
             RunTool(folder, {"mcopy", "-i", "g.img", pfstest::Sample(kLetter), "::LETTER.PFS"});
             return std::string("g.img");
         },
         {{"LETTER.PFS", false, false, kLetter}}, "fat12"},
        // A volume label is the disk's name, kept as a root entry: no file.
        {"fat12_volume_label_is_no_file",
         [](const fs::path& folder) {
             RunTool(folder, {"mformat", "-C", "-f", "1440", "-v", "PFSDOCS", "-i", "v.img", "::"});
             RunTool(folder, {"mcopy", "-i", "v.img", pfstest::Sample(kLetter), "::LETTER.PFS"});
             return std::string("v.img");
         },
         {{"LETTER.PFS", false, false, kLetter}}, "fat12"},
        {"fat32_volume_label_is_no_file",
         [](const fs::path& folder) {
             RunTool(folder, {"mkfs.fat", "-F", "32", "-n", "PFSDOCS", "-C", "w.img", "40960"});
             RunTool(folder, {"mcopy", "-i", "w.img", pfstest::Sample(kLetter), "::LETTER.PFS"});
             return std::string("w.img");
         },
         {{"LETTER.PFS", false, false, kLetter}}, "fat32"},
        {"fat16_dos_partition_table", [](const fs::path& folder) { return PartitionedDisk(folder, "dos"); },
         {{"partition-0/A.PFS", false, false, kLetter}, {"partition-1/B.PFS", false, false, kMemo}}, "fat16"},
        {"fat16_gpt_partition_table", [](const fs::path& folder) { return PartitionedDisk(folder, "gpt"); },
         {{"partition-0/A.PFS", false, false, kLetter}, {"partition-1/B.PFS", false, false, kMemo}}, "fat16"},
        {"split_raw_floppy",
         [](const fs::path& folder) {
             Floppy(folder);
             // 737280 is half of 1474560, so there are exactly two pieces, the count this case
             // gives as its segments. The suffix options number them 001 and 002, the names
             // ImageDigest puts together.
             RunTool(folder, {"split", "-b", "737280", "-d", "-a", "3", "--numeric-suffixes=1", "f.img", "f.img."});
             return std::string("f.img.001");
         },
         kFloppyEntries, "fat12", 2, "split-raw"},
        {"e01_of_a_floppy",
         [](const fs::path& folder) {
             Floppy(folder);
             // -u asks no questions, and the target e becomes e.E01. The entries must be those of
             // the raw floppy, while the digest is of the E01 file as it lies on disk.
             RunTool(folder, {"ewfacquire", "-u", "-q", "-c", "none", "-t", "e", "f.img"});
             return std::string("e.E01");
         },
         kFloppyEntries, "fat12", 1, "ewf"},
        {"clusters_reused_after_delete",
         [](const fs::path& folder) {
             // NEW.PFS goes in another folder, so that OLD.PFS's entry stays
             // while NEW.PFS takes its clusters.
             RunTool(folder, {"mformat", "-C", "-f", "1440", "-i", "r.img", "::"});
             RunTool(folder, {"mmd", "-i", "r.img", "::SUB"});
             RunTool(folder, {"mcopy", "-i", "r.img", pfstest::Sample(kLog), "::OLD.PFS"});
             // The deletion must come before the next copy, which otherwise would find these
             // clusters still in use. As they then hold the letter, the expected entry for _LD.PFS
             // names no sample and its bytes are not compared.
             RunTool(folder, {"mdel", "-i", "r.img", "::OLD.PFS"});
             RunTool(folder, {"mcopy", "-i", "r.img", pfstest::Sample(kLetter), "::SUB/NEW.PFS"});
             return std::string("r.img");
         },
         {{"SUB/NEW.PFS", false, false, kLetter}, {"deleted/_LD.PFS", true, true, ""}}, "fat12"},
        {"ext2_by_mke2fs", [](const fs::path& folder) {
             SourceTree(folder);
             // -F is needed because e.img is a plain file and no device. mke2fs also makes a
             // lost+found folder, which must not appear as an entry.
             RunTool(folder, {"mke2fs", "-q", "-t", "ext2", "-d", "src", "-F", "e.img", "1024"});
             return std::string("e.img");
         }, kTreeEntries, "ext2"},
        {"iso9660", [](const fs::path& folder) {
             SourceTree(folder);
             // -J and -r add Joliet and Rock Ridge names, which keep the samples' long lower-case
             // names; the plain ISO 9660 names would be shortened. Each file must still be
             // reported once, not once for each set of names.
             RunTool(folder, {"genisoimage", "-quiet", "-J", "-r", "-o", "a.iso", "src"});
             return std::string("a.iso");
         }, kTreeEntries, "iso9660"},
        {"zip", [](const fs::path& f) { return Archive(f, {"bsdtar", "--format", "zip", "-cf", "a.zip"}, "a.zip"); },
         kTreeEntries, "", 1, "zip"},
        {"lha", [](const fs::path& f) { return Archive(f, {"jlha", "a", "a.lzh"}, "a.lzh"); }, kTreeEntries, ""},
        {"seven_zip", [](const fs::path& f) { return Archive(f, {"7zz", "a", "a.7z"}, "a.7z"); }, kTreeEntries, ""},
        {"tar_gz", [](const fs::path& f) { return Archive(f, {"bsdtar", "-czf", "a.tgz"}, "a.tgz"); }, kTreeEntries, ""},
        {"document_gzipped_alone",
         [](const fs::path& folder) {
             fs::copy_file(pfstest::Sample(kMemo), folder / kMemo);
             // The entry is expected under the document's name without .gz, as the compressed file
             // holds a single document and no folder.
             RunTool(folder, {"gzip", "-k", kMemo});
             return kMemo + ".gz";
         },
         {{kMemo, false, false, kMemo}}, "", 1, "gzip"},
        {"cpio", [](const fs::path& f) { return Archive(f, {"bsdtar", "--format", "cpio", "-cf", "a.cpio"}, "a.cpio"); },
         kTreeEntries, ""},
    };
}

class WalkImages : public testing::TestWithParam<ImageCase> {};

TEST_P(WalkImages, EveryFileWhereTheToolPutItWithItsBytesAndTheImageUnchanged) {
    const ImageCase& image = GetParam();
    pfstest::TempDir folder("pfs-containers");
    // make has to run before the digests are taken, since it creates the file they read.
    const fs::path path = folder / image.make(folder.path());
    const std::string before = pfstest::Sha256File(path);
    const std::string digest = ImageDigest(path, image.segments);
    pfstest::Recorder recorder;
    const pfshost::WalkResult result = pfshost::WalkContainer(path.string(), {}, recorder);
    ASSERT_TRUE(result.opened) << result.message;
    // These images are all sound, so any problem reported is a failure, even when every entry is
    // right.
    for (const auto& problem : recorder.problems) ADD_FAILURE() << problem.message;
    std::vector<std::string> trees;
    for (const auto& found : recorder.entries) trees.push_back(found.tree);
    std::vector<std::string> expectedTrees;
    for (const auto& expected : image.expected) expectedTrees.push_back(expected.tree);
    // Sorted on both sides, because the order of the walk is not what is tested here. Duplicates
    // survive the sort, so a file reported twice still fails.
    std::sort(trees.begin(), trees.end());
    std::sort(expectedTrees.begin(), expectedTrees.end());
    EXPECT_EQ(trees, expectedTrees);
    for (const Expected& expected : image.expected) {
        const auto found = std::find_if(recorder.entries.begin(), recorder.entries.end(),
                                        [&](const pfstest::Found& f) { return f.tree == expected.tree; });
        // The comparison of the trees has already reported a missing entry; skipping it here
        // avoids reading past the end and lets the others be checked.
        if (found == recorder.entries.end()) continue;
        EXPECT_EQ(found->origin.deleted, expected.deleted) << expected.tree;
        EXPECT_EQ(found->origin.nameGuessed, expected.nameGuessed) << expected.tree;
        EXPECT_EQ(found->origin.fileSystem, image.fileSystem) << expected.tree;
        // Level 0 is the outermost container, so its digest covers the image as stored, with all
        // segments of a split one taken in order.
        EXPECT_EQ(found->origin.levels.at(0).sha256, digest) << expected.tree;
        if (!image.type.empty()) {
            EXPECT_EQ(found->origin.levels.at(0).type, image.type) << expected.tree;
        }
        if (!expected.sample.empty()) {
            EXPECT_TRUE(found->bytes == pfstest::FileBytes(pfstest::Sample(expected.sample))) << expected.tree;
            // The size the walker states must match what could in fact be read, which the
            // comparison of bytes alone would not show.
            EXPECT_EQ(found->origin.size, found->bytes.size()) << expected.tree;
        }
    }
    EXPECT_EQ(pfstest::Sha256File(path), before);
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(MadeByTheirTools, WalkImages, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ImageCase>& one) { return one.param.name; });

// A FAT time is the local time the entry stores, whatever this process's
// zone: 02:30 on the day a zone skips that hour (the first Sunday of April
// 1991 in a US zone) is no time there at all, and stays 02:30.
TEST(WalkFatTimes, TheEntrysOwnFieldsWhateverTheZone) {
    pfstest::TempDir folder("pfs-containers");
    RunTool(folder.path(), {"mformat", "-C", "-f", "1440", "-i", "t.img", "::"});
    // Works on a copy, as the next step changes the file's time and the sample must keep its own.
    fs::copy_file(pfstest::Sample(kLetter), folder / "LETTER.PFS");
    RunTool(folder.path(), {"env", "TZ=UTC", "touch", "-d", "1991-04-07 02:30:00", "LETTER.PFS"});
    // -m carries the file's time over, and mcopy stores it as local time. With touch and mcopy
    // both in UTC, 02:30 goes in and 02:30 is stored; a different zone in either would shift it.
    RunTool(folder.path(), {"env", "TZ=UTC", "mcopy", "-m", "-i", "t.img", "LETTER.PFS", "::LETTER.PFS"});
    const char* zone = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text getenv points to. Afterwards zone serves
    // only to tell whether TZ was set at all.
    const std::string saved = zone != nullptr ? zone : "";
    ::setenv("TZ", "EST5EDT,M4.1.0,M10.5.0", 1);
    ::tzset();
    pfstest::Recorder recorder;
    pfshost::WalkContainer((folder / "t.img").string(), {}, recorder);
    // Restored before the assertions, since a failed ASSERT returns at once and would leave later
    // tests in this zone. An unset TZ is unset again, because an empty one means UTC and not the
    // system's zone.
    if (zone != nullptr) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].origin.modified.value, "1991-04-07T02:30:00");
    EXPECT_TRUE(recorder.entries[0].origin.modified.local);
}

// Levels inside levels: a zip and a floppy image in a zip, a zip on a
// floppy; each member under its container's own name, with the levels'
// names and types.
TEST(WalkNested, ArchivesAndImagesInsideEachOther) {
    pfstest::TempDir folder("pfs-containers");
    SourceTree(folder.path());
    // Written outside src and holding only docs, so the letter is the one document in it.
    RunTool(folder / "src", {"bsdtar", "--format", "zip", "-cf", "../inner.zip", "docs"});
    RunTool(folder.path(), {"mformat", "-C", "-f", "720", "-i", "floppy.img", "::"});
    RunTool(folder.path(), {"mcopy", "-i", "floppy.img", "inner.zip", "::INNER.ZIP"});
    // The order of the members matters: the trees below are compared unsorted, with inner.zip's
    // entry before floppy.img's.
    RunTool(folder.path(), {"bsdtar", "--format", "zip", "-cf", "outer.zip", "inner.zip", "floppy.img"});
    pfstest::Recorder recorder;
    ASSERT_TRUE(pfshost::WalkContainer((folder / "outer.zip").string(), {}, recorder).opened);
    EXPECT_TRUE(recorder.problems.empty());
    std::vector<std::string> trees, types;
    for (const auto& found : recorder.entries) {
        trees.push_back(found.tree);
        std::string levelTypes;
        // Outermost first, each type followed by a space: the letter on the floppy gives "zip raw
        // zip ", for outer.zip, floppy.img and INNER.ZIP.
        for (const auto& level : found.origin.levels) levelTypes += level.type + " ";
        types.push_back(levelTypes);
        EXPECT_TRUE(found.bytes == pfstest::FileBytes(pfstest::Sample(kLetter))) << found.tree;
    }
    // The outermost container's own name is no part of the tree, so neither path starts with
    // outer.zip.
    EXPECT_EQ(trees, (std::vector<std::string>{"inner.zip/docs/" + kLetter, "floppy.img/INNER.ZIP/docs/" + kLetter}));
    EXPECT_EQ(types, (std::vector<std::string>{"zip zip ", "zip raw zip "}));
}

}  // namespace
