// What kind of container a file's first bytes show.  Images are known by
// their own signatures (E01, VMDK, VHD, ISO 9660), by a boot sector or a
// partition table in their first sector, or, for the bare images floppy
// controllers write, which may start with anything, by the size of a
// common floppy format; archives by their magic numbers (compressed tar by
// its compressor's).  A document of the seven kinds is never a container,
// whatever its size.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "pfshost/containers.h"
#include "pfshost/kinds.h"

namespace pfshost {
namespace {

bool At(std::span<const std::uint8_t> head, std::size_t offset, std::string_view magic) {
    return head.size() >= offset + magic.size() &&
           std::memcmp(head.data() + offset, magic.data(), magic.size()) == 0;
}

std::uint16_t Le16(std::span<const std::uint8_t> head, std::size_t offset) {
    return static_cast<std::uint16_t>(head[offset] | (head[offset + 1] << 8));
}

bool BootSignature(std::span<const std::uint8_t> head) {
    return head.size() >= 512 && head[510] == 0x55 && head[511] == 0xAA;
}

// A FAT boot sector's BIOS parameter block: a power-of-two sector size of
// 512 to 4096 bytes, a power-of-two cluster, reserved sectors, one or two
// FATs and a media byte of 0xF0 or 0xF8 and above.
bool FatBootSector(std::span<const std::uint8_t> head) {
    if (!BootSignature(head)) return false;
    const std::uint16_t sectorSize = Le16(head, 11);
    const std::uint8_t cluster = head[13];
    const bool powerOfTwoSector = sectorSize >= 512 && sectorSize <= 4096 && (sectorSize & (sectorSize - 1)) == 0;
    const bool powerOfTwoCluster = cluster != 0 && (cluster & (cluster - 1)) == 0;
    return powerOfTwoSector && powerOfTwoCluster && Le16(head, 14) != 0 && (head[16] == 1 || head[16] == 2) &&
           (head[21] == 0xF0 || head[21] >= 0xF8);
}

// A DOS partition table: every entry's status byte 0x00 or 0x80 and at
// least one entry in use.
bool PartitionTable(std::span<const std::uint8_t> head) {
    if (!BootSignature(head)) return false;
    bool used = false;
    for (std::size_t entry = 446; entry < 510; entry += 16) {
        if (head[entry] != 0x00 && head[entry] != 0x80) return false;
        used = used || head[entry + 4] != 0;
    }
    return used;
}

bool FloppySize(std::uint64_t size) {
    constexpr std::array<std::uint64_t, 9> sizes{163840, 184320, 327680, 368640, 737280,
                                                 1228800, 1474560, 1720320, 2949120};
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

bool ImageSignature(std::span<const std::uint8_t> head) {
    // A fixed VHD's "conectix" footer stands in its last 512 bytes, which
    // the head does not hold: such a disk is known by its partition table
    // or boot sector instead, as a raw image (which it is, footer aside).
    return At(head, 0, std::string_view("EVF\x09\x0d\x0a\xff\x00", 8)) || At(head, 0, "KDMV") ||
           At(head, 0, "conectix") || At(head, 0x8001, "CD001") || FatBootSector(head) ||
           PartitionTable(head);
}

bool ArchiveSignature(std::span<const std::uint8_t> head) {
    static constexpr std::array<std::string_view, 15> magics{
        "PK\x03\x04", "PK\x05\x06", "PK\x07\x08", "MSCF", "7z\xBC\xAF\x27\x1C", "Rar!\x1A\x07",
        "070707", "070701", "070702", "\x1F\x8B", "BZh", "\xFD" "7zXZ", "\x28\xB5\x2F\xFD", "\x60\xEA", "\x1F\x9D"};
    for (const std::string_view magic : magics) {
        if (At(head, 0, magic)) return true;
    }
    const bool lha = head.size() >= 7 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') &&
                     head[6] == '-';
    const bool binaryCpio = head.size() >= 2 && ((head[0] == 0xC7 && head[1] == 0x71) || (head[0] == 0x71 && head[1] == 0xC7));
    return lha || binaryCpio || At(head, 257, "ustar");
}

}  // namespace

ContainerKind SniffContainer(std::span<const std::uint8_t> head, std::uint64_t size) {
    if (head.empty() || IdentifyBytes(head.first(std::min(head.size(), kIdentifyBytes)))) return ContainerKind::None;
    if (ArchiveSignature(head)) return ContainerKind::Archive;
    if (ImageSignature(head) || FloppySize(size)) return ContainerKind::DiskImage;
    return ContainerKind::None;
}

}  // namespace pfshost
