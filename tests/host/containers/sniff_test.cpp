// What SniffContainer calls a container, and that no document is one.
#include <gtest/gtest.h>

#include <filesystem>

#include "image_tools.h"
#include "pfshost/containers.h"

namespace {

using pfshost::ContainerKind;

std::vector<std::uint8_t> HeadOf(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Sniff, NoSampleDocumentIsAContainerWhateverItsSize) {
    for (const auto& entry : std::filesystem::directory_iterator(PFS_SAMPLES_DIR)) {
        if (entry.path().extension() != ".pfs") continue;
        const std::vector<std::uint8_t> head = HeadOf(pfstest::FileBytes(entry.path()));
        EXPECT_EQ(pfshost::SniffContainer(head, head.size()), ContainerKind::None) << entry.path();
        // Not even at the size of a floppy.
        EXPECT_EQ(pfshost::SniffContainer(head, 1474560), ContainerKind::None) << entry.path();
    }
}

// The head and the size are given apart, so a case can claim a 10 MB image while holding only its
// first 512 bytes.
struct SniffCase {
    std::string name;
    std::string head;
    std::uint64_t size;
    ContainerKind kind;
};

// A head of total bytes, zero but for bytes at offset; offset + bytes.size() must not pass total,
// or the result grows.
std::string At(std::size_t offset, const std::string& bytes, std::size_t total) {
    std::string head(total, '\0');
    head.replace(offset, bytes.size(), bytes);
    return head;
}

TEST(Sniff, SignaturesAndFloppySizes) {
    const std::string boot = At(510, "\x55\xAA", 512);
    std::string fat = boot;
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    // The fields replace bytes 11 to 21 and leave the signature at 510 in place.
    fat.replace(11, 11, std::string("\x00\x02\x01\x01\x00\x02\xE0\x00\x40\x0B\xF0", 11));
    std::string mbr = boot;
    mbr.replace(446, 5, std::string("\x80\x00\x01\x00\x06", 5));
    // 0x8001 is 16 * 2048 + 1, just after the type byte of the first ISO 9660 volume descriptor.
    // 737280 is 1440 sectors of 512, a 720 KB floppy, recognised by size although its head has no
    // signature. The case with the boot signature alone shows that 0x55 0xAA needs a plausible FAT
    // header or partition entry beside it.
    const std::vector<SniffCase> cases{
        {"zip", "PK\x03\x04rest", 100, ContainerKind::Archive},
        {"seven_zip", "7z\xBC\xAF\x27\x1C..", 100, ContainerKind::Archive},
        {"lha", std::string("\x20\x00-lh5-", 7) + "....", 100, ContainerKind::Archive},
        {"cab", "MSCF....", 100, ContainerKind::Archive},
        {"rar", "Rar!\x1A\x07\x00", 100, ContainerKind::Archive},
        {"gzip", "\x1F\x8B\x08", 100, ContainerKind::Archive},
        {"tar", At(257, "ustar", 512), 1024, ContainerKind::Archive},
        {"iso9660", At(0x8001, "CD001", 0x8010), 1 << 20, ContainerKind::DiskImage},
        {"e01", std::string("EVF\x09\x0d\x0a\xff\x00", 8), 4096, ContainerKind::DiskImage},
        {"vmdk", "KDMV....", 4096, ContainerKind::DiskImage},
        {"fat_boot_sector", fat, 10 << 20, ContainerKind::DiskImage},
        {"partition_table", mbr, 10 << 20, ContainerKind::DiskImage},
        {"floppy_size_alone", std::string(512, '\xF6'), 737280, ContainerKind::DiskImage},
        {"boot_signature_alone", boot, 10 << 20, ContainerKind::None},
        {"text", "Dear reader,\r\n", 14, ContainerKind::None},
        {"nothing", "", 0, ContainerKind::None},
    };
    for (const SniffCase& c : cases) {
        EXPECT_EQ(pfshost::SniffContainer(HeadOf(c.head), c.size), c.kind) << c.name;
    }
}

}  // namespace
