#include "container_records.h"

#include <utility>

#include "names.h"

namespace pfsconv {

std::string EntryPath(const pfshost::SourceOrigin& origin) {
    std::string shown;
    for (const pfshost::ContainerLevel& level : origin.levels) shown = JoinPath(shown, level.name);
    for (const std::string& part : origin.path) shown = JoinPath(shown, part);
    if (origin.carved && origin.path.empty()) shown += "@" + std::to_string(origin.carvedOffset);
    return shown;
}

Outcome ProblemOutcome(pfshost::ContainerProblemKind kind) {
    using K = pfshost::ContainerProblemKind;
    switch (kind) {
        case K::NotAContainer: return Outcome::NotAnImage;
        case K::Truncated: return Outcome::ImageTruncated;
        case K::DamagedFileSystem: return Outcome::ImageDamaged;
        case K::DirectoryLoop: return Outcome::ImageLoop;
        case K::PartitionPastEnd: return Outcome::ImagePartitionPastEnd;
        case K::Empty: return Outcome::ImageEmpty;
        case K::DamagedArchive: return Outcome::ArchiveDamaged;
        case K::ExpansionLimit: return Outcome::ArchiveExpansionLimit;
        case K::DepthLimit: return Outcome::ArchiveDepthLimit;
        case K::ReadError: return Outcome::ImageReadError;
        case K::Unsupported: return Outcome::ImageUnsupported;
        case K::CarvedUnopened: return Outcome::CarvedUnopened;
    }
    return Outcome::ImageDamaged;
}

ReportRecord ProblemRecord(const std::string& imagePath, Outcome outcome, const pfshost::SourceOrigin& where,
                           std::string message) {
    ReportRecord r;
    r.path = where.levels.empty() ? imagePath : EntryPath(where);
    r.outcome = outcome;
    r.message = std::move(message);
    r.origin = where;
    if (r.origin->levels.empty()) r.origin->levels.push_back(pfshost::ContainerLevel{imagePath, "", ""});
    return r;
}

}  // namespace pfsconv
