/*
 * Writes a document's origin as a plain run of strings and numbers and reads it back by position.
 * Nothing in the bytes names a field, so PutOrigin and GetOrigin must handle the same fields in
 * the same order, and a change to one needs the same change in the other. The reading functions
 * share one offset and stop at the first failure, which can leave the target partly filled; use it
 * only after true.
 */
#include "origin_codec.h"

#include <cstdint>

#include "fields.h"

namespace pfsconv {

namespace {

// More levels or path parts than any walk makes is no origin.
constexpr std::uint64_t kMaxParts = 4096;

void PutFlag(std::string& out, bool flag) { PutString(out, flag ? "1" : "0"); }

bool GetFlag(const std::string& in, std::size_t& at, bool& flag) {
    int value = 0;
    // The limit of 1 refuses any number that is not a flag.
    if (!GetNumber(in, at, value, 1)) return false;
    flag = value == 1;
    return true;
}

void PutTime(std::string& out, const pfshost::StoredTime& t) {
    PutString(out, t.value);
    PutFlag(out, t.local);
}

bool GetTime(const std::string& in, std::size_t& at, pfshost::StoredTime& t) {
    return GetString(in, at, t.value) && GetFlag(in, at, t.local);
}

bool GetLevels(const std::string& in, std::size_t& at, std::vector<pfshost::ContainerLevel>& levels) {
    std::uint64_t count = 0;
    // Checked against the limit before the resize, so a damaged count cannot ask for a huge
    // allocation.
    if (!GetNumber(in, at, count, kMaxParts)) return false;
    levels.resize(count);
    for (pfshost::ContainerLevel& level : levels) {
        int partition = 0;
        if (!GetString(in, at, level.name) || !GetString(in, at, level.type) || !GetString(in, at, level.sha256) ||
            !GetNumber(in, at, partition, 1 << 20) || !GetFlag(in, at, level.deleted)) {
            return false;
        }
        // Undoes the shift made in PutOrigin: a stored 0 is -1 again, and a stored 3 is partition
        // 2.
        level.partition = partition - 1;
    }
    return true;
}

bool GetPath(const std::string& in, std::size_t& at, std::vector<std::string>& path) {
    std::uint64_t count = 0;
    if (!GetNumber(in, at, count, kMaxParts)) return false;
    path.resize(count);
    for (std::string& part : path) {
        if (!GetString(in, at, part)) return false;
    }
    return true;
}

}  // namespace

void PutOrigin(std::string& out, const pfshost::SourceOrigin& o) {
    // The count goes first, as GetLevels has no other way to tell where the levels end.
    PutNumber(out, o.levels.size());
    for (const pfshost::ContainerLevel& level : o.levels) {
        PutString(out, level.name);
        PutString(out, level.type);
        PutString(out, level.sha256);
        PutString(out, std::to_string(level.partition + 1));
        PutFlag(out, level.deleted);
    }
    PutString(out, o.fileSystem);
    PutString(out, std::to_string(o.partition + 1));   // -1 as 0: numbers here are never negative
    PutNumber(out, o.partitionOffset);
    PutNumber(out, o.path.size());
    // Sent part by part and not joined, so a name that itself holds a slash stays one part.
    for (const std::string& part : o.path) PutString(out, part);
    PutNumber(out, o.address);
    PutNumber(out, o.size);
    PutTime(out, o.modified);
    PutTime(out, o.accessed);
    PutTime(out, o.created);
    PutFlag(out, o.deleted);
    PutFlag(out, o.nameGuessed);
    PutFlag(out, o.carved);
    PutNumber(out, o.carvedOffset);
}

bool GetOrigin(const std::string& in, std::size_t& at, pfshost::SourceOrigin& o) {
    int partition = 0;
    if (!GetLevels(in, at, o.levels) || !GetString(in, at, o.fileSystem) ||
        !GetNumber(in, at, partition, 1 << 20) || !GetNumber(in, at, o.partitionOffset, UINT64_MAX) ||
        !GetPath(in, at, o.path) || !GetNumber(in, at, o.address, UINT64_MAX) ||
        !GetNumber(in, at, o.size, UINT64_MAX)) {
        return false;
    }
    o.partition = partition - 1;
    // The && chain reads from left to right, which makes the order of these calls part of the
    // format.
    return GetTime(in, at, o.modified) && GetTime(in, at, o.accessed) && GetTime(in, at, o.created) &&
           GetFlag(in, at, o.deleted) && GetFlag(in, at, o.nameGuessed) && GetFlag(in, at, o.carved) &&
           GetNumber(in, at, o.carvedOffset, UINT64_MAX);
}

std::string EncodeOrigin(const pfshost::SourceOrigin& origin) {
    std::string out;
    PutOrigin(out, origin);
    return out;
}

bool DecodeOrigin(const std::string& encoded, pfshost::SourceOrigin& origin) {
    std::size_t at = 0;
    // Bytes left over mean this was not one whole origin. GetOrigin does not check that itself,
    // because inside a longer message other fields may follow.
    return GetOrigin(encoded, at, origin) && at == encoded.size();
}

}  // namespace pfsconv
