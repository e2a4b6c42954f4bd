// Where a document lies when it is not a file of its own: a file of a
// disk image's file system (live or deleted), a member of an archive, or
// bytes carved from an image, possibly nested (a zip on a floppy).  The
// outputs that record their provenance name it, and the batch's report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pfshost {

// One level of the nesting, outermost first: the image or archive file
// named by the user, then each archive found inside it.
struct ContainerLevel {
    std::string name;       // the outermost: the path given; inner: the member's path inside the level above
    std::string type;       // "raw", "split-raw", "ewf", "vmdk", "vhd", "zip", "lha", "7zip", "rar", "cab", "tar", "cpio", "iso9660"
    std::string sha256;     // the outermost level's file, hex; "" when not computed or for inner levels
    // Where an inner level's file lay in the level above: its partition
    // (-1: none) and whether it was a deleted file there, so that the
    // members of a deleted archive never land among a live one's.
    int partition = -1;
    bool deleted = false;
};

// A time as the file system or archive stores it, ISO 8601
// ("1991-03-04T10:15:30"); local is true for times kept without a zone
// (FAT's, the DOS times of zip and LHA), which are then written without
// "Z" and said to be local.  Empty value: the entry has no such time.
struct StoredTime {
    std::string value;
    bool local = false;
};

struct SourceOrigin {
    std::vector<ContainerLevel> levels;
    std::string fileSystem;             // "fat12", "fat16", "fat32", "ntfs", "ext2", "iso9660", "hfs"; "" for archive members
    int partition = -1;                 // slot in the partition table; -1 when the file system fills the image
    std::uint64_t partitionOffset = 0;  // the partition's first byte in the image
    std::vector<std::string> path;      // inside the innermost level: folders, then the file's name
    std::uint64_t address = 0;          // the inode, directory entry or MFT entry; an archive member's index
    std::uint64_t size = 0;             // the size the entry states
    StoredTime modified, accessed, created;
    bool deleted = false;
    // A deleted FAT short name lost its first character and no long name
    // survives: path's last part shows it as '_'.
    bool nameGuessed = false;
    bool carved = false;
    std::uint64_t carvedOffset = 0;     // the candidate's first byte in the image
};

}  // namespace pfshost
