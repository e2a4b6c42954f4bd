// A FAT file's own 32-byte directory entry, found where TSK's address for
// it says: TSK numbers a FAT file's address by its directory entry (from
// 3, entry by entry from the first sector after the FATs).  What TSK's
// records do not keep (the stored date and time fields, the attribute
// byte) is read from there.  exFAT keeps entries of another layout.
#include "host/containers/tsk_walk.h"

namespace pfshost {
namespace {

constexpr TSK_INUM_T kFirstEntryAddress = 3;

// The entry's image offset inside the file system, 0 when the boot sector
// makes no sense.
std::uint64_t EntryOffset(TSK_FS_INFO* fileSystem, TSK_INUM_T address) {
    std::array<std::uint8_t, 512> boot{};
    if (Tsk().tsk_fs_read(fileSystem, 0, reinterpret_cast<char*>(boot.data()), boot.size()) != 512) return 0;
    const std::uint32_t sectorSize = FatLe(&boot[11], 2), reserved = FatLe(&boot[14], 2), fats = boot[16];
    std::uint32_t fatSectors = FatLe(&boot[22], 2);
    if (fatSectors == 0) fatSectors = FatLe(&boot[36], 4);
    if (sectorSize < kFatEntrySize || address < kFirstEntryAddress) return 0;
    const std::uint64_t perSector = sectorSize / kFatEntrySize, index = address - kFirstEntryAddress;
    const std::uint64_t sector = reserved + std::uint64_t{fats} * fatSectors + index / perSector;
    return sector * sectorSize + (index % perSector) * kFatEntrySize;
}

}  // namespace

std::uint32_t FatLe(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

bool ReadFatEntry(TSK_FS_INFO* fileSystem, TSK_INUM_T address, FatEntry& entry) {
    const std::uint64_t offset = EntryOffset(fileSystem, address);
    if (offset == 0 || Tsk().tsk_fs_read(fileSystem, static_cast<TSK_OFF_T>(offset), reinterpret_cast<char*>(entry.data()),
                                   entry.size()) != static_cast<ssize_t>(entry.size())) {
        Tsk().tsk_error_reset();
        return false;
    }
    return true;
}

bool FatTables(const TSK_FS_INFO& fileSystem) {
    return fileSystem.ftype == TSK_FS_TYPE_FAT12 || fileSystem.ftype == TSK_FS_TYPE_FAT16 ||
           fileSystem.ftype == TSK_FS_TYPE_FAT32;
}

// The attribute byte's volume bit alone (a long-name piece sets all four
// low bits, and is no label).
bool FatVolumeLabel(TSK_FS_INFO* fileSystem, const TSK_FS_FILE& file) {
    FatEntry entry{};
    if (!FatTables(*fileSystem) || file.name == nullptr || !ReadFatEntry(fileSystem, file.name->meta_addr, entry)) return false;
    return (entry[11] & 0x0F) != 0x0F && (entry[11] & 0x08) != 0;
}

}  // namespace pfshost
