/*
 * Converts between program time, ticks, SYSTEMTIME and ODBC timestamps in a chain: an ODBC time
 * becomes a SYSTEMTIME, then ticks, then milliseconds, and the way back runs in the opposite
 * order. The day adjustments and the comparisons of calendar times rest on the same chain, so they
 * share its range and its rounding to whole milliseconds.
 */
#include "core/ProgramTime.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kEpochMs = int64_t(kProgramTimeEpochTicks / kFileTimeTicksPerMs);
// Signed, because dividing a negative tick difference by the unsigned constant would give a huge
// positive number.
constexpr int64_t kTicksPerMs = int64_t(kFileTimeTicksPerMs);
// The program times whose tick count fits a signed 64-bit number; both are exact doubles.
constexpr double kMaxMs = double(std::numeric_limits<int64_t>::max() / kTicksPerMs - kEpochMs);
// With kEpochMs taken off here, MsToFileTime can add it back and multiply without signed overflow.
constexpr double kMinMs = double(std::numeric_limits<int64_t>::min() / kTicksPerMs - kEpochMs);
// Top bit set: refused by the FILETIME to SYSTEMTIME conversion.
constexpr uint64_t kInvalidTicks = std::numeric_limits<uint64_t>::max();

// SYSTEMTIME to program time by the calendar; false when the SYSTEMTIME is invalid.
bool SystemTimeToMsChecked(const SYSTEMTIME& st, double& ms) {
    FILETIME ft;
    if (!platform::SystemTimeToFileTime(st, ft))
        return false;
    ms = FileTimeToMs(platform::FileTimeToTicks(ft));
    return true;
}

SYSTEMTIME SystemTimeFromSql(const SQL_TIMESTAMP_STRUCT& ts) {
    SYSTEMTIME st;
    st.wYear = uint16_t(ts.year);
    st.wMonth = ts.month;
    st.wDayOfWeek = 0;
    st.wDay = ts.day;
    st.wHour = ts.hour;
    st.wMinute = ts.minute;
    st.wSecond = ts.second;
    // The ODBC fraction counts nanoseconds: 123456789 gives 123.
    st.wMilliseconds = uint16_t(ts.fraction / 1000000);
    return st;
}

// The trip through calendar fields drops a fraction of a millisecond. An ms out of range gives an
// all-zero SYSTEMTIME, whose month 0 the way back refuses, so ms ends as 0.
template <typename Adjust> void AdjustWithinDay(double& ms, Adjust adjust) {
    SYSTEMTIME st = MsToSystemTime(ms);
    adjust(st);
    if (!SystemTimeToMsChecked(st, ms))
        ms = 0;
}

// With NaN both tests fail whichever side it is on, so swapping the arguments does not flip the
// sign and NaN must not reach a sort.
template <typename T> int Compare3(T a, T b) {
    if (a < b)
        return -1;
    return a == b ? 0 : 1;
}

} // namespace

double GetLocalTimeMs() {
    SYSTEMTIME st;
    platform::GetLocalTime(st);
    return SystemTimeToMs(st);
}

uint64_t GetLocalFileTime() {
    SYSTEMTIME st;
    platform::GetLocalTime(st);
    return SystemTimeToFileTimeValue(st);
}

SYSTEMTIME& GetLocalSystemTime(SYSTEMTIME& st) {
    platform::GetLocalTime(st);
    return st;
}

SQL_TIMESTAMP_STRUCT GetLocalSqlTimestamp() {
    SYSTEMTIME st;
    platform::GetLocalTime(st);
    return SystemTimeToSqlTimestamp(st);
}

uint64_t MsToFileTime(double ms) {
    const double whole = std::trunc(ms);
    // Also catches NaN: converting it or a too large value to an integer is undefined.
    if (!(whole >= kMinMs && whole <= kMaxMs))
        return kInvalidTicks;
    // An ms of 1 gives (1 + 12591158400000) * 10000 = 125911584000010000. A time before 1601 comes
    // out negative, so its top bit is set and it is refused like kInvalidTicks.
    return uint64_t((int64_t(whole) + kEpochMs) * kTicksPerMs);
}

// The unsigned difference wraps for times before 2000 and the cast makes it negative: 15000 ticks
// before the epoch give -1 here and -1.5 in FileTimeToMsExact.
double FileTimeToMs(uint64_t ticks) {
    return double(int64_t(ticks - kProgramTimeEpochTicks) / kTicksPerMs);
}

double FileTimeToMsExact(uint64_t ticks) {
    return double(int64_t(ticks - kProgramTimeEpochTicks)) / 10000.0;
}

SYSTEMTIME MsToSystemTime(double ms) {
    SYSTEMTIME st;
    if (!platform::FileTimeToSystemTime(platform::TicksToFileTime(MsToFileTime(ms)), st))
        st = SYSTEMTIME();
    return st;
}

// An invalid time and the epoch itself both give 0; only SystemTimeToMsChecked tells them apart.
double SystemTimeToMs(const SYSTEMTIME& st) {
    double ms = 0;
    return SystemTimeToMsChecked(st, ms) ? ms : 0;
}

SQL_TIMESTAMP_STRUCT MsToSqlTimestamp(double ms) {
    return SystemTimeToSqlTimestamp(MsToSystemTime(ms));
}

double SqlTimestampToMs(const SQL_TIMESTAMP_STRUCT& ts) {
    return SystemTimeToMs(SystemTimeFromSql(ts));
}

SYSTEMTIME& FileTimeToSystemTimeValue(uint64_t ticks, SYSTEMTIME& st) {
    if (!platform::FileTimeToSystemTime(platform::TicksToFileTime(ticks), st))
        st = SYSTEMTIME();
    return st;
}

uint64_t SystemTimeToFileTimeValue(const SYSTEMTIME& st) {
    FILETIME ft;
    return platform::SystemTimeToFileTime(st, ft) ? platform::FileTimeToTicks(ft) : 0;
}

SQL_TIMESTAMP_STRUCT FileTimeToSqlTimestamp(uint64_t ticks) {
    SYSTEMTIME st;
    return SystemTimeToSqlTimestamp(FileTimeToSystemTimeValue(ticks, st));
}

uint64_t SqlTimestampToFileTime(const SQL_TIMESTAMP_STRUCT& ts) {
    return SystemTimeToFileTimeValue(SystemTimeFromSql(ts));
}

SYSTEMTIME SqlTimestampToSystemTime(const SQL_TIMESTAMP_STRUCT& ts) {
    return SystemTimeFromSql(ts);
}

SQL_TIMESTAMP_STRUCT SystemTimeToSqlTimestamp(const SYSTEMTIME& st) {
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = SQLSMALLINT(st.wYear);
    ts.month = st.wMonth;
    ts.day = st.wDay;
    ts.hour = st.wHour;
    ts.minute = st.wMinute;
    ts.second = st.wSecond;
    ts.fraction = SQLUINTEGER(st.wMilliseconds) * 1000000u;
    return ts;
}

void AddMicrosecondsToFileTime(FILETIME& ft, uint64_t microseconds) {
    // Ten ticks make a microsecond, so 1500 microseconds add 15000 ticks.
    ft = platform::TicksToFileTime(platform::FileTimeToTicks(ft) + microseconds * 10);
}

int32_t FileTimeDiffMs(const FILETIME& a, const FILETIME& b) {
    const int64_t ticks = int64_t(platform::FileTimeToTicks(a) - platform::FileTimeToTicks(b));
    // Holds differences up to about 24.8 days; 30 days, 2592000000 ms, come out as -1702967296.
    return int32_t(ticks / kTicksPerMs);
}

void StartOfDayMs(double& ms) {
    AdjustWithinDay(ms, SetTimeToDayStart);
}

void EndOfDayMs(double& ms) {
    AdjustWithinDay(ms, SetTimeToDayEnd);
}

void TruncateMsToSecond(double& ms) {
    AdjustWithinDay(ms, [](SYSTEMTIME& st) { st.wMilliseconds = 0; });
}

void SetTimeToDayStart(SYSTEMTIME& st) {
    st.wHour = 0;
    st.wMinute = 0;
    st.wSecond = 0;
    st.wMilliseconds = 0;
}

// The last whole millisecond of the day; a tick value of the same day can still lie up to 9999
// ticks past it.
void SetTimeToDayEnd(SYSTEMTIME& st) {
    st.wHour = 23;
    st.wMinute = 59;
    st.wSecond = 59;
    st.wMilliseconds = 999;
}

void ClearSystemTime(SYSTEMTIME& st) {
    st = SYSTEMTIME();
}

SYSTEMTIME CombineDateAndTime(const SYSTEMTIME& date, const SYSTEMTIME& time) {
    SYSTEMTIME st = date;
    st.wHour = time.wHour;
    st.wMinute = time.wMinute;
    st.wSecond = time.wSecond;
    st.wMilliseconds = time.wMilliseconds;
    return st;
}

int CompareMs(double a, double b) {
    return Compare3(a, b);
}

int CompareFileTimes(uint64_t a, uint64_t b) {
    // Truncation toward zero maps both sides of the epoch to 0, so 9999 ticks before it equals
    // 9999 ticks after it.
    return Compare3(FileTimeToMs(a), FileTimeToMs(b));
}

int CompareFileTimeRefs(const FILETIME& a, const FILETIME& b) {
    return CompareFileTimes(platform::FileTimeToTicks(a), platform::FileTimeToTicks(b));
}

int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return Compare3(SystemTimeToMs(a), SystemTimeToMs(b));
}

int CompareSqlTimestamps(const SQL_TIMESTAMP_STRUCT& a, const SQL_TIMESTAMP_STRUCT& b) {
    return Compare3(SqlTimestampToMs(a), SqlTimestampToMs(b));
}

double PeriodToMs(double count, PeriodUnit unit) {
    // Negated so that NaN gets no limit either.
    if (!(count > 0))
        return std::numeric_limits<double>::max();
    switch (unit) {
    // Multiplied in this order, so that a fractional count rounds as it always did.
    case PeriodDay:
        return count * 1000 * 60 * 60 * 24;
    case PeriodWeek:
        return count * 1000 * 60 * 60 * 24 * 7;
    case PeriodMonth:
        return count * 1000 * 60 * 60 * 24 * 30;
    case PeriodYear:
        return count * 1000 * 60 * 60 * 24 * 365;
    case PeriodHour:
        return count * 1000 * 60 * 60;
    case PeriodMinute:
        return count * 1000 * 60;
    case PeriodSecond:
        return count * 1000;
    case PeriodValues:
        break;
    }
    // Reached by PeriodValues and by codes outside the enum, as the switch has no default.
    return std::numeric_limits<double>::max();
}
