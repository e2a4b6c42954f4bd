// An archive's members, in the order libarchive reads them (every format
// and compression filter it has): each regular member is copied into a
// temporary file, counted against the walk's limit on expanded bytes, and
// handed over.  A member that cannot be expanded is said and skipped; an
// archive whose headers break off is said once and ends there.
#include <algorithm>
#include <cerrno>


#include "host/base/byte_sizes.h"
#include "host/containers/archive_source.h"
#include "host/containers/member_file.h"
#include "host/containers/stored_time.h"
#include "host/containers/walk_state.h"

namespace pfshost {
namespace {

struct ArchiveWalk {
    WalkState& state;
    struct archive* archive;
    SourceOrigin where;
    bool damaged = false;  // a member's bytes broke off: said, and the end that follows is not said again
};

std::string FormatType(struct archive* archive) {
    switch (Archive().archive_format(archive) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: return "zip";
    case ARCHIVE_FORMAT_LHA: return "lha";
    case ARCHIVE_FORMAT_CAB: return "cab";
    case ARCHIVE_FORMAT_7ZIP: return "7zip";
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: return "rar";
    case ARCHIVE_FORMAT_TAR: return "tar";
    case ARCHIVE_FORMAT_CPIO: return "cpio";
    case ARCHIVE_FORMAT_ISO9660: return "iso9660";
    case ARCHIVE_FORMAT_RAW: {
        const char* filter = Archive().archive_filter_name(archive, 0);
        return filter != nullptr ? filter : "compressed";  // "gzip", "bzip2", "xz", ...
    }
    default: break;
    }
    const char* name = Archive().archive_format_name(archive);
    return name != nullptr ? name : "archive";
}

std::string Detail(struct archive* archive) {
    const char* text = Archive().archive_error_string(archive);
    return text != nullptr && *text != '\0' ? std::string(": ") + text : std::string();
}

void ReportExpansion(ArchiveWalk& walk, const SourceOrigin& member) {
    walk.state.expansionStopped = true;
    Report(walk.state, ContainerProblemKind::ExpansionLimit, member,
           "the archives of " + walk.where.levels[0].name + " expand past the limit of " +
               ByteSizeText(walk.state.options.maxExpandedBytes) + " at " + LevelName(member) +
               " (an archive bomb, or a very large archive); nothing past the limit was expanded: if you trust it, raise"
               " the limit on expanded bytes and walk it again");
}

// Copies the member's bytes out; false when it was not copied whole (said).
bool Expand(ArchiveWalk& walk, MemberFile& member, const SourceOrigin& origin) {
    std::vector<char> block(1 << 16);
    for (;;) {
        const la_ssize_t got = Archive().archive_read_data(walk.archive, block.data(), block.size());
        if (got == 0) return true;
        if (got < 0) {
            walk.damaged = true;
            Report(walk.state, ContainerProblemKind::DamagedArchive, origin,
                   "cannot expand " + LevelName(origin) + Detail(walk.archive) +
                       "; it is skipped, the archive's other members are still read");
            return false;
        }
        const auto size = static_cast<std::uint64_t>(got);
        if (size > walk.state.options.maxExpandedBytes - walk.state.expanded) {
            ReportExpansion(walk, origin);
            return false;
        }
        walk.state.expanded += size;
        if (!member.Append(block.data(), static_cast<std::size_t>(size))) {
            Report(walk.state, ContainerProblemKind::ReadError, origin,
                   "cannot copy " + LevelName(origin) + " out of its archive: " + member.Why());
            return false;
        }
    }
}

// Bytes that libarchive takes for no format and no compression at all:
// no archive, whatever their first bytes looked like.
bool Uncompressed(struct archive* archive) {
    return (Archive().archive_format(archive) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW &&
           Archive().archive_filter_code(archive, 0) == ARCHIVE_FILTER_NONE;
}

// A compressed file's one member is the file without its compression's
// extension ("memo.pfs.gz": "memo.pfs"); libarchive calls it "data".
std::string RawMemberName(const SourceOrigin& where) {
    std::string name = where.levels.back().name;
    name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    for (const char* extension : {".gz", ".bz2", ".xz", ".zst", ".lz", ".lzma", ".Z", ".GZ", ".BZ2", ".XZ"}) {
        const std::string ext(extension);
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) {
            return name.substr(0, name.size() - ext.size());
        }
    }
    return name + ".data";
}

SourceOrigin MemberOrigin(const ArchiveWalk& walk, struct archive_entry* entry, std::uint64_t index) {
    SourceOrigin origin = walk.where;
    const char* path = Archive().archive_entry_pathname_utf8(entry);
    if (path == nullptr) path = Archive().archive_entry_pathname(entry);
    origin.path.clear();
    const bool raw = (Archive().archive_format(walk.archive) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW;
    const std::string name = raw               ? RawMemberName(walk.where)
                             : path != nullptr ? std::string(path)
                                               : "member-" + std::to_string(index);
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (slash > start) origin.path.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    if (origin.path.empty()) origin.path.push_back("member-" + std::to_string(index));
    origin.address = index;
    origin.size = Archive().archive_entry_size_is_set(entry) && Archive().archive_entry_size(entry) > 0
                      ? static_cast<std::uint64_t>(Archive().archive_entry_size(entry))
                      : 0;
    const std::string& type = walk.where.levels.back().type;
    // zip's, LHA's and CAB's member times are DOS times, kept without a zone.
    const bool dos = type == "zip" || type == "lha" || type == "cab";
    if (Archive().archive_entry_mtime_is_set(entry)) {
        const std::time_t modified = Archive().archive_entry_mtime(entry);
        origin.modified = dos ? DosTimeFromLocal(modified) : UtcTime(modified);
    }
    return origin;
}

// The archive's headers break off before its member index.
void ReportBrokenHeader(ArchiveWalk& walk, std::uint64_t index) {
    if (index == 0) {
        Report(walk.state, ContainerProblemKind::NotAContainer, walk.where,
               "cannot read " + LevelName(walk.where) + " as an archive" + Detail(walk.archive) +
                   "; it is skipped: check that it is a whole archive");
        return;
    }
    Report(walk.state, ContainerProblemKind::DamagedArchive, walk.where,
           "cannot read " + LevelName(walk.where) + " past its member " + std::to_string(index) + Detail(walk.archive) +
               "; the members before it were read: the archive may be cut short or damaged");
}

// One member; false once the walk of this archive is to end.
bool VisitMember(ArchiveWalk& walk, struct archive_entry* entry, std::uint64_t index) {
    if (walk.where.levels.back().type.empty()) walk.where.levels.back().type = FormatType(walk.archive);
    if (Archive().archive_entry_filetype(entry) != AE_IFREG) return true;
    SourceOrigin origin = MemberOrigin(walk, entry, index);
    if (Archive().archive_entry_is_encrypted(entry)) {
        Report(walk.state, ContainerProblemKind::Unsupported, origin,
               LevelName(origin) + ": " + origin.path.back() +
                   " is encrypted and is skipped: decrypt the archive with its own tool first");
        return true;
    }
    SourceOrigin named = origin;
    std::string joined;
    for (const std::string& part : origin.path) joined += joined.empty() ? part : "/" + part;
    named.levels.push_back({joined, "", "", -1, false});
    MemberFile member(LevelName(named));
    if (!Expand(walk, member, named)) return !walk.state.expansionStopped;
    // A member whose header states no size (a compressed file's one
    // member, a streamed zip entry) is as long as it expanded.
    if (!Archive().archive_entry_size_is_set(entry)) origin.size = member.Size();
    return HandOver(walk.state, origin, member);
}

}  // namespace

bool WalkArchiveInput(WalkState& state, Input& source, const SourceOrigin& where) {
    struct archive* archive = Archive().archive_read_new();
    Archive().archive_read_support_filter_all(archive);
    Archive().archive_read_support_format_all(archive);
    // A compressed file that holds no archive (a document gzipped alone)
    // is read as one member.
    Archive().archive_read_support_format_raw(archive);
    ArchiveSource reader(source);
    ArchiveWalk walk{state, archive, where};
    walk.where.levels.back().type.clear();
    if (OpenArchiveSource(archive, reader) != ARCHIVE_OK) {
        Report(state, ContainerProblemKind::NotAContainer, where,
               "cannot read " + LevelName(where) + " as an archive" + Detail(archive) + "; it is skipped");
        Archive().archive_read_free(archive);
        return false;
    }
    struct archive_entry* entry = nullptr;
    bool opened = false;
    for (std::uint64_t index = 0; !state.stopped && !state.expansionStopped; ++index) {
        const int status = Archive().archive_read_next_header(archive, &entry);
        if (status == ARCHIVE_EOF) {
            opened = true;
            break;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            if (!walk.damaged) ReportBrokenHeader(walk, index);
            break;
        }
        if (Uncompressed(archive)) {
            Report(state, ContainerProblemKind::NotAContainer, walk.where,
                   "cannot read " + LevelName(walk.where) + " as an archive: it has no format or compression this build"
                   " reads; it is skipped");
            break;
        }
        opened = true;
        if (!VisitMember(walk, entry, index)) break;
    }
    Archive().archive_read_free(archive);
    return opened;
}

}  // namespace pfshost
