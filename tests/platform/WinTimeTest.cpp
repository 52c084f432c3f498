/*
 * Checks the conversions between calendar fields, FILETIME halves and 64-bit tick counts. The C
 * library's own calendar serves as an independent reference for the day arithmetic and the local
 * clock. Elsewhere values go out and back again, with fixed points such as tick 0 to catch an
 * error that both directions share. Refused input must leave the output argument as it was, so
 * those tests fill it beforehand.
 */
#include "platform/WinTime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ctime>

using namespace platform;

namespace {

// Days since 1970 by the C library's zone-free conversion.
int64_t TimegmDays(int year, int month, int day) {
    // tm counts years from 1900 and months from 0. At midnight the seconds are a whole multiple of
    // 86400, so the division is exact for dates before 1970 too: 1601-01-01 gives -134774.
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return int64_t(timegm(&t)) / 86400;
}

} // namespace

TEST(WinTime, StructsHaveTheWindowsLayout) {
    EXPECT_EQ(offsetof(FILETIME, dwHighDateTime), 4u);
    EXPECT_EQ(offsetof(SYSTEMTIME, wDayOfWeek), 4u);
    EXPECT_EQ(offsetof(SYSTEMTIME, wMilliseconds), 14u);
    // All eight bytes differ, so swapped halves or a wrong shift would show.
    const FILETIME ft = TicksToFileTime(0x0123456789ABCDEFull);
    EXPECT_EQ(ft.dwHighDateTime, 0x01234567u);
    EXPECT_EQ(ft.dwLowDateTime, 0x89ABCDEFu);
    EXPECT_EQ(FileTimeToTicks(ft), 0x0123456789ABCDEFull);
}

TEST(WinTime, CivilDaysAgreeWithTimegmAcrossCenturies) {
    for (int year : {1601, 1700, 1899, 1900, 1969, 1970, 2000, 2023, 2024, 2100, 2400, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            // A month taken as too long fails the round trip: day 29 of February 2023 would come
            // back as March 1.
            for (int day : {1, DaysInMonth(year, month)}) {
                SCOPED_TRACE(testing::Message() << year << "-" << month << "-" << day);
                const int64_t days = DaysFromCivil(year, month, day);
                EXPECT_EQ(days, TimegmDays(year, month, day));
                const CivilDate back = CivilFromDays(days);
                EXPECT_EQ(back.year, year);
                EXPECT_EQ(back.month, month);
                EXPECT_EQ(back.day, day);
            }
        }
    }
    // 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 is one. A month
    // outside 1 to 12 gives 0 days.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

TEST(WinTime, FileTimeToSystemTimeFillsTheDayOfWeek) {
    const SYSTEMTIME cases[] = {
        {1601, 1, 1, 1, 0, 0, 0, 0},         // Monday, tick 0
        {1970, 1, 4, 1, 0, 0, 0, 0},         // Thursday
        {2000, 1, 6, 1, 0, 0, 0, 0},         // Saturday
        {2024, 2, 4, 29, 23, 59, 59, 999},   // Thursday, leap day
        {2024, 5, 1, 6, 13, 14, 15, 16},     // Monday
        {30827, 12, 5, 31, 23, 59, 59, 999}, // Friday
    };
    for (const SYSTEMTIME& expected : cases) {
        SCOPED_TRACE(expected.wYear);
        FILETIME ft;
        SYSTEMTIME in = expected;
        // None of the expected rows has day 3, so a day merely passed through would fail every
        // case.
        in.wDayOfWeek = 3; // ignored on the way in
        ASSERT_TRUE(SystemTimeToFileTime(in, ft));
        SYSTEMTIME out;
        ASSERT_TRUE(FileTimeToSystemTime(ft, out));
        EXPECT_EQ(out, expected);
    }
    // A round trip would still succeed if both directions used the same wrong epoch, so the first
    // date is pinned to tick 0.
    FILETIME zero;
    ASSERT_TRUE(SystemTimeToFileTime(cases[0], zero));
    EXPECT_EQ(FileTimeToTicks(zero), 0u);
}

TEST(WinTime, ConversionsRefuseInvalidFields) {
    const SYSTEMTIME invalid[] = {
        {2024, 0, 0, 1, 0, 0, 0, 0},   {2024, 13, 0, 1, 0, 0, 0, 0}, {2024, 4, 0, 31, 0, 0, 0, 0},
        {2023, 2, 0, 29, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0},
        {2024, 1, 0, 1, 0, 60, 0, 0},  {2024, 1, 0, 1, 0, 0, 60, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
        {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const SYSTEMTIME& st : invalid) {
        SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour
                                        << ":" << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds);
        // The 42 is a marker that shows whether a refused conversion wrote to its output.
        FILETIME ft = TicksToFileTime(42);
        EXPECT_FALSE(SystemTimeToFileTime(st, ft));
        EXPECT_EQ(FileTimeToTicks(ft), 42u);
    }
    SYSTEMTIME st{1999, 1, 1, 1, 1, 1, 1, 1};
    const SYSTEMTIME before = st;
    EXPECT_FALSE(FileTimeToSystemTime(TicksToFileTime(0x8000000000000000ull), st));
    EXPECT_EQ(st, before);
    // The largest accepted tick count falls in the year 30828, which SystemTimeToFileTime refuses
    // in the table above, so the two ranges do not match exactly at the top.
    EXPECT_TRUE(FileTimeToSystemTime(TicksToFileTime(0x7FFFFFFFFFFFFFFFull), st));
    EXPECT_EQ(st.wYear, 30828);
}

TEST(WinTime, LocalTimeIsTheCLibraryLocalClock) {
    // The clock is read on both sides of the call, so the result must lie between the two readings
    // even when a second passes meanwhile.
    const time_t before = time(nullptr);
    SYSTEMTIME st;
    GetLocalTime(st);
    const time_t after = time(nullptr);
    tm t{};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    // Local wall-clock fields read as UTC, moved back by the zone's offset at that instant.
    tm local{};
    localtime_r(&before, &local);
    // In a zone two hours ahead, 14:00 local is first read as 14:00 UTC, and taking off 7200
    // seconds gives 12:00 UTC.
    const time_t read = timegm(&t) - local.tm_gmtoff;
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
    EXPECT_EQ(st.wDayOfWeek, DayOfWeekFromDays(DaysFromCivil(st.wYear, st.wMonth, st.wDay)));
    EXPECT_LT(st.wMilliseconds, 1000);
}
