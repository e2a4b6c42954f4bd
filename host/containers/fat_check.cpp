// Whether a FAT file system's allocation table still looks like one: its
// first entry repeats the media byte of the boot sector, with the other
// bits of the first two entries set, and its copies agree, as DOS writes
// them.  A table overwritten by noise or a failing medium fails this, and
// its files' chains are not to be trusted: said once, the walk goes on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "host/containers/container_libraries.h"
#include "host/containers/tsk_walk.h"

namespace pfshost {

namespace {

std::uint16_t Little16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t Little32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(Little16(bytes)) | (static_cast<std::uint32_t>(Little16(bytes + 2)) << 16);
}

bool Read(TSK_FS_INFO* fileSystem, TSK_OFF_T offset, std::uint8_t* into, std::size_t size) {
    return Tsk().tsk_fs_read(fileSystem, offset, reinterpret_cast<char*>(into), size) == static_cast<ssize_t>(size);
}

// Whether the table's copies differ (read a piece at a time); false
// when there is one copy or they cannot be read.
bool CopiesDiffer(TSK_FS_INFO* fileSystem, TSK_OFF_T table, std::uint64_t tableBytes, unsigned copies) {
    constexpr std::size_t kPiece = 64 << 10;
    std::vector<std::uint8_t> first(kPiece), other(kPiece);
    for (unsigned copy = 1; copy < copies; ++copy) {
        for (std::uint64_t done = 0; done < tableBytes; done += kPiece) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, tableBytes - done));
            const auto at = table + static_cast<TSK_OFF_T>(done);
            if (!Read(fileSystem, at, first.data(), size) ||
                !Read(fileSystem, at + static_cast<TSK_OFF_T>(copy * tableBytes), other.data(), size)) {
                return false;
            }
            if (!std::equal(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(size), other.begin())) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool FatTableDamaged(TSK_FS_INFO* fileSystem) {
    if (fileSystem->ftype != TSK_FS_TYPE_FAT12 && fileSystem->ftype != TSK_FS_TYPE_FAT16 &&
        fileSystem->ftype != TSK_FS_TYPE_FAT32) {
        return false;
    }
    std::array<std::uint8_t, 512> boot{};
    if (!Read(fileSystem, 0, boot.data(), boot.size())) return false;
    const std::uint16_t sectorSize = Little16(&boot[11]);
    const std::uint16_t reserved = Little16(&boot[14]);
    const unsigned copies = boot[16];
    const std::uint8_t media = boot[21];
    const std::uint32_t tableSectors = Little16(&boot[22]) != 0 ? Little16(&boot[22]) : Little32(&boot[36]);
    std::array<std::uint8_t, 4> first{};
    const TSK_OFF_T table = static_cast<TSK_OFF_T>(sectorSize) * reserved;
    if (sectorSize == 0 || !Read(fileSystem, table, first.data(), first.size())) return false;
    if (copies <= 4 && CopiesDiffer(fileSystem, table, std::uint64_t{tableSectors} * sectorSize, copies)) return true;
    // FAT12: F0 FF FF; FAT16: F0 FF FF FF; FAT32 as FAT16 and more.
    const std::size_t ones = fileSystem->ftype == TSK_FS_TYPE_FAT12 ? 3 : 4;
    if (first[0] != media) return true;
    for (std::size_t i = 1; i < ones; ++i) {
        // FAT16 and FAT32 keep the clean-shutdown and no-error flags in the
        // top bits of the second entry; the rest are set.
        const std::uint8_t mask = (ones == 4 && i == 3) ? 0x3F : 0xFF;
        if ((first[i] & mask) != mask) return true;
    }
    return false;
}

}  // namespace pfshost
