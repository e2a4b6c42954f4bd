// One file system's tree, folder by folder from the root, handing over its
// regular files.  The walk recurses itself rather than through TSK's
// recursive walk, so that it can tell a folder met twice (a loop in a
// damaged directory chain: said once, and the walk goes on elsewhere) and
// a folder it cannot read (said, and its siblings still walked).
//
// Only regular files go out.  TSK adds virtual files of its own to a FAT's
// root ($MBR, $FAT1, $FAT2: the boot sector and the tables, not files of
// the disk) and a virtual folder $OrphanFiles for deleted files whose
// folder is gone: the virtual files are left out (their type is virtual,
// not regular), the orphans' folder is walked when deleted files are asked
// for, since what it holds are the disk's own deleted files.  The file
// systems' own metadata files that are real files (NTFS's $MFT, ...) are
// regular and go out like any file: they are no documents, and the
// identification of their first bytes says so.  A FAT's volume label,
// which TSK lists as a regular file, is left out: it is the disk's name.
#include <set>
#include <utility>

#include "host/containers/fs_file_input.h"
#include "host/containers/stored_time.h"
#include "host/containers/tsk_walk.h"

namespace pfshost {
namespace {

// Deeper than any real tree; a deeper one is a chain of damaged entries.
constexpr std::size_t kMaxFolderDepth = 128;

struct FsWalk {
    WalkState& state;
    TSK_FS_INFO* fileSystem;
    const SourceOrigin& base;
    bool fat;
    std::set<std::pair<bool, std::uint64_t>> visited;  // each folder's first block, else its address
    bool loopReported = false;
};

std::string Joined(const std::vector<std::string>& path) {
    std::string joined;
    for (const std::string& part : path) joined += "/" + part;
    return joined.empty() ? std::string("/") : joined;
}

std::string WhereIn(const FsWalk& walk, const std::vector<std::string>& path) {
    return Joined(path) + " in the " + walk.base.fileSystem + " file system of " + LevelName(walk.base);
}

void ReportLoop(FsWalk& walk, const std::vector<std::string>& path) {
    if (walk.loopReported) return;
    walk.loopReported = true;
    SourceOrigin where = walk.base;
    where.path = path;
    Report(walk.state, ContainerProblemKind::DirectoryLoop, where,
           "the folder " + WhereIn(walk, path) +
               " leads back into a folder above it (a damaged directory chain); its files were walked once, the rest of the"
               " image still is: check the medium's copy with a file system checker on a copy of the image");
}

void WalkFolder(FsWalk& walk, TSK_INUM_T address, std::vector<std::string>& path, bool deletedFolder);

// What makes a folder the same folder: where its entries lie (a damaged
// entry may name another folder's clusters under an address of its own),
// else, for a folder whose entries lie in its metadata, its address.
std::pair<bool, std::uint64_t> FolderKey(TSK_FS_DIR& folder, TSK_INUM_T address) {
    const TSK_FS_ATTR* data = folder.fs_file != nullptr ? Tsk().tsk_fs_file_attr_get(folder.fs_file) : nullptr;
    if (data != nullptr && (data->flags & TSK_FS_ATTR_NONRES) != 0 && data->nrd.run != nullptr) {
        return {true, data->nrd.run->addr};
    }
    Tsk().tsk_error_reset();
    return {false, address};
}

// A deleted FAT short name has lost its first character, which TSK shows
// as '_'; with no long name beside it, that letter is a guess.
bool NameGuessed(const FsWalk& walk, const TSK_FS_NAME& name, bool deleted) {
    if (!walk.fat || !deleted || name.name == nullptr || name.name[0] != '_') return false;
    return name.shrt_name == nullptr || name.shrt_name[0] == '\0' || std::string(name.shrt_name) == name.name;
}

SourceOrigin FileOrigin(const FsWalk& walk, TSK_FS_FILE& file, const std::vector<std::string>& path, bool deleted) {
    SourceOrigin origin = walk.base;
    origin.path = path;
    origin.path.emplace_back(file.name->name);
    origin.address = file.name->meta_addr;
    origin.size = file.meta->size > 0 ? static_cast<std::uint64_t>(file.meta->size) : 0;
    origin.deleted = deleted;
    origin.nameGuessed = NameGuessed(walk, *file.name, deleted);
    if (!walk.fat || !FatStoredTimes(walk.fileSystem, file, origin)) {
        origin.modified = UtcTime(file.meta->mtime);
        origin.accessed = UtcTime(file.meta->atime);
        origin.created = UtcTime(file.meta->crtime);
    }
    return origin;
}

void VisitFile(FsWalk& walk, TSK_FS_FILE& file, std::vector<std::string>& path, bool deletedFolder) {
    const TSK_FS_NAME& name = *file.name;
    const bool deleted = deletedFolder || (name.flags & TSK_FS_NAME_FLAG_UNALLOC) != 0 ||
                         (file.meta != nullptr && (file.meta->flags & TSK_FS_META_FLAG_UNALLOC) != 0);
    if (deleted && !walk.state.options.deleted) return;
    if (TSK_FS_IS_DIR_NAME(name.type)) {
        if (TSK_FS_ISDOT(name.name) || (name.type == TSK_FS_NAME_TYPE_VIRT_DIR && !walk.state.options.deleted)) return;
        path.emplace_back(name.name);
        WalkFolder(walk, name.meta_addr, path, deleted || name.type == TSK_FS_NAME_TYPE_VIRT_DIR);
        path.pop_back();
        return;
    }
    if (name.type != TSK_FS_NAME_TYPE_REG || file.meta == nullptr || file.meta->type != TSK_FS_META_TYPE_REG) return;
    if (walk.fat && FatVolumeLabel(walk.fileSystem, file)) return;
    const SourceOrigin origin = FileOrigin(walk, file, path, deleted);
    FsFileInput content(file, deleted, LevelName(walk.base) + ": " + Joined(origin.path));
    if (!HandOver(walk.state, origin, content)) walk.state.stopped = true;
}

void VisitEntries(FsWalk& walk, TSK_FS_DIR& folder, std::vector<std::string>& path, bool deletedFolder) {
    const std::size_t count = Tsk().tsk_fs_dir_getsize(&folder);
    for (std::size_t i = 0; i < count && !walk.state.stopped; ++i) {
        TSK_FS_FILE* file = Tsk().tsk_fs_dir_get(&folder, i);
        if (file == nullptr) {
            Tsk().tsk_error_reset();
            continue;
        }
        if (file->name != nullptr && file->name->name != nullptr) VisitFile(walk, *file, path, deletedFolder);
        Tsk().tsk_fs_file_close(file);
    }
}

void WalkFolder(FsWalk& walk, TSK_INUM_T address, std::vector<std::string>& path, bool deletedFolder) {
    // A deleted folder's entry may name a folder reused since: no loop.
    if (path.size() > kMaxFolderDepth) {
        if (!deletedFolder) ReportLoop(walk, path);
        return;
    }
    TSK_FS_DIR* folder = Tsk().tsk_fs_dir_open_meta(walk.fileSystem, address);
    if (folder == nullptr) {
        const std::string detail = TskDetail();
        if (deletedFolder) return;  // a deleted folder's clusters are often gone: nothing to say
        SourceOrigin where = walk.base;
        where.path = path;
        Report(walk.state, ContainerProblemKind::DamagedFileSystem, where,
               "cannot read the folder " + WhereIn(walk, path) + detail +
                   "; its files are skipped, the rest of the image is still walked");
        return;
    }
    if (walk.visited.insert(FolderKey(*folder, address)).second) {
        VisitEntries(walk, *folder, path, deletedFolder);
    } else if (!deletedFolder) {
        ReportLoop(walk, path);
    }
    Tsk().tsk_fs_dir_close(folder);
}

}  // namespace

void WalkFileSystem(WalkState& state, TSK_FS_INFO* fileSystem, const SourceOrigin& base) {
    FsWalk walk{state, fileSystem, base, TSK_FS_TYPE_ISFAT(fileSystem->ftype) != 0, {}};
    std::vector<std::string> path;
    WalkFolder(walk, fileSystem->root_inum, path, false);
}

}  // namespace pfshost
