/*
 * Compares, shifts and rounds FILETIME values by turning them into 64-bit tick counts, and reads
 * the current local time. The arithmetic has no notion of zones, so both operands must be of the
 * same kind, local or UTC. The start time is taken during static initialisation and stays constant
 * afterwards.
 */
#include "analyser/AnalyserTime.h"

#include "core/ProgramTime.h"

#include <ctime>
#include <mutex>

namespace k220 {

namespace {

uint64_t Ticks(const FILETIME& t) {
    return platform::FileTimeToTicks(t);
}

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t SecondsFrom1601To1970 = 11644473600LL;

// Being local to the function, the mutex exists on first use, even during static initialisation.
std::mutex& StartTimeLock() {
    static std::mutex lock;
    return lock;
}

FILETIME TakeStartTime() {
    FILETIME now;
    GetLocalNow(now);
    return now;
}

// Taken while the program starts, before main.
const FILETIME g_programStartTime = TakeStartTime();

} // namespace

bool TimeEqual(const FILETIME& a, const FILETIME& b) {
    return Ticks(a) == Ticks(b);
}

bool TimeLess(const FILETIME& a, const FILETIME& b) {
    return Ticks(a) < Ticks(b);
}

bool TimeLessEqual(const FILETIME& a, const FILETIME& b) {
    return Ticks(a) <= Ticks(b);
}

bool TimeGreater(const FILETIME& a, const FILETIME& b) {
    return Ticks(a) > Ticks(b);
}

bool TimeGreaterEqual(const FILETIME& a, const FILETIME& b) {
    return Ticks(a) >= Ticks(b);
}

int64_t TimeDiffTicks(const FILETIME& a, const FILETIME& b) {
    // The unsigned difference wraps and the cast restores its sign: 5 - 8 becomes -3.
    return static_cast<int64_t>(Ticks(a) - Ticks(b));
}

FILETIME TimeAddTicks(const FILETIME& a, int64_t ticks) {
    // A negative count works through the same wrap: 100 ticks plus -30 gives 70.
    return platform::TicksToFileTime(Ticks(a) + static_cast<uint64_t>(ticks));
}

double TimeDiffSeconds(const FILETIME& a, const FILETIME& b) {
    return TicksToSeconds(TimeDiffTicks(a, b));
}

double TicksToSeconds(int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(TicksPerSecond);
}

FILETIME TimeFloor(const FILETIME& a, uint64_t period) {
    if (period == 0)
        return a;
    const uint64_t t = Ticks(a);
    // With a period of 600000000 ticks (one minute) the seconds and fractions are cut off; 25 with
    // a period of 10 gives 20.
    return platform::TicksToFileTime(t - t % period);
}

bool TimeIsZero(const FILETIME& a) {
    return Ticks(a) == 0;
}

void GetLocalNow(FILETIME& out) {
    out = platform::TicksToFileTime(GetLocalFileTime());
}

// The bias has the opposite sign of tm_gmtoff: a zone two hours ahead of UTC has 7200 there and
// gives -120. If the clock or the zone cannot be read, the time comes from GetLocalNow and the
// bias is 0.
void GetLocalNowWithBias(FILETIME& out, int32_t& biasMinutes) {
    timespec now{};
    std::tm local{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || !::localtime_r(&now.tv_sec, &local)) {
        GetLocalNow(out);
        biasMinutes = 0;
        return;
    }
    // tm_gmtoff already holds the daylight offset when tm_isdst is set.
    biasMinutes = static_cast<int32_t>(-local.tm_gmtoff / 60);
    const int64_t seconds = static_cast<int64_t>(now.tv_sec) + local.tm_gmtoff + SecondsFrom1601To1970;
    if (seconds < 0) {
        GetLocalNow(out);
        return;
    }
    out = platform::TicksToFileTime(static_cast<uint64_t>(seconds) * TicksPerSecond +
                                    static_cast<uint64_t>(now.tv_nsec) / 100u);
}

// Values are narrowed to 16 bits without a range check, so the caller must pass valid fields.
void DateTimeToSystemTime(const DateTimeRecord& dt, SYSTEMTIME& out) {
    out.wYear = static_cast<uint16_t>(dt.year);
    out.wMonth = static_cast<uint16_t>(dt.month);
    out.wDay = static_cast<uint16_t>(dt.day);
    out.wHour = static_cast<uint16_t>(dt.hour);
    out.wMinute = static_cast<uint16_t>(dt.minute);
    out.wSecond = static_cast<uint16_t>(dt.second);
}

FILETIME ProgramStartTime() {
    const std::lock_guard<std::mutex> guard(StartTimeLock());
    return g_programStartTime;
}

} // namespace k220
