/*
 * Converts between calendar fields, 100-ns ticks since 1601 and local wall-clock time. The
 * day-number functions carry the calendar arithmetic, and the structure conversions add the shift
 * between the 1601 and 1970 epochs. Zone rules enter through localtime_r, when the clock is read
 * and when file times move between local and UTC. The clock takes a pinned time first, then a
 * replaceable source, then the machine's; both settings are process-wide.
 */
#include "platform/WinTime.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <ctime>

namespace platform {

namespace {

constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kMsPerDay = 86400000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;

// Rounds down where / rounds towards zero: -1 by 400 gives -1, not 0, so years and days before an
// era's start fall into the era before.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Seconds east of UTC in force at the instant t (seconds since 1970, UTC).
bool UtcOffsetAt(int64_t t, int64_t& offset) {
    const time_t tt = time_t(t);
    tm local{};
    if (localtime_r(&tt, &local) == nullptr)
        return false;
    offset = local.tm_gmtoff;
    return true;
}

} // namespace

bool IsLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Eras of 400 years that begin on 1 March, so that the leap day ends a year.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    // January and February count as the end of the year before.
    year -= month <= 2;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yoe = year - era * 400;
    // Months are numbered from March = 0, and (153 * m + 2) / 5 gives the days before month m: 31
    // for April, 61 for May.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the era is 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = FloorDiv(days, 146097);
    const int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
    // 145999 gives year 399; without the last term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula: day 31 gives mp 1, April, and the next line makes it the 1st.
    const int64_t mp = (5 * doy + 2) / 153;
    CivilDate d;
    d.day = int(doy - (153 * mp + 2) / 5 + 1);
    d.month = int(mp < 10 ? mp + 3 : mp - 9);
    d.year = yoe + era * 400 + (d.month <= 2);
    return d;
}

int DayOfWeekFromDays(int64_t days) {
    // 1970-01-01 was a Thursday.
    const int64_t w = (days + 4) % 7;
    // % keeps the sign: five days before 1970 give -1, which becomes 6, a Saturday.
    return int(w < 0 ? w + 7 : w);
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft) {
    // The month is checked before DaysInMonth uses it. The year limit keeps the ticks below 2^63,
    // so the signed arithmetic can't overflow.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return false;
    const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
    const int64_t ms = days * kMsPerDay + ((int64_t(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 +
                       st.wMilliseconds;
    ft = TicksToFileTime(uint64_t(ms * kTicksPerMs));
    return true;
}

bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st) {
    const uint64_t ticks = FileTimeToTicks(ft);
    if (ticks >> 63)
        return false;
    // Drops what is below a millisecond: 19999 ticks give 1 ms, so a trip through SYSTEMTIME can
    // lose up to 9999 ticks.
    const int64_t ms = int64_t(ticks) / kTicksPerMs;
    const int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    const CivilDate date = CivilFromDays(days - kDays1601To1970);
    st.wYear = uint16_t(date.year);
    st.wMonth = uint16_t(date.month);
    st.wDay = uint16_t(date.day);
    st.wDayOfWeek = uint16_t(DayOfWeekFromDays(days - kDays1601To1970));
    st.wMilliseconds = uint16_t(rest % 1000);
    rest /= 1000;
    st.wSecond = uint16_t(rest % 60);
    rest /= 60;
    st.wMinute = uint16_t(rest % 60);
    st.wHour = uint16_t(rest / 60);
    return true;
}

namespace {
bool g_fixedTimeSet = false;
SYSTEMTIME g_fixedTime{};
std::atomic<LocalTimeSourceFn> g_localTimeSource{nullptr};
} // namespace

void SetLocalTimeSource(LocalTimeSourceFn source) {
    g_localTimeSource.store(source);
}

void SetFixedLocalTime(const SYSTEMTIME* st) {
    g_fixedTimeSet = st != nullptr;
    if (st)
        g_fixedTime = *st;
}

void GetLocalTime(SYSTEMTIME& st) {
    if (g_fixedTimeSet) {
        st = g_fixedTime;
        return;
    }
    // Loaded once, so the pointer tested is the one called even if another thread resets it in
    // between.
    if (LocalTimeSourceFn source = g_localTimeSource.load()) {
        source(st);
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    // Seconds and milliseconds come from the same reading, so they can't straddle a second's
    // change.
    localtime_r(&ts.tv_sec, &local);
    st.wYear = uint16_t(local.tm_year + 1900);
    st.wMonth = uint16_t(local.tm_mon + 1);
    st.wDayOfWeek = uint16_t(local.tm_wday);
    st.wDay = uint16_t(local.tm_mday);
    st.wHour = uint16_t(local.tm_hour);
    st.wMinute = uint16_t(local.tm_min);
    // A leap second reads as :60, which no conversion accepts.
    st.wSecond = uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec);
    st.wMilliseconds = uint16_t(ts.tv_nsec / 1000000);
}

bool LocalFileTimeToFileTime(const FILETIME& local, FILETIME& utc) {
    constexpr int64_t kTicksPerSecond = 10000000;
    const uint64_t ticks = FileTimeToTicks(local);
    if (ticks >> 63)
        return false;
    // The local wall-clock seconds since 1970 read as if they were UTC.
    const int64_t wall = FloorDiv(int64_t(ticks), kTicksPerSecond) - kDays1601To1970 * 86400;
    // Set aside and added back at the end, as zone offsets are whole seconds.
    const int64_t fraction = int64_t(ticks) - FloorDiv(int64_t(ticks), kTicksPerSecond) * kTicksPerSecond;
    // The offset o solves o = offset(wall - o). The candidates are the offsets near the
    // wall time; the smallest one that holds is the later time of an overlap, and where
    // none holds (a gap, the clock put forward) the smallest is the one before the gap.
    int64_t candidates[4] = {};
    // Looks at the wall time taken as UTC, at that corrected once, and a day to each side to catch
    // a nearby change of offset.
    if (!UtcOffsetAt(wall, candidates[0]) || !UtcOffsetAt(wall - candidates[0], candidates[1]) ||
        !UtcOffsetAt(wall - 86400, candidates[2]) || !UtcOffsetAt(wall + 86400, candidates[3]))
        return false;
    bool found = false;
    int64_t offset = INT64_MAX;
    int64_t smallest = INT64_MAX;
    for (const int64_t candidate : candidates) {
        smallest = std::min(smallest, candidate);
        int64_t check = 0;
        // When clocks go back from +2 h to +1 h at 01:00 UTC, 02:30 fits both offsets; the
        // smaller, 3600, wins and gives 01:30 UTC.
        if (UtcOffsetAt(wall - candidate, check) && check == candidate && candidate < offset) {
            offset = candidate;
            found = true;
        }
    }
    // When they go forward at 01:00 UTC, 02:30 fits neither; 3600 gives 01:30 UTC, which reads
    // back as 03:30.
    if (!found)
        offset = smallest;
    const int64_t utcSeconds = wall - offset + kDays1601To1970 * 86400;
    // Compares by division, before the multiplication below could overflow.
    if (utcSeconds < 0 || utcSeconds > (INT64_MAX - fraction) / kTicksPerSecond)
        return false;
    utc = TicksToFileTime(uint64_t(utcSeconds * kTicksPerSecond + fraction));
    return true;
}

bool FileTimeToLocalFileTime(const FILETIME& utc, FILETIME& local) {
    constexpr int64_t kTicksPerSecond = 10000000;
    const uint64_t ticks = FileTimeToTicks(utc);
    if (ticks >> 63)
        return false;
    const int64_t seconds = int64_t(ticks) / kTicksPerSecond;
    int64_t offset = 0;
    if (!UtcOffsetAt(seconds - kDays1601To1970 * 86400, offset))
        return false;
    // Shifts the whole tick count, so the part below a second carries over.
    const int64_t result = int64_t(ticks) + offset * kTicksPerSecond;
    // West of UTC, the first hours of 1601 would fall before tick 0.
    if (result < 0)
        return false;
    local = TicksToFileTime(uint64_t(result));
    return true;
}

} // namespace platform
