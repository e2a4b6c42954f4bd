// An opened image's volumes: the one file system at its start, or each
// allocated partition of its partition table (DOS/MBR, GPT, and the other
// tables TSK reads).  A partition that cannot be opened, or
// that its table puts past the image's end, is said and the others are
// still walked.
#include <algorithm>
#include <vector>

#include "host/containers/carving.h"
#include "host/containers/tsk_walk.h"

namespace pfshost {
namespace {

// The name the records give a file system: TSK's ("fat12", "ntfs",
// "ext4", "iso9660", "hfs", ...).
std::string FileSystemName(const TSK_FS_INFO& fileSystem) {
    const char* name = Tsk().tsk_fs_type_toname(fileSystem.ftype);
    return name != nullptr ? name : "unknown";
}

// True when a file system was walked.
bool WalkVolume(WalkState& state, TSK_FS_INFO* fileSystem, SourceOrigin base) {
    if (fileSystem == nullptr) return false;
    base.fileSystem = FileSystemName(*fileSystem);
    base.partitionOffset = static_cast<std::uint64_t>(fileSystem->offset);
    const std::uint64_t end = base.partitionOffset + std::uint64_t{fileSystem->block_count} * fileSystem->block_size;
    const auto imageSize = static_cast<std::uint64_t>(fileSystem->img_info->size);
    if (end > imageSize) {
        Report(state, ContainerProblemKind::Truncated, base,
               "the " + base.fileSystem + " file system of " + LevelName(base) + " ends at byte " + std::to_string(end) +
                   ", past the image's end at byte " + std::to_string(imageSize) +
                   ": the image is cut short, and files past its end are cut or empty; image the whole medium if you"
                   " can");
    }
    if (FatTables(*fileSystem)) CheckFatTables(state, fileSystem, base);
    WalkFileSystem(state, fileSystem, base);
    if (state.options.carve == WalkOptions::Carve::Unallocated) CarveUnallocatedBlocks(state, fileSystem, base);
    Tsk().tsk_fs_close(fileSystem);
    return true;
}

std::string PartitionName(const SourceOrigin& where, int number) {
    return "partition " + std::to_string(number) + " of " + LevelName(where);
}

void WalkPartition(WalkState& state, TSK_IMG_INFO* image, const TSK_VS_PART_INFO& part, int number,
                   const SourceOrigin& where) {
    SourceOrigin base = where;
    base.partition = number;
    const std::uint64_t blockSize = part.vs->block_size;
    base.partitionOffset = part.vs->offset + part.start * blockSize;
    const std::uint64_t end = base.partitionOffset + part.len * blockSize;
    const std::uint64_t imageSize = static_cast<std::uint64_t>(image->size);
    if (end > imageSize) {
        Report(state, ContainerProblemKind::PartitionPastEnd, base,
               PartitionName(where, number) + " ends at byte " + std::to_string(end) + ", past the image's end at byte " +
                   std::to_string(imageSize) +
                   " (a cut image or a damaged partition table); what lies inside the image is still walked: image the"
                   " whole medium if you can");
        if (base.partitionOffset >= imageSize) return;
    }
    if (WalkVolume(state, Tsk().tsk_fs_open_vol(&part, TSK_FS_TYPE_DETECT), base)) return;
    const bool carving = state.options.carve == WalkOptions::Carve::Unallocated;
    Report(state, ContainerProblemKind::DamagedFileSystem, base,
           "no file system could be read in " + PartitionName(where, number) + TskDetail() +
               "; the other partitions are still walked" +
               (state.options.carve == WalkOptions::Carve::None
                    ? ", and carving (pfsconv --carve) finds this one's documents by their signatures"
                    : ""));
    // A partition with no readable file system is all unallocated space.
    if (carving) Carve(state, image, {{base.partitionOffset, end - base.partitionOffset}}, base);
}

// A table whose one partition starts at its own sector is a boot sector's
// partition entry over the whole disk (mformat writes one): there is no
// table, only a file system at the start that did not open.
bool BootSectorEntry(TSK_VS_INFO* volumes) {
    const TSK_VS_PART_INFO* first = nullptr;
    int allocated = 0;
    for (TSK_PNUM_T i = 0; i < volumes->part_count; ++i) {
        const TSK_VS_PART_INFO* part = Tsk().tsk_vs_part_get(volumes, i);
        if (part == nullptr || (part->flags & TSK_VS_PART_FLAG_ALLOC) == 0) continue;
        if (allocated++ == 0) first = part;
    }
    return allocated == 1 && first->start == 0;
}

// Walks the partition table's allocated partitions; false when the image
// has no table.
bool WalkPartitions(WalkState& state, TSK_IMG_INFO* image, const SourceOrigin& where) {
    // GPT first: a GPT disk's protective MBR is a DOS table too, and when
    // both match TSK's detection keeps the GPT and loses the DOS table's
    // partition list.
    TSK_VS_INFO* volumes = Tsk().tsk_vs_open(image, 0, TSK_VS_TYPE_GPT);
    if (volumes == nullptr) {
        Tsk().tsk_error_reset();
        volumes = Tsk().tsk_vs_open(image, 0, TSK_VS_TYPE_DETECT);
    }
    if (volumes == nullptr) {
        Tsk().tsk_error_reset();
        return false;
    }
    if (BootSectorEntry(volumes)) {
        Tsk().tsk_vs_close(volumes);
        return false;
    }
    // Partitions are numbered from 0 among the allocated ones, in the order
    // of their start: the order a user lists them in.
    int number = 0;
    std::vector<ByteRange> unallocated;
    for (TSK_PNUM_T i = 0; i < volumes->part_count && !state.stopped; ++i) {
        const TSK_VS_PART_INFO* part = Tsk().tsk_vs_part_get(volumes, i);
        if (part == nullptr) continue;
        if ((part->flags & TSK_VS_PART_FLAG_UNALLOC) != 0) {
            unallocated.push_back({volumes->offset + part->start * volumes->block_size, part->len * volumes->block_size});
        }
        if ((part->flags & TSK_VS_PART_FLAG_ALLOC) != 0) WalkPartition(state, image, *part, number++, where);
    }
    Tsk().tsk_vs_close(volumes);
    if (state.options.carve == WalkOptions::Carve::Unallocated) Carve(state, image, std::move(unallocated), where);
    return true;
}

bool AllZeros(TSK_IMG_INFO* image) {
    std::vector<char> block(1 << 16);
    for (TSK_OFF_T offset = 0; offset < image->size;) {
        const ssize_t got = Tsk().tsk_img_read(image, offset, block.data(), block.size());
        if (got <= 0) break;
        if (std::any_of(block.begin(), block.begin() + got, [](char c) { return c != 0; })) return false;
        offset += got;
    }
    Tsk().tsk_error_reset();
    return true;
}

// The image's file system or partitions; false when neither could be read
// (said).
bool WalkVolumes(WalkState& state, TSK_IMG_INFO* image, const SourceOrigin& where) {
    // A file system at the very start comes first: a floppy's boot sector
    // often carries a partition entry of its own (mformat writes one over
    // the whole disk), which is no table of partitions.
    if (WalkVolume(state, Tsk().tsk_fs_open_img(image, 0, TSK_FS_TYPE_DETECT), where)) return true;
    const std::string detail = TskDetail();
    if (WalkPartitions(state, image, where)) return true;
    if (AllZeros(image)) {
        Report(state, ContainerProblemKind::Empty, where,
               LevelName(where) + " holds nothing but zeros: no partition table, file system or document; if the medium"
                                  " had data, image it again");
        return true;  // nothing to carve either
    }
    Report(state, ContainerProblemKind::DamagedFileSystem, where,
           "no partition table or file system could be read in " + LevelName(where) + detail +
               "; its boot sector or file system may be damaged" +
               (state.options.carve == WalkOptions::Carve::None
                    ? ": carve the whole image (pfsconv --carve=all) to find its documents by their signatures"
                    : ""));
    return false;
}

}  // namespace

void WalkOpenedImage(WalkState& state, TSK_IMG_INFO* image, const SourceOrigin& where) {
    const bool readable = WalkVolumes(state, image, where);
    const WalkOptions::Carve carve = state.options.carve;
    if (carve == WalkOptions::Carve::All || (carve == WalkOptions::Carve::Unallocated && !readable)) {
        CarveWholeImage(state, image, where);
    }
}

}  // namespace pfshost
