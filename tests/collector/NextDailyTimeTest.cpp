// The clock arithmetic of the daily jobs on the worker's replaced clock.
#include "collector/Collector.h"
#include "collector/Worker.h"
#include "core/ProgramTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Feeds NextDailyTime a table of fixed instants and compares each result with the expected
// calendar time. ReadNow stands in for the collector's clock and returns g_Now, so the value
// stored there decides what the function takes as the present. The replacement has to be in place
// before the loop runs and is taken out after it.
std::atomic<double> g_Now{0};

double ReadNow() {
    return g_Now.load();
}

double At(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    st.wSecond = uint16_t(second);
    st.wMilliseconds = uint16_t(ms);
    return SystemTimeToMs(st);
}

TEST(NextDailyTime, HourAndMinuteCasesOnTheReplacedClock) {
    // A zone with a spring-forward night: the local clock jumps from 02:00 to 03:00 on 29 March.
    testsupport::ScopedEnv tz("TZ", "Europe/Berlin");
    SetCollectorClocks(nullptr, &ReadNow);
    struct Case {
        const char* what;
        double now;
        // Zero or more is an hour of the day, a negative value counts minutes: -15 at 03:07:05.250
        // gives 03:22:05.250, seconds kept.
        int32_t hour;
        double expected;
    } cases[] = {
        {"hour passed: tomorrow", At(2026, 5, 12, 3, 0), 2, At(2026, 5, 13, 2, 0)},
        {"hour ahead: today", At(2026, 5, 12, 1, 0), 2, At(2026, 5, 12, 2, 0)},
        {"exactly now counts as ahead", At(2026, 5, 12, 2, 0), 2, At(2026, 5, 12, 2, 0)},
        {"seconds and milliseconds cleared", At(2026, 5, 12, 1, 59, 59, 999), 2, At(2026, 5, 12, 2, 0)},
        {"end of month", At(2026, 5, 31, 23, 30), 0, At(2026, 6, 1, 0, 0)},
        {"negative: minutes from now", At(2026, 5, 12, 3, 7, 5, 250), -15, At(2026, 5, 12, 3, 22, 5, 250)},
        {"spring-forward day keeps its calendar value", At(2026, 3, 29, 1, 0), 6, At(2026, 3, 29, 6, 0)},
        {"an hour the clock skips", At(2026, 3, 29, 1, 0), 2, At(2026, 3, 29, 2, 0)},
        {"autumn day", At(2026, 10, 25, 4, 0), 2, At(2026, 10, 26, 2, 0)},
        {"an hour past the day's end stays on the calendar", At(2026, 5, 12, 3, 0), 25,
         At(2026, 5, 13, 1, 0)},
    };
    for (const Case& c : cases) {
        g_Now.store(c.now);
        // A failed EXPECT lets the loop go on, so the remaining cases still run and the clock is
        // still taken out below.
        EXPECT_EQ(NextDailyTime(c.hour), c.expected) << c.what;
    }
    SetCollectorClocks(nullptr, nullptr);
}

} // namespace
