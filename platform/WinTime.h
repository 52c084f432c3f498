#pragma once

#include <cstdint>

// Time structures with the layout of the Windows ones, the conversions between them
// and the local clock. The conversions are pure calendar arithmetic on wall-clock
// time without a zone (as timegm does), so any wall-clock time, also one inside a
// daylight-saving gap or overlap, converts both ways unchanged. Only reading the
// clock uses the machine's zone.

// 100-ns ticks since 1601-01-01 00:00:00, split into two 32-bit halves.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;

    friend bool operator==(const FILETIME&, const FILETIME&) = default;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;     // 1 = January
    uint16_t wDayOfWeek = 0; // 0 = Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;

    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};
static_assert(sizeof(SYSTEMTIME) == 16);

namespace platform {

// The 64-bit tick count of a FILETIME and back.
inline uint64_t FileTimeToTicks(const FILETIME& ft) {
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME TicksToFileTime(uint64_t ticks) {
    return {uint32_t(ticks & 0xFFFFFFFFu), uint32_t(ticks >> 32)};
}

// Calendar arithmetic on the proleptic Gregorian calendar.
bool IsLeapYear(int64_t year);
// 1 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int64_t year, int month);
// Days since 1970-01-01 of a date (month 1 to 12, day 1 to 31, not checked).
int64_t DaysFromCivil(int64_t year, int month, int day);
struct CivilDate {
    int64_t year = 0;
    int month = 0;
    int day = 0;
};
CivilDate CivilFromDays(int64_t days);
// 0 = Sunday.
int DayOfWeekFromDays(int64_t days);

// As the Win32 conversion: false for a field out of range (month 0, day 31 in a
// 30-day month, a year outside 1601 to 30827 ...); the day of week is ignored.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);
// As the Win32 conversion, filling the day of week: false for a tick count with the
// top bit set (the structure is then left unchanged).
bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st);

// The current local wall-clock time (the machine's zone and daylight-saving rules).
void GetLocalTime(SYSTEMTIME& st);
// Pins GetLocalTime to a fixed time (null: the real clock again), for a build tool whose
// output must not depend on when it ran. Not thread-safe: set it before any other thread runs.
void SetFixedLocalTime(const SYSTEMTIME* st);
// The source GetLocalTime (and so GetLocalTimeMs) reads, for tests that fix today's date;
// null restores the machine's clock. A pinned time set above still wins.
using LocalTimeSourceFn = void (*)(SYSTEMTIME& st);
void SetLocalTimeSource(LocalTimeSourceFn source);

// Local wall-clock ticks to UTC ticks with the zone rules in force at that local time
// (not today's offset, as the Win32 conversion applies). A time inside a daylight-saving
// gap takes the offset in force before the gap; a time inside the overlap is taken as
// the later (standard) one. False, with utc unchanged, for a tick count with the top bit
// set or one whose UTC time lies outside the tick range.
bool LocalFileTimeToFileTime(const FILETIME& local, FILETIME& utc);
// UTC ticks to local wall-clock ticks with the zone rules in force at that instant. False,
// with local unchanged, for a tick count with the top bit set or a result outside the range.
bool FileTimeToLocalFileTime(const FILETIME& utc, FILETIME& local);

} // namespace platform
