#pragma once

#include "platform/WinTime.h"

#include <sqltypes.h>

#include <cstdint>

// Program time: a double holding whole milliseconds since 2000-01-01 00:00:00.000 local
// wall-clock time, with no zone in it. Converting between program time, FILETIME tick
// values (local time as well), SYSTEMTIME and ODBC timestamps is pure calendar
// arithmetic; only the current-time functions read the zone. All functions are pure
// and thread-safe.

// FILETIME ticks of 2000-01-01 00:00:00, and the ticks of one millisecond.
constexpr uint64_t kProgramTimeEpochTicks = 125911584000000000ull;
constexpr uint64_t kFileTimeTicksPerMs = 10000;

// Current local time.
double GetLocalTimeMs();
uint64_t GetLocalFileTime();
SYSTEMTIME& GetLocalSystemTime(SYSTEMTIME& st);
SQL_TIMESTAMP_STRUCT GetLocalSqlTimestamp();

// Program time to ticks, the fraction of a millisecond cut off. A NaN or a time too far
// out for 64-bit ticks gives a tick value that no SYSTEMTIME conversion accepts.
uint64_t MsToFileTime(double ms);
// Whole milliseconds, truncated toward zero.
double FileTimeToMs(uint64_t ticks);
// Keeps the fraction of a millisecond.
double FileTimeToMsExact(uint64_t ticks);
// All zero for a time outside 1601 to 30828 (and for NaN).
SYSTEMTIME MsToSystemTime(double ms);
// 0 for an invalid SYSTEMTIME; the day of week is ignored.
double SystemTimeToMs(const SYSTEMTIME& st);
SQL_TIMESTAMP_STRUCT MsToSqlTimestamp(double ms);
double SqlTimestampToMs(const SQL_TIMESTAMP_STRUCT& ts);
// Fills st (day of week included) and returns it; all zero for an invalid tick value.
SYSTEMTIME& FileTimeToSystemTimeValue(uint64_t ticks, SYSTEMTIME& st);
// 0 for an invalid SYSTEMTIME.
uint64_t SystemTimeToFileTimeValue(const SYSTEMTIME& st);
SQL_TIMESTAMP_STRUCT FileTimeToSqlTimestamp(uint64_t ticks);
uint64_t SqlTimestampToFileTime(const SQL_TIMESTAMP_STRUCT& ts);
// Day of week 0, milliseconds = fraction / 1000000.
SYSTEMTIME SqlTimestampToSystemTime(const SQL_TIMESTAMP_STRUCT& ts);
SQL_TIMESTAMP_STRUCT SystemTimeToSqlTimestamp(const SYSTEMTIME& st);

// FILETIME arithmetic.
void AddMicrosecondsToFileTime(FILETIME& ft, uint64_t microseconds);
// (a - b) in milliseconds truncated toward zero, kept to its low 32 bits.
int32_t FileTimeDiffMs(const FILETIME& a, const FILETIME& b);

// Moving a time within its day; a program time that cannot be converted becomes 0.
void StartOfDayMs(double& ms);
void EndOfDayMs(double& ms); // 23:59:59.999
void TruncateMsToSecond(double& ms);
void SetTimeToDayStart(SYSTEMTIME& st);
void SetTimeToDayEnd(SYSTEMTIME& st);
void ClearSystemTime(SYSTEMTIME& st);
// Date fields (day of week included, not recomputed) of the first, time fields of the second.
SYSTEMTIME CombineDateAndTime(const SYSTEMTIME& date, const SYSTEMTIME& time);

// Three-way comparisons: -1 when the first is earlier, 0 when equal, 1 otherwise.
// NaN on either side gives 1.
int CompareMs(double a, double b);
// Compared as whole milliseconds: two ticks within one millisecond are equal.
int CompareFileTimes(uint64_t a, uint64_t b);
int CompareFileTimeRefs(const FILETIME& a, const FILETIME& b);
// An invalid SYSTEMTIME counts as 2000-01-01 00:00:00.000.
int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b);
int CompareSqlTimestamps(const SQL_TIMESTAMP_STRUCT& a, const SQL_TIMESTAMP_STRUCT& b);

// Units of a count of periods, as the interval and tolerance choices store them.
enum PeriodUnit : int32_t {
    PeriodDay = 1,
    PeriodWeek = 2,
    PeriodMonth = 3,  // 30 days
    PeriodYear = 4,   // 365 days
    PeriodValues = 5, // a count of records, with no length in time
    PeriodHour = 6,
    PeriodMinute = 7,
    PeriodSecond = 8,
};

// The length of count periods in milliseconds; DBL_MAX (no limit) for a count of 0 or less,
// for values and for a code outside the table.
double PeriodToMs(double count, PeriodUnit unit);
