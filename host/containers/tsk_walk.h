// The Sleuth Kit's side of the walk: an opened image's partitions and file
// systems, and a file system's tree.  Only this folder's sources see TSK.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/containers/container_libraries.h"

#include "host/containers/walk_state.h"

namespace pfshost {

// TSK's last error as the end of one of our messages (": ..."), "" when
// it has none; cleared either way.  TSK keeps its errors per thread and
// never prints them itself.
std::string TskDetail();

// Every partition of the image (or its one file system), handing over each
// regular file.  where names the image's level.
void WalkOpenedImage(WalkState& state, TSK_IMG_INFO* image, const SourceOrigin& where);

// One file system's tree, from its root; base carries the levels, the
// file system's name and its partition.
void WalkFileSystem(WalkState& state, TSK_FS_INFO* fileSystem, const SourceOrigin& base);

// The FAT directory entry's own date and time fields for a file TSK found
// (modified, accessed, created), as FAT stores them: local, with no zone.
// False when the entry cannot be found where the file's address says.
bool FatStoredTimes(TSK_FS_INFO* fileSystem, const TSK_FS_FILE& file, SourceOrigin& origin);

// A FAT directory entry as stored, and the little-endian field of count
// bytes at bytes.
constexpr std::size_t kFatEntrySize = 32;
using FatEntry = std::array<std::uint8_t, kFatEntrySize>;
std::uint32_t FatLe(const std::uint8_t* bytes, int count);

// The entry of the file at address; false when it cannot be read where the
// address says.
bool ReadFatEntry(TSK_FS_INFO* fileSystem, TSK_INUM_T address, FatEntry& entry);

// True for FAT12, FAT16 and FAT32 (not exFAT, whose entries differ).
bool FatTables(const TSK_FS_INFO& fileSystem);

// True when the file TSK found is the volume's label (an entry with the
// volume bit of its attribute byte set), which TSK lists as a regular file
// named after the label: no file of the disk.
bool FatVolumeLabel(TSK_FS_INFO* fileSystem, const TSK_FS_FILE& file);

// Checks a FAT12/16/32 file system's tables (the media byte in the first
// entry, the copies alike, no chain past the last cluster); one
// DamagedFileSystem problem of base when they fail.
void CheckFatTables(WalkState& state, TSK_FS_INFO* fileSystem, const SourceOrigin& base);

}  // namespace pfshost
