// What the batch and --identify make of what the walk of a disk image or
// archive finds: the name an entry is shown by, and the records of the
// parts that could not be walked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pfshost/containers.h"
#include "pfshost/kinds.h"
#include "pfshost/origin.h"
#include "outcome.h"
#include "report.h"

namespace pfsconv {

// The entry as messages and the report's path show it: the image's path,
// the archives inside it, then the path inside ("disks/floppy.img/DOCS/
// LETTER.DOC"); a carved candidate as the image's path and its offset
// ("raw.img@12800").
std::string EntryPath(const pfshost::SourceOrigin& origin);

// The first bytes of an entry's copy, as identification looks at them.
struct EntryHead {
    std::uint8_t bytes[pfshost::kIdentifyBytes] = {};
    std::size_t size = 0;
    std::span<const std::uint8_t> Bytes() const { return {bytes, size}; }
};

// Reads the head of the copy of the entry shown as path (fd, -1 when the
// walk made none, then walkMessage says why); false with message set to
// what went wrong and what to do when it cannot be read.
bool ReadEntryHead(int fd, const std::string& path, const std::string& walkMessage, EntryHead& head,
                   std::string& message);

// The record of a problem found in the container at imagePath: where, what
// and what to do, in the walk's own words (which name the image).
ReportRecord ProblemRecord(const std::string& imagePath, Outcome outcome, const pfshost::SourceOrigin& where,
                           std::string message);

// What the record of a container whose walk found nothing says.
std::string EmptyContainerMessage(const std::string& imagePath);

// What the record of a walk that ended before its End says (status from
// waitpid; late: stopped after seconds without progress), with the entries
// it had sent.
std::string WalkFailedMessage(const std::string& imagePath, int status, bool late, double seconds,
                              std::size_t entries);

}  // namespace pfsconv
