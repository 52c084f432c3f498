#include "platform/WinTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

uint64_t Ticks(int year, int month, int day, int hour, int minute, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(ms / 1000);
    st.wMilliseconds = uint16_t(ms % 1000);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(st, ft));
    return FileTimeToTicks(ft);
}

uint64_t ToUtc(uint64_t localTicks) {
    FILETIME utc;
    EXPECT_TRUE(LocalFileTimeToFileTime(TicksToFileTime(localTicks), utc));
    return FileTimeToTicks(utc);
}

struct UtcCase {
    const char* tz;
    int month;
    int day;
    int hour;
    int minute;
    int utcHour; // on the same day
    int utcMinute;
};

} // namespace

// Each value takes the offset of its own date, whatever the offset is today.
TEST(WinTimeUtc, LocalTimesConvertWithTheRulesOfTheirDate) {
    const UtcCase cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1, 15, 12, 0, 11, 0}, // winter
        {"CET-1CEST,M3.5.0,M10.5.0/3", 7, 15, 12, 0, 10, 0}, // summer
        {"EST5EDT,M3.2.0,M11.1.0", 1, 15, 12, 0, 17, 0},     // winter
        {"EST5EDT,M3.2.0,M11.1.0", 7, 15, 12, 0, 16, 0},     // summer
        {"Europe/Berlin", 12, 24, 18, 30, 17, 30},           // zone file
        {"Europe/Berlin", 6, 1, 9, 15, 7, 15},               // zone file
        {"UTC0", 7, 15, 12, 0, 12, 0},
        // 02:30 does not exist on 2024-03-31 in Central Europe: the offset before the gap.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 3, 31, 2, 30, 1, 30},
        // 02:30 exists twice on 2024-10-27: the later, standard-time one.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 10, 27, 2, 30, 1, 30},
    };
    for (const UtcCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tz << " " << c.month << "-" << c.day);
        testsupport::ScopedEnv tz("TZ", c.tz);
        EXPECT_EQ(ToUtc(Ticks(2024, c.month, c.day, c.hour, c.minute, 250)),
                  Ticks(2024, c.month, c.day, c.utcHour, c.utcMinute, 250));
    }
}

TEST(WinTimeUtc, FractionsOfASecondAndTheEarliestTimesSurvive) {
    testsupport::ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(ToUtc(Ticks(2024, 1, 15, 12, 0) + 1234567), Ticks(2024, 1, 15, 17, 0) + 1234567);
    EXPECT_EQ(ToUtc(0), 5ull * 3600 * 10000000); // 1601-01-01 00:00 local is 05:00 UTC
}

TEST(WinTimeUtc, RefusesTicksOutsideTheRange) {
    testsupport::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    FILETIME utc = TicksToFileTime(42);
    EXPECT_FALSE(LocalFileTimeToFileTime(TicksToFileTime(0x8000000000000000ull), utc));
    EXPECT_EQ(FileTimeToTicks(utc), 42u);
    // 1601-01-01 00:00 local lies before the first UTC tick east of Greenwich.
    EXPECT_FALSE(LocalFileTimeToFileTime(TicksToFileTime(0), utc));
    EXPECT_EQ(FileTimeToTicks(utc), 42u);
}

// The way back takes the offset of the instant itself, in winter and in summer alike.
TEST(WinTimeUtc, UtcTimesConvertToLocalWithTheRulesOfTheirDate) {
    const UtcCase cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1, 15, 12, 0, 11, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 7, 15, 12, 0, 10, 0},
        {"EST5EDT,M3.2.0,M11.1.0", 7, 15, 12, 0, 16, 0},
        {"UTC0", 7, 15, 12, 0, 12, 0},
        // 00:30 and 01:30 UTC on 2024-10-27 both read 02:30 local: summer, then winter time.
        {"CET-1CEST,M3.5.0,M10.5.0/3", 10, 27, 2, 30, 0, 30},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 10, 27, 2, 30, 1, 30},
    };
    for (const UtcCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tz << " " << c.month << "-" << c.day << " " << c.utcHour);
        testsupport::ScopedEnv tz("TZ", c.tz);
        FILETIME local;
        ASSERT_TRUE(FileTimeToLocalFileTime(
            TicksToFileTime(Ticks(2024, c.month, c.day, c.utcHour, c.utcMinute, 250)), local));
        EXPECT_EQ(FileTimeToTicks(local), Ticks(2024, c.month, c.day, c.hour, c.minute, 250));
    }
    FILETIME local = TicksToFileTime(42);
    EXPECT_FALSE(FileTimeToLocalFileTime(TicksToFileTime(0x8000000000000000ull), local));
    EXPECT_EQ(FileTimeToTicks(local), 42u);
}
