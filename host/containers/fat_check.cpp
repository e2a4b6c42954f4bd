// A FAT's tables checked before its tree is walked.  TSK follows whatever
// chains the table holds, so a table overwritten by garbage gives files of
// other files' bytes and says nothing.  What holds on every FAT a DOS or a
// formatting tool wrote: the first entry carries the boot sector's media
// byte, the copies agree, and no chain points past the last cluster.  The
// tables are read through the image, as TSK reads them.
#include <string>
#include <vector>

#include "host/containers/tsk_walk.h"

namespace pfshost {
namespace {

struct FatLayout {
    std::uint64_t fatOffset = 0;  // the first copy's byte inside the file system
    std::uint64_t fatBytes = 0;   // one copy's size
    std::uint32_t copies = 0;
    std::uint32_t media = 0;
    std::uint64_t lastCluster = 0;
    int bits = 0;  // 12, 16 or 32
};

// False when the boot sector makes no sense (TSK would not have opened it).
bool Layout(TSK_FS_INFO* fileSystem, FatLayout& layout) {
    std::array<std::uint8_t, 512> boot{};
    if (Tsk().tsk_fs_read(fileSystem, 0, reinterpret_cast<char*>(boot.data()), boot.size()) != 512) return false;
    const std::uint32_t sectorSize = FatLe(&boot[11], 2), perCluster = boot[13], reserved = FatLe(&boot[14], 2);
    const std::uint32_t rootEntries = FatLe(&boot[17], 2);
    std::uint64_t sectors = FatLe(&boot[19], 2), fatSectors = FatLe(&boot[22], 2);
    if (sectors == 0) sectors = FatLe(&boot[32], 4);
    if (fatSectors == 0) fatSectors = FatLe(&boot[36], 4);
    layout.copies = boot[16];
    layout.media = boot[21];
    if (sectorSize < 512 || perCluster == 0 || layout.copies == 0 || fatSectors == 0) return false;
    const std::uint64_t rootSectors = (std::uint64_t{rootEntries} * kFatEntrySize + sectorSize - 1) / sectorSize;
    const std::uint64_t dataStart = reserved + layout.copies * fatSectors + rootSectors;
    if (sectors <= dataStart) return false;
    layout.lastCluster = (sectors - dataStart) / perCluster + 1;
    layout.fatOffset = std::uint64_t{reserved} * sectorSize;
    layout.fatBytes = fatSectors * sectorSize;
    layout.bits = fileSystem->ftype == TSK_FS_TYPE_FAT12 ? 12 : fileSystem->ftype == TSK_FS_TYPE_FAT16 ? 16 : 32;
    return true;
}

std::uint64_t Entry(const std::vector<std::uint8_t>& fat, int bits, std::uint64_t index) {
    if (bits == 32) return index * 4 + 4 <= fat.size() ? FatLe(&fat[index * 4], 4) & 0x0FFFFFFFu : 0;
    if (bits == 16) return index * 2 + 2 <= fat.size() ? FatLe(&fat[index * 2], 2) : 0;
    const std::uint64_t at = index * 3 / 2;
    if (at + 2 > fat.size()) return 0;
    const std::uint32_t pair = FatLe(&fat[at], 2);
    return (index % 2 == 0) ? (pair & 0xFFF) : (pair >> 4);
}

// What is wrong with one copy, "" when nothing is.
std::string CopyFault(const std::vector<std::uint8_t>& fat, const FatLayout& layout) {
    const std::uint64_t top = layout.bits == 12 ? 0xFFF : layout.bits == 16 ? 0xFFFF : 0x0FFFFFFF;
    std::string fault;
    if (Entry(fat, layout.bits, 0) != ((top & ~std::uint64_t{0xFF}) | layout.media)) {
        fault = "its first entry does not hold the boot sector's media byte";
    }
    std::uint64_t past = 0;
    for (std::uint64_t cluster = 2; cluster <= layout.lastCluster; ++cluster) {
        const std::uint64_t next = Entry(fat, layout.bits, cluster);
        // Free, a bad cluster's mark or a chain's end; else a next cluster.
        if (next == 0 || next >= top - 8) continue;
        if (next < 2 || next > layout.lastCluster) ++past;
    }
    if (past > 0) {
        fault += (fault.empty() ? "" : ", and ") + std::to_string(past) + " of its entries point past the last cluster (" +
                 std::to_string(layout.lastCluster) + ")";
    }
    return fault;
}

std::string VolumeName(const SourceOrigin& base) {
    return (base.partition >= 0 ? "partition " + std::to_string(base.partition) + " of " : std::string()) +
           LevelName(base);
}

}  // namespace

void CheckFatTables(WalkState& state, TSK_FS_INFO* fileSystem, const SourceOrigin& base) {
    FatLayout layout;
    if (!Layout(fileSystem, layout)) return;
    std::vector<std::string> faults;
    std::vector<std::uint8_t> first;
    for (std::uint32_t copy = 0; copy < layout.copies; ++copy) {
        std::vector<std::uint8_t> fat(layout.fatBytes);
        const auto at = static_cast<TSK_OFF_T>(layout.fatOffset + copy * layout.fatBytes);
        if (Tsk().tsk_fs_read(fileSystem, at, reinterpret_cast<char*>(fat.data()), fat.size()) !=
            static_cast<ssize_t>(fat.size())) {
            Tsk().tsk_error_reset();
            return;  // a cut image, said as such by the walk
        }
        const std::string fault = CopyFault(fat, layout);
        if (!fault.empty()) faults.push_back("FAT " + std::to_string(copy + 1) + ": " + fault);
        if (copy == 0) first = std::move(fat);
        else if (fat != first && fault.empty()) faults.push_back("FAT " + std::to_string(copy + 1) + " differs from FAT 1");
    }
    if (faults.empty()) return;
    std::string list;
    for (const std::string& fault : faults) list += (list.empty() ? "" : "; ") + fault;
    Report(state, ContainerProblemKind::DamagedFileSystem, base,
           "the file allocation table of the " + base.fileSystem + " file system of " + VolumeName(base) +
               " is damaged (" + list +
               "): its files are still walked, but may be cut or hold other files' bytes; image the disk again if you"
               " can, or carve its raw sectors (pfsconv --carve=all) to find its documents by their signatures");
}

}  // namespace pfshost
