// The conversion report of a batch: one record per input, as JSON Lines
// or, when the report's name ends in .csv, as CSV; and the digests of
// inputs and outputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pfshost/convert.h"
#include "pfshost/document.h"
#include "pfshost/origin.h"
#include "outcome.h"

namespace pfsconv {

struct ReportRecord {
    std::string path;               // the input as named (relative to the current directory)
    std::uint64_t size = 0;
    std::string sha256;             // hex; "" when the input could not be read
    std::string kind;               // kind name; "" when not identified
    std::uint16_t typeId = 0;       // 0 when not identified
    Outcome outcome = Outcome::InputError;
    std::string message;            // for every outcome but Converted: the cause
    std::vector<std::string> warnings;
    std::string output;             // the output written; "" when none
    std::string outputSha256;
    std::string format;             // "odt", ...
    std::vector<std::string> lost;  // what the format could not keep of this document
    double seconds = 0;             // wall time of the worker
    // Where the input lies when it is an entry of a disk image or archive,
    // or where a problem of one was found; its fields follow the others.
    std::optional<pfshost::SourceOrigin> origin;
    // Not written: the input is a disk image or archive that --images
    // would have read (the batch's last line says so once).
    bool imageSkipped = false;
};

// The version of pfsconv written into every record.
std::string_view ToolVersion();

// A report whose name ends in ".csv" (any case) is CSV, else JSON Lines.
bool IsCsvReport(const std::string& path);
// The JSON Lines form of one record, without the newline.
std::string RecordJson(const ReportRecord& record);
// The fields of where an entry of a disk image or archive lies, as they
// follow the others in its JSON record (",\"image\":...").
std::string OriginJson(const pfshost::SourceOrigin& origin);
// The CSV header line and the CSV form of one record, without the line end.
std::string CsvHeader();
std::string RecordCsv(const ReportRecord& record);

// SHA-256 of a whole file (read in pieces) or of bytes in memory, as
// lower-case hex. The file form answers nullopt with a message on failure;
// size receives the number of bytes hashed.
std::optional<std::string> Sha256File(int fd, std::uint64_t& size, std::string& error);
// Why a digest failed when its library cannot be loaded.
extern const char* const kNoDigestMessage;
std::string Sha256Bytes(std::string_view bytes);

}  // namespace pfsconv
