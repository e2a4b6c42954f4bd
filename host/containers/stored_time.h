// Times as a file system or archive stores them, written as ISO 8601.
#pragma once

#include <cstdint>
#include <ctime>

#include "pfshost/origin.h"

namespace pfshost {

// A time kept as seconds since 1970 UTC (ext, NTFS, HFS, ISO 9660, tar,
// 7-Zip): its UTC value, local false.  0: no time.
StoredTime UtcTime(std::time_t seconds);

// A time its library turned from a zoneless DOS time into seconds with
// this process's zone (libarchive's zip, LHA and CAB members): turned back
// with the same zone, local true.  0: no time.
StoredTime DosTimeFromLocal(std::time_t seconds);

// A DOS date and time as stored (a FAT directory entry's): local true; a
// date of 0 is no time, and so is a date or time out of range.
StoredTime DosTime(std::uint16_t date, std::uint16_t time);

}  // namespace pfshost
