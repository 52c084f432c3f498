#pragma once

#include "platform/WinTime.h"

#include <cstdint>

// The analyser library's time value: a FILETIME, 100-ns ticks since 1601-01-01, holding local
// time where the library creates it.
namespace k220 {

inline constexpr int64_t TicksPerSecond = 10000000;

// Year, month, day, hour, minute, second.
struct DateTimeRecord {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

bool TimeEqual(const FILETIME& a, const FILETIME& b);
bool TimeLess(const FILETIME& a, const FILETIME& b);
bool TimeLessEqual(const FILETIME& a, const FILETIME& b);
bool TimeGreater(const FILETIME& a, const FILETIME& b);
bool TimeGreaterEqual(const FILETIME& a, const FILETIME& b);

// a - b in ticks.
int64_t TimeDiffTicks(const FILETIME& a, const FILETIME& b);
FILETIME TimeAddTicks(const FILETIME& a, int64_t ticks);
// (a - b) / 10^7.
double TimeDiffSeconds(const FILETIME& a, const FILETIME& b);
double TicksToSeconds(int64_t ticks);
// a - (a mod period); a period of 0 leaves a as it is.
FILETIME TimeFloor(const FILETIME& a, uint64_t period);
bool TimeIsZero(const FILETIME& a);

// The current local time.
void GetLocalNow(FILETIME& out);
// The current local time from the UTC clock and the zone, and the zone's bias in minutes
// (UTC = local + bias), daylight saving included.
void GetLocalNowWithBias(FILETIME& out, int32_t& biasMinutes);
// Copies the six fields; day of week and milliseconds stay as they were.
void DateTimeToSystemTime(const DateTimeRecord& dt, SYSTEMTIME& out);

// The library's start time: the local time taken once when the program starts.
FILETIME ProgramStartTime();

// The names other parts of the library use for the same operations.
inline bool FileTimeEqual(const FILETIME& a, const FILETIME& b) {
    return TimeEqual(a, b);
}
inline bool FileTimeLess(const FILETIME& a, const FILETIME& b) {
    return TimeLess(a, b);
}
inline bool FileTimeLessOrEqual(const FILETIME& a, const FILETIME& b) {
    return TimeLessEqual(a, b);
}
inline bool FileTimeGreater(const FILETIME& a, const FILETIME& b) {
    return TimeGreater(a, b);
}
inline bool FileTimeGreaterOrEqual(const FILETIME& a, const FILETIME& b) {
    return TimeGreaterEqual(a, b);
}
inline FILETIME FileTimeAdd(const FILETIME& a, int64_t ticks) {
    return TimeAddTicks(a, ticks);
}
inline int64_t FileTimeDiff(const FILETIME& a, const FILETIME& b) {
    return TimeDiffTicks(a, b);
}
inline FILETIME FileTimeFloor(const FILETIME& t, uint64_t period) {
    return TimeFloor(t, period);
}
inline double SecondsBetween(const FILETIME& t, const FILETIME& start) {
    return TimeDiffSeconds(t, start);
}

} // namespace k220
