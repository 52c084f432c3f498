/*
 * Checks the FILETIME helpers: comparing, subtracting, adding, rounding down, conversion from a
 * date record, and the local clock with its zone bias. Times are counts of 100 ns ticks held in
 * two 32-bit halves, so several values are chosen to go wrong if one half were used alone. The
 * clock tests compare with the system's own time and allow a few seconds.
 */
#include "analyser/AnalyserTime.h"
#include "support/TestSupport.h"
#include "tests/analyser/AnalyserTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace k220;
using analysertest::FromCalendar;

namespace {

FILETIME At(uint64_t ticks) {
    return platform::TicksToFileTime(ticks);
}

} // namespace

TEST(AnalyserTime, ComparisonsAndArithmetic) {
    // Values whose low halves compare the other way round than the whole values.
    const FILETIME a = At(0x100000005ull), b = At(0x0FFFFFFFFull);
    EXPECT_TRUE(TimeGreater(a, b));
    EXPECT_TRUE(TimeGreaterEqual(a, b));
    EXPECT_TRUE(TimeLess(b, a));
    EXPECT_TRUE(TimeLessEqual(b, a));
    EXPECT_FALSE(TimeLess(a, b));
    EXPECT_TRUE(TimeEqual(a, a));
    EXPECT_TRUE(TimeLessEqual(a, a));
    EXPECT_TRUE(TimeGreaterEqual(a, a));
    EXPECT_FALSE(TimeEqual(a, b));
    EXPECT_TRUE(FileTimeGreater(a, b) && FileTimeLess(b, a) && FileTimeLessOrEqual(b, a) &&
                FileTimeGreaterOrEqual(a, b) && FileTimeEqual(b, b));

    // 4294967301 less 4294967295: the difference borrows from the high half, and it is signed, so
    // the swapped call gives -6.
    EXPECT_EQ(TimeDiffTicks(a, b), 6);
    EXPECT_EQ(TimeDiffTicks(b, a), -6);
    EXPECT_EQ(FileTimeDiff(a, b), 6);
    EXPECT_TRUE(TimeEqual(TimeAddTicks(b, 6), a));
    EXPECT_TRUE(TimeEqual(FileTimeAdd(a, -6), b));

    const FILETIME start = At(130000000000000000ull);
    const FILETIME later = At(130000000000000000ull + 15000000);
    EXPECT_DOUBLE_EQ(TimeDiffSeconds(later, start), 1.5);
    EXPECT_DOUBLE_EQ(TimeDiffSeconds(start, later), -1.5);
    EXPECT_DOUBLE_EQ(SecondsBetween(later, start), 1.5);
    EXPECT_DOUBLE_EQ(TicksToSeconds(15000000), 1.5);

    EXPECT_TRUE(TimeIsZero(FILETIME{}));
    // The low half of this value is zero, so a test of that half alone would take it for no time.
    EXPECT_FALSE(TimeIsZero(At(1ull << 32)));
}

TEST(AnalyserTime, FloorCutsToTheWholeMinute) {
    const FILETIME t = FromCalendar(2024, 1, 31, 13, 45, 7, 250);
    const FILETIME minute = FromCalendar(2024, 1, 31, 13, 45, 0, 0);
    // The period is in ticks: 600000000 of 100 ns are 60 seconds, so the 7.250 seconds are cut
    // off.
    EXPECT_TRUE(TimeEqual(TimeFloor(t, 600000000), minute));
    EXPECT_TRUE(TimeEqual(FileTimeFloor(t, 600000000), minute));
    EXPECT_TRUE(TimeEqual(TimeFloor(minute, 600000000), minute));
    EXPECT_TRUE(TimeEqual(TimeFloor(t, 0), t)) << "no period leaves the time";
}

TEST(AnalyserTime, DateTimeToSystemTimeKeepsDayOfWeekAndMilliseconds) {
    SYSTEMTIME st{};
    st.wDayOfWeek = 3;
    st.wMilliseconds = 999;
    // The record has neither a day of the week nor milliseconds, so both keep what st held. 12
    // March 2021 was a Friday, day 5, so the 3 is plainly not worked out from the date.
    DateTimeToSystemTime(DateTimeRecord{2021, 3, 12, 14, 5, 9}, st);
    EXPECT_EQ(st.wYear, 2021);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 12);
    EXPECT_EQ(st.wHour, 14);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 9);
    EXPECT_EQ(st.wDayOfWeek, 3);
    EXPECT_EQ(st.wMilliseconds, 999);
}

TEST(AnalyserTime, LocalNowWithBiasFollowsTheZoneRules) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int month = utc.tm_mon + 1;
    // Northern and southern rules: one of them is in summer time whenever the other is not.
    const bool northSummer = month >= 5 && month <= 9;
    // In March, April and October both flags are false, and the two cases with summer time are
    // skipped.
    const bool southSummer = month >= 11 || month <= 2;
    struct Case {
        const char* tz;
        bool known;
        int32_t bias;
    };
    // The bias is in minutes, UTC less local time, with the same sign as the offset in TZ: "XST+5"
    // is five hours behind UTC and gives 300, while "CET-1" gives -60, or -120 in summer.
    const Case cases[] = {
        {"UTC0", true, 0},
        {"XST+5", true, 300},
        {"CET-1CEST,M3.5.0,M10.5.0/3", northSummer || southSummer, northSummer ? -120 : -60},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", northSummer || southSummer, southSummer ? -660 : -600},
    };
    for (const Case& c : cases) {
        if (!c.known)
            continue; // a month with a change of rule
        testsupport::ScopedEnv tz("TZ", c.tz);
        FILETIME local;
        // No case expects 12345, so a bias the call did not write would show.
        int32_t bias = 12345;
        GetLocalNowWithBias(local, bias);
        EXPECT_EQ(bias, c.bias) << c.tz;
        // Local time is UTC less the bias.
        const int64_t utcTicks = (static_cast<int64_t>(std::time(nullptr)) + 11644473600LL) * TicksPerSecond;
        const int64_t expected = utcTicks - int64_t(c.bias) * 60 * TicksPerSecond;
        const int64_t diff = static_cast<int64_t>(platform::FileTimeToTicks(local)) - expected;
        // The clock is read twice, so the two times may lie a little apart.
        EXPECT_LT(std::llabs(diff), 5 * TicksPerSecond) << c.tz;

        FILETIME plain;
        GetLocalNow(plain);
        EXPECT_LT(std::llabs(TimeDiffTicks(plain, local)), 5 * TicksPerSecond) << c.tz;
    }
}

TEST(AnalyserTime, ProgramStartTimeIsTakenOnce) {
    const FILETIME first = ProgramStartTime();
    FILETIME now;
    GetLocalNow(now);
    EXPECT_FALSE(TimeIsZero(first));
    // Holds because the start time was taken before now, and on the same local clock.
    EXPECT_TRUE(TimeLessEqual(first, now));
    EXPECT_TRUE(TimeEqual(ProgramStartTime(), first));
}
