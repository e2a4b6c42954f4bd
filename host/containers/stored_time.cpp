/*
 * Turns stored times into ISO 8601 text with no zone suffix; the flag returned beside it tells
 * local time from UTC.
 */
#include "host/containers/stored_time.h"

#include <cstdio>

namespace pfshost {
namespace {

std::string Iso(int year, int month, int day, int hour, int minute, int second) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

std::string IsoOf(const std::tm& fields) {
    return Iso(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
}

}  // namespace

StoredTime UtcTime(std::time_t seconds) {
    std::tm fields{};
    if (seconds == 0 || gmtime_r(&seconds, &fields) == nullptr) return {};
    return {IsoOf(fields), false};
}

StoredTime DosTimeFromLocal(std::time_t seconds) {
    std::tm fields{};
    if (seconds == 0 || localtime_r(&seconds, &fields) == nullptr) return {};
    return {IsoOf(fields), true};
}

StoredTime DosTime(std::uint16_t date, std::uint16_t time) {
    // The date packs year, month and day from the top bit down: 0x5A21 gives 45, 1 and 1, that is
    // 2025-01-01.
    const int day = date & 0x1F, month = (date >> 5) & 0x0F, year = 1980 + (date >> 9);
    // Seconds are stored halved, so 29 gives 58, while 30 and 31 give 60 and 62 and are refused
    // below.
    const int second = (time & 0x1F) * 2, minute = (time >> 5) & 0x3F, hour = time >> 11;
    if (date == 0 || day == 0 || month == 0 || month > 12 || second > 59 || minute > 59 || hour > 23) return {};
    return {Iso(year, month, day, hour, minute, second), true};
}

}  // namespace pfshost
