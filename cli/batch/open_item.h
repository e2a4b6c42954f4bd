// An input opened as the batch and its workers open one: never through a
// link, only a regular file the module can hold, its head read, which
// identifies it; and what an input that is no document is told to be.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pfshost/input.h"
#include "report.h"
#include "system.h"

namespace pfsconv {

// An input opened: its descriptor, what fstat says of it, and its head,
// the bytes that identify it.
struct OpenedItem {
    FdGuard fd;
    struct stat st {};
    std::uint8_t head[pfshost::kIdentifyBytes] = {};
    std::size_t headSize = 0;

    std::uint64_t Size() const { return static_cast<std::uint64_t>(st.st_size); }
    std::span<const std::uint8_t> Head() const { return {head, headSize}; }
    // The head, when it holds the whole input.
    std::optional<std::span<const std::uint8_t>> Whole() const {
        if (headSize != Size()) return std::nullopt;
        return Head();
    }
};

// Opens the input at path without following a link and reads its head.
// Refuses what is no regular file and what is too large for the module;
// answers false with r's outcome and message set.
bool OpenItem(const std::string& path, OpenedItem& input, ReportRecord& r);

// The head that shows a disk image or archive, longer than a document's
// (an ISO 9660 volume is named at 32 KiB): read only for an input that
// is no document.  Its own head where the rest cannot be read.
std::vector<std::uint8_t> ContainerHead(const OpenedItem& input);

// r as the record of the input that is no document: why, as single-file
// mode says it.
void NotADocument(const OpenedItem& input, ReportRecord& r);

// Whether the input, no document, is a disk image or archive that only
// --images would read: r then says so.
bool SkippedContainer(std::span<const std::uint8_t> head, std::uint64_t size, ReportRecord& r);

}  // namespace pfsconv
