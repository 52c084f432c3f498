// The date and time of an imported CSV line: the shapes taken, the fraction of the second
// read as a decimal fraction, and the moments that name no real time refused.
#include "importexport/CsvDateTime.h"

#include "core/ProgramTime.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    bool ok;
    int year, month, day, hour, minute, second;
    uint32_t fractionNs;
};

} // namespace

TEST(ParseCsvDateTime, ReadsTheExportsShapeAndRefusesTheRest) {
    const Case cases[] = {
        {"2024-03-05 14:07:09.250", true, 2024, 3, 5, 14, 7, 9, 250000000},
        {"2024-03-05 14:07:09.25", true, 2024, 3, 5, 14, 7, 9, 250000000},
        {"2024-03-05 14:07:09.5", true, 2024, 3, 5, 14, 7, 9, 500000000},
        {"2024-03-05 14:07:09.005", true, 2024, 3, 5, 14, 7, 9, 5000000},
        {"2024-03-05 14:07:09.12345", true, 2024, 3, 5, 14, 7, 9, 123000000},
        {"2024-03-05 14:07:09", true, 2024, 3, 5, 14, 7, 9, 0},
        {"2024-3-5 4:7:9", true, 2024, 3, 5, 4, 7, 9, 0},
        {"  2024-03-05 14:07:09.000", true, 2024, 3, 5, 14, 7, 9, 0},
        {"2024-02-29 00:00:00.000", true, 2024, 2, 29, 0, 0, 0, 0},
        // No day named: refused rather than stored at the start of the calendar.
        {"2024-02-31 10:00:00.000", false, 0, 0, 0, 0, 0, 0, 0},
        {"2024-00-10 10:00:00.000", false, 0, 0, 0, 0, 0, 0, 0},
        {"2024-03-05 24:00:00.000", false, 0, 0, 0, 0, 0, 0, 0},
        {"2024-03-05 10:60:00.000", false, 0, 0, 0, 0, 0, 0, 0},
        // Not the shape.
        {"2024-03-05", false, 0, 0, 0, 0, 0, 0, 0},
        {"2024-03-05 10:00", false, 0, 0, 0, 0, 0, 0, 0},
        {"2024/03/05 10:00:00", false, 0, 0, 0, 0, 0, 0, 0},
        {"2024-03-05 10:00:00.1.2", false, 0, 0, 0, 0, 0, 0, 0},
        {"2024-03-05 10:00:00 x", false, 0, 0, 0, 0, 0, 0, 0},
        {"Date", false, 0, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = 1999;
        ASSERT_EQ(ParseCsvDateTime(QString::fromLatin1(c.text), ts), c.ok);
        if (!c.ok) {
            EXPECT_EQ(ts.year, 1999) << "a refused text leaves the record";
            continue;
        }
        EXPECT_EQ(ts.year, c.year);
        EXPECT_EQ(ts.month, c.month);
        EXPECT_EQ(ts.day, c.day);
        EXPECT_EQ(ts.hour, c.hour);
        EXPECT_EQ(ts.minute, c.minute);
        EXPECT_EQ(ts.second, c.second);
        EXPECT_EQ(ts.fraction, c.fractionNs);
        EXPECT_NE(SqlTimestampToFileTime(ts), 0u);
    }
}
