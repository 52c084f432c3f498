// Counts of periods in milliseconds: each unit's length, and the counts and units that
// give no limit.
#include "core/ProgramTime.h"

#include <gtest/gtest.h>

#include <cfloat>

// A month counts as 30 days and a year as 365, whatever the calendar says: 30 * 86400000 =
// 2592000000. DBL_MAX means no limit.
TEST(PeriodToMsTest, LengthsOfTheUnitsAndTheCasesWithoutLimit) {
    struct Case {
        double count;
        // Held as a plain integer so that the table can include codes such as 9 and 0, which must
        // also give no limit.
        int32_t unit;
        double ms;
    };
    const Case cases[] = {
        {1.5, PeriodHour, 5400000.0},
        {1, PeriodDay, 86400000.0},
        {2, PeriodWeek, 1209600000.0},
        {1, PeriodMonth, 2592000000.0},
        {1, PeriodYear, 31536000000.0},
        {3, PeriodHour, 10800000.0},
        {30, PeriodMinute, 1800000.0},
        {2.5, PeriodSecond, 2500.0},
        {0, PeriodDay, DBL_MAX},
        {-1, PeriodDay, DBL_MAX},
        {2, PeriodValues, DBL_MAX},
        {1, 9, DBL_MAX},
        {1, 0, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " of unit " << c.unit);
        EXPECT_EQ(PeriodToMs(c.count, PeriodUnit(c.unit)), c.ms);
    }
}
