// Documents inside disk images (raw and split raw, E01, VMDK, VHD, with
// their partition tables and file systems) and archives (zip, LHA, CAB,
// 7-Zip, RAR, tar, cpio, ISO 9660), walked as trees without mounting or
// unpacking anything: each file found is handed over with where it lies
// and a reader of its bytes.  Images are opened read-only and never
// changed.  Builds without the image and archive libraries answer
// ContainersSupported() false and every walk with a message saying so.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pfshost/export.h"
#include "pfshost/input.h"
#include "pfshost/origin.h"

namespace pfshost {

enum class ContainerKind { None, DiskImage, Archive };

// What kind of container the first bytes (and, for the bare raw images of
// floppies, the size) show; None for anything else, documents included.
PFSHOST_API ContainerKind SniffContainer(std::span<const std::uint8_t> head, std::uint64_t size);

PFSHOST_API bool ContainersSupported();

// Why part of a container could not be walked.  The rest of it is still
// walked wherever it can be.
enum class ContainerProblemKind {
    NotAContainer,      // no image type, file system or archive format recognised
    Truncated,          // the image or archive ends before its own structures say
    DamagedFileSystem,  // a file system's structures cannot be read (a damaged FAT, boot sector)
    DirectoryLoop,      // a directory chain leads back into itself
    PartitionPastEnd,   // a partition table entry points past the image's end
    Empty,              // all zeros, or no file system and nothing carved
    DamagedArchive,     // an archive member or header cannot be read
    ExpansionLimit,     // the archives expanded past WalkOptions::maxExpandedBytes
    DepthLimit,         // archives nested deeper than WalkOptions::maxDepth
    ReadError,          // the image file itself could not be read
    Unsupported,        // a type this build's libraries do not read (an encrypted archive, ...)
    CarvedUnopened,     // carving found candidates that did not open as documents (one problem per walk)
};

// The kind's name in pfsconv's report and the C interface ("image-truncated",
// "not-an-image", ...); "" for a value that is none of the kinds.
PFSHOST_API const char* ContainerProblemName(ContainerProblemKind kind);

struct ContainerProblem {
    ContainerProblemKind kind = ContainerProblemKind::NotAContainer;
    SourceOrigin where;     // levels (and partition, path) as far as known
    std::string message;    // what went wrong, with which image, and what to do
};

struct WalkOptions {
    bool deleted = true;                // also files whose entries are marked deleted
    enum class Carve { None, Unallocated, All } carve = Carve::None;
    int maxDepth = 4;                   // archives inside archives or images, levels below the outermost
    std::uint64_t maxExpandedBytes = 4ull << 30;  // total bytes expanded from archives in one walk
    bool digest = true;                 // the outermost file's SHA-256 in levels[0].sha256
};

class PFSHOST_API ContainerVisitor {
public:
    virtual ~ContainerVisitor();
    // One regular file (or carved candidate), in tree order.  content is
    // valid only during the call; its Size() is the bytes recoverable (for
    // a deleted file possibly other files' bytes, for a cut file fewer than
    // origin.size).  Answer false to stop the walk.
    virtual bool Entry(const SourceOrigin& origin, Input& content) = 0;
    virtual void Problem(const ContainerProblem& problem) = 0;
};

struct WalkResult {
    bool opened = false;        // the file was an image or archive and was walked (problems may remain)
    std::string message;        // when not opened: why, naming the file, and what to do
    std::uint64_t entries = 0;
    std::uint64_t problems = 0;
};

// Walks the image or archive at path, nested archives included.
PFSHOST_API WalkResult WalkContainer(const std::string& path, const WalkOptions& options,
                                     ContainerVisitor& visitor);

// Where an entry's output goes under its container's folder: the
// partition's folder ("partition-N") when the image has a partition table,
// "deleted/" for deleted files and "carved/OFFSET.EXT" for carved ones,
// then the path, an archive inside it as a folder of its own name.
PFSHOST_API std::vector<std::string> TreeOf(const SourceOrigin& origin);

}  // namespace pfshost
