#include "core/ProgramTime.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

constexpr uint64_t E = 125911584000000000ull;

SYSTEMTIME ProgramTimeSt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, int dow = 0) {
    return {uint16_t(y), uint16_t(mo), uint16_t(dow), uint16_t(d),
            uint16_t(h), uint16_t(mi), uint16_t(s),   uint16_t(ms)};
}

// Program time of a wall-clock time by the C library's zone-free conversion.
double TimegmMs(int y, int mo, int d, int h, int mi, int s, int ms) {
    tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    tm epoch{};
    epoch.tm_year = 100;
    epoch.tm_mday = 1;
    return double(int64_t(timegm(&t) - timegm(&epoch)) * 1000 + ms);
}

// The C library's local clock as program time.
double CLocalClockMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    return TimegmMs(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                    int(ts.tv_nsec / 1000000));
}

bool IsAllZero(const SQL_TIMESTAMP_STRUCT& ts) {
    return ts.year == 0 && ts.month == 0 && ts.day == 0 && ts.hour == 0 && ts.minute == 0 && ts.second == 0 &&
           ts.fraction == 0;
}

// Zones with daylight saving (north and south, half-hour shifts) and without, as
// names and as POSIX rules.
class ProgramTimeInZone : public testing::TestWithParam<const char*> {
protected:
    testsupport::ScopedEnv m_tz{"TZ", GetParam()};
};

} // namespace

TEST_P(ProgramTimeInZone, ConversionsAreCalendarArithmetic) {
    struct Case {
        SYSTEMTIME st;
        double ms;
    };
    const Case cases[] = {
        {ProgramTimeSt(2000, 1, 1), 0},
        {ProgramTimeSt(2000, 1, 2), 86400000},
        {ProgramTimeSt(1999, 12, 31, 23, 59, 59, 999), -1},
        {ProgramTimeSt(1601, 1, 1), -12591158400000.0},
        {ProgramTimeSt(2024, 2, 29, 12, 0, 0, 1), TimegmMs(2024, 2, 29, 12, 0, 0, 1)},
        // Gaps and overlaps of the zones under test: wall-clock times, nothing moves.
        {ProgramTimeSt(2024, 3, 10, 2, 30), TimegmMs(2024, 3, 10, 2, 30, 0, 0)},
        {ProgramTimeSt(2024, 11, 3, 1, 30), TimegmMs(2024, 11, 3, 1, 30, 0, 0)},
        {ProgramTimeSt(2024, 3, 31, 2, 30), TimegmMs(2024, 3, 31, 2, 30, 0, 0)},
        {ProgramTimeSt(2024, 10, 27, 2, 30), TimegmMs(2024, 10, 27, 2, 30, 0, 0)},
        {ProgramTimeSt(2024, 10, 6, 2, 15), TimegmMs(2024, 10, 6, 2, 15, 0, 0)},
        {ProgramTimeSt(2024, 4, 7, 1, 45), TimegmMs(2024, 4, 7, 1, 45, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay << " "
                                        << c.st.wHour << ":" << c.st.wMinute);
        EXPECT_EQ(SystemTimeToMs(c.st), c.ms);
        SYSTEMTIME back = MsToSystemTime(c.ms);
        back.wDayOfWeek = 0;
        EXPECT_EQ(back, c.st);
        const uint64_t ticks = MsToFileTime(c.ms);
        EXPECT_EQ(ticks, SystemTimeToFileTimeValue(c.st));
        EXPECT_EQ(FileTimeToMs(ticks), c.ms);
        const SQL_TIMESTAMP_STRUCT ts = SystemTimeToSqlTimestamp(c.st);
        EXPECT_EQ(SqlTimestampToMs(ts), c.ms);
        EXPECT_EQ(SqlTimestampToFileTime(ts), ticks);
        EXPECT_EQ(SqlTimestampToSystemTime(ts), c.st);
        const SQL_TIMESTAMP_STRUCT viaMs = MsToSqlTimestamp(c.ms);
        const SQL_TIMESTAMP_STRUCT viaTicks = FileTimeToSqlTimestamp(ticks);
        for (const SQL_TIMESTAMP_STRUCT& t : {viaMs, viaTicks}) {
            EXPECT_EQ(t.year, ts.year);
            EXPECT_EQ(t.month, ts.month);
            EXPECT_EQ(t.day, ts.day);
            EXPECT_EQ(t.hour, ts.hour);
            EXPECT_EQ(t.minute, ts.minute);
            EXPECT_EQ(t.second, ts.second);
            EXPECT_EQ(t.fraction, ts.fraction);
        }
    }
}

TEST_P(ProgramTimeInZone, SpringForwardTimeRoundTripsUnchanged) {
    // 02:30 does not exist on these days in the US and in central Europe.
    for (const SYSTEMTIME& st : {ProgramTimeSt(2024, 3, 10, 2, 30), ProgramTimeSt(2024, 3, 31, 2, 30, 15, 250)}) {
        const double ms = SystemTimeToMs(st);
        double start = ms;
        StartOfDayMs(start);
        EXPECT_EQ(ms - start, (2 * 60 + 30) * 60000.0 + st.wSecond * 1000 + st.wMilliseconds);
        SYSTEMTIME back;
        FileTimeToSystemTimeValue(MsToFileTime(ms), back);
        EXPECT_EQ(back.wHour, 2);
        EXPECT_EQ(back.wMinute, 30);
        EXPECT_EQ(back.wDayOfWeek, 0); // both days are Sundays
        back.wDayOfWeek = 0;
        EXPECT_EQ(back, st);
    }
}

TEST_P(ProgramTimeInZone, CurrentTimeLiesBetweenTwoReadingsOfTheLocalClock) {
    const double before = CLocalClockMs();
    const double ms = GetLocalTimeMs();
    const double ticksMs = FileTimeToMs(GetLocalFileTime());
    SYSTEMTIME st;
    const double stMs = SystemTimeToMs(GetLocalSystemTime(st));
    const double sqlMs = SqlTimestampToMs(GetLocalSqlTimestamp());
    const double after = CLocalClockMs();
    for (double now : {ms, ticksMs, stMs, sqlMs}) {
        EXPECT_GE(now, before);
        EXPECT_LE(now, after);
    }
    SYSTEMTIME again = st;
    FileTimeToSystemTimeValue(SystemTimeToFileTimeValue(st), again);
    EXPECT_EQ(again.wDayOfWeek, st.wDayOfWeek);
}

INSTANTIATE_TEST_SUITE_P(Zones, ProgramTimeInZone,
                         testing::Values("UTC0", "America/New_York", "EST5EDT,M3.2.0,M11.1.0",
                                         "Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", "Australia/Lord_Howe",
                                         "Pacific/Kiritimati", "Asia/Kolkata"));

TEST(ProgramTime, FileTimeTicksAndMilliseconds) {
    EXPECT_EQ(MsToFileTime(0), E);
    EXPECT_EQ(MsToFileTime(1500.7), E + 15000000);
    EXPECT_EQ(MsToFileTime(-1500.7), E - 15000000);
    struct Case {
        uint64_t ticks;
        double ms;
        double exact;
    };
    const Case cases[] = {
        {E, 0, 0},
        {E + 9999, 0, 0.9999},
        {E - 9999, 0, -0.9999},
        {E + 10000, 1, 1},
        {E - 10000, -1, -1},
        {E + 5000, 0, 0.5},
        {0, -12591158400000.0, -12591158400000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(FileTimeToMs(c.ticks), c.ms);
        EXPECT_DOUBLE_EQ(FileTimeToMsExact(c.ticks), c.exact);
    }
}

TEST(ProgramTime, DayBoundaries) {
    struct Case {
        void (*move)(double&);
        double in;
        double out;
    };
    const double day = 86400000;
    const Case cases[] = {
        {EndOfDayMs, 0, 86399999},
        {StartOfDayMs, 86399999, 0},
        {TruncateMsToSecond, 1999, 1000},
        {StartOfDayMs, -1, -day},
        {EndOfDayMs, -day, -1},
        {TruncateMsToSecond, -1, -1000},
        {StartOfDayMs, 3 * day + 5, 3 * day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        double ms = c.in;
        c.move(ms);
        EXPECT_EQ(ms, c.out);
    }

    SYSTEMTIME st = ProgramTimeSt(2024, 5, 6, 13, 14, 15, 16, 1);
    SetTimeToDayEnd(st);
    EXPECT_EQ(st, ProgramTimeSt(2024, 5, 6, 23, 59, 59, 999, 1));
    SetTimeToDayStart(st);
    EXPECT_EQ(st, ProgramTimeSt(2024, 5, 6, 0, 0, 0, 0, 1));
    ClearSystemTime(st);
    EXPECT_EQ(st, SYSTEMTIME());

    EXPECT_EQ(CombineDateAndTime(ProgramTimeSt(2024, 5, 6, 1, 2, 3, 4, 1), ProgramTimeSt(1999, 1, 2, 13, 14, 15, 16, 6)),
              ProgramTimeSt(2024, 5, 6, 13, 14, 15, 16, 1));
}

TEST(ProgramTime, FileTimeArithmetic) {
    FILETIME ft = platform::TicksToFileTime(0xFFFFFFF0ull);
    AddMicrosecondsToFileTime(ft, 2); // carries into the high half
    EXPECT_EQ(platform::FileTimeToTicks(ft), 0x100000004ull);

    const FILETIME a = platform::TicksToFileTime(E + 15000);
    const FILETIME b = platform::TicksToFileTime(E);
    EXPECT_EQ(FileTimeDiffMs(a, b), 1);
    EXPECT_EQ(FileTimeDiffMs(b, a), -1);
    // Only the low 32 bits of the millisecond difference are kept.
    const FILETIME far = platform::TicksToFileTime(E + (0x100000000ull + 7) * 10000);
    EXPECT_EQ(FileTimeDiffMs(far, b), 7);
}

TEST(ProgramTime, Comparisons) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        int expected;
    };
    for (const Case& c :
         {Case{1, 2, -1}, Case{2, 2, 0}, Case{3, 2, 1}, Case{nan, 2, 1}, Case{2, nan, 1}, Case{nan, nan, 1}})
        EXPECT_EQ(CompareMs(c.a, c.b), c.expected) << c.a << " " << c.b;

    EXPECT_EQ(CompareFileTimes(E + 1, E + 9999), 0);
    EXPECT_EQ(CompareFileTimes(E + 9999, E + 10000), -1);
    EXPECT_EQ(CompareFileTimes(E + 10000, E + 9999), 1);
    EXPECT_EQ(CompareFileTimeRefs(platform::TicksToFileTime(E + 1), platform::TicksToFileTime(E + 9999)), 0);
    EXPECT_EQ(CompareFileTimeRefs(platform::TicksToFileTime(E + 9999), platform::TicksToFileTime(E + 10000)),
              -1);

    EXPECT_EQ(CompareSystemTimes(ProgramTimeSt(2024, 1, 1), ProgramTimeSt(2024, 1, 2)), -1);
    // An invalid SYSTEMTIME counts as 2000-01-01 00:00:00.000.
    EXPECT_EQ(CompareSystemTimes(ProgramTimeSt(2024, 13, 1), ProgramTimeSt(2000, 1, 1)), 0);
    EXPECT_EQ(CompareSystemTimes(ProgramTimeSt(1999, 12, 31), ProgramTimeSt(2024, 2, 30)), -1);

    SQL_TIMESTAMP_STRUCT t1{2024, 1, 1, 0, 0, 0, 999999}; // less than 1 ms
    SQL_TIMESTAMP_STRUCT t2{2024, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(CompareSqlTimestamps(t1, t2), 0);
    t1.fraction = 1000000;
    EXPECT_EQ(CompareSqlTimestamps(t1, t2), 1);
}

TEST(ProgramTime, OdbcFractionIsWholeMilliseconds) {
    const SQL_TIMESTAMP_STRUCT ts{2024, 5, 6, 13, 14, 15, 999999999};
    EXPECT_EQ(SqlTimestampToSystemTime(ts).wMilliseconds, 999);
    EXPECT_EQ(SqlTimestampToMs(ts), TimegmMs(2024, 5, 6, 13, 14, 15, 999));
    EXPECT_EQ(SystemTimeToSqlTimestamp(ProgramTimeSt(2024, 5, 6, 0, 0, 0, 5)).fraction, 5000000u);
}

TEST(ProgramTime, InvalidInputsGiveTheFailureResults) {
    for (const SYSTEMTIME& st :
         {ProgramTimeSt(2024, 13, 1), ProgramTimeSt(2024, 0, 1), ProgramTimeSt(2023, 2, 29), ProgramTimeSt(1600, 12, 31), SYSTEMTIME()})
        EXPECT_EQ(SystemTimeToMs(st), 0);
    EXPECT_EQ(SqlTimestampToMs(SQL_TIMESTAMP_STRUCT{2024, 4, 31, 0, 0, 0, 0}), 0);
    EXPECT_EQ(SqlTimestampToMs(SQL_TIMESTAMP_STRUCT{-5, 1, 1, 0, 0, 0, 0}), 0);

    // NaN, infinities, times before 1601 and times too far out for 64-bit ticks: an all-zero
    // SYSTEMTIME, and 0 from the moves within a day.
    const double inf = std::numeric_limits<double>::infinity();
    for (double ms : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300, -1e300, 1e16, -1e16,
                      -12591158400001.0, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(MsToSystemTime(ms), SYSTEMTIME());
        EXPECT_TRUE(IsAllZero(MsToSqlTimestamp(ms)));
        for (void (*move)(double&) : {StartOfDayMs, EndOfDayMs, TruncateMsToSecond}) {
            double moved = ms;
            move(moved);
            EXPECT_EQ(moved, 0);
        }
    }
    // The last representable millisecond still converts.
    EXPECT_EQ(MsToSystemTime(FileTimeToMs(0x7FFFFFFFFFFFFFFFull)).wYear, 30828);

    SYSTEMTIME st = ProgramTimeSt(1999, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(FileTimeToSystemTimeValue(0x8000000000000000ull, st), SYSTEMTIME());
    EXPECT_EQ(SystemTimeToFileTimeValue(ProgramTimeSt(2024, 2, 30)), 0u);
}
