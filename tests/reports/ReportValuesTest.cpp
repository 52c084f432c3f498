// The shared report values: number texts, file stamps, column lists, limit picks, the basic
// report's header cells and the statistics of one row.
#include "ReportTestSupport.h"
#include "core/ProgramTime.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/tree/MeasValue.h"
#include "reports/HTMLReport.h"

#include <cfloat>
#include <cmath>

namespace {

using reports_test::ReportClockTest;
using reports_test::TestNow;

// Calls the number, text and statistics helpers of the reports directly, with no database, page or
// printer. The fixture adds nothing to its base, which before each test sets the clock, ReportPrec
// 0 and ValPrec 3 under English regional settings; the expected texts rest on these. Tests
// overwrite the global precision and the clock without cleaning up, because the base puts the
// precision back afterwards and sets the clock anew for the next test.
class ReportValuesTest : public ReportClockTest {};

TEST_F(ReportValuesTest, ReportValueFollowsTheReportPrecision) {
    struct Case {
        int reportPrec;
        double value;
        int digits;
        const char* english;
        const char* german;
    };
    // A nonzero ReportPrec counts decimals and overrides the digits argument, but 7 still yields
    // only four: 3.1416. With ReportPrec 0 the digits argument counts significant digits, so 5
    // gives 3.1416, and 0 falls back to ValPrec. DBL_MAX stands for an unknown value.
    const Case cases[] = {
        {0, DBL_MAX, 3, "---", "---"},          {2, 3.14159, 3, "3.14", "3,14"},
        {7, 3.14159265, 3, "3.1416", "3,1416"}, {0, 3.14159, 5, "3.1416", "3,1416"},
        {0, 3.14159, 0, "3.14", "3,14"}, // the program's value digits, 3
        {1, 90.0, 0, "90.0", "90,0"},
    };
    for (const Case& c : cases) {
        g_UserGlobalSettings.ReportPrec = c.reportPrec;
        EXPECT_EQ(FormatReportValue(c.value, c.digits), QString::fromUtf8(c.english))
            << c.reportPrec << c.value;
    }
    // Declared only after the English loop, since formatting follows the regional settings in
    // force at the call. Only the decimal separator may change; the dashes stay.
    const ScopedRegionalSettings german(GermanSettings());
    for (const Case& c : cases) {
        g_UserGlobalSettings.ReportPrec = c.reportPrec;
        EXPECT_EQ(FormatReportValue(c.value, c.digits), QString::fromUtf8(c.german))
            << c.reportPrec << c.value;
    }
}

TEST_F(ReportValuesTest, SensorAngleIsAReportValueWithDegrees) {
    ChannelSensorRec record;
    // A record whose angle was never set still gets the degree sign, behind a question mark.
    EXPECT_EQ(FormatSensorAngle(record), QStringLiteral("?\u00B0"));
    record.Angle = 90;
    g_UserGlobalSettings.ReportPrec = 1;
    EXPECT_EQ(FormatSensorAngle(record), QStringLiteral("90.0\u00B0"));
    // Without fixed decimals no zeros are padded: 90 stays "90", although ValPrec allows three
    // digits.
    g_UserGlobalSettings.ReportPrec = 0;
    EXPECT_EQ(FormatSensorAngle(record), QStringLiteral("90\u00B0"));
}

TEST_F(ReportValuesTest, FileStampWritesTheFieldsWithoutLeadingZeros) {
    // The third field is the weekday, which the stamp leaves out. The pieces are 26, 12, 19, 14,
    // 5, 7 and the milliseconds 42, so the stamp's length varies with the time.
    TestNow() = SYSTEMTIME{2026, 12, 6, 19, 14, 5, 7, 42};
    EXPECT_EQ(MakeReportFileStamp(), QStringLiteral("261219145742"));
    TestNow() = SYSTEMTIME{2031, 1, 3, 1, 0, 0, 0, 0};
    EXPECT_EQ(MakeReportFileStamp(), QStringLiteral("31110000"));
}

TEST_F(ReportValuesTest, ColumnListsAndLimitEntries) {
    // The first list only filters; the second gives the order and keeps its repeats, as {7, 0, 7}
    // shows.
    EXPECT_EQ(SelectReportColumns({0, 7}, {3, 0, 7}), (std::vector<int32_t>{0, 7}));
    EXPECT_EQ(SelectReportColumns({0, 7}, {7, 0, 7}), (std::vector<int32_t>{7, 0, 7}));
    EXPECT_TRUE(SelectReportColumns({}, {3, 0, 7}).empty());

    // 16 and -1 are in the list on purpose: they are refused for their range, whereas 3 is refused
    // for being absent.
    const std::vector<int32_t> list{0, 15, 16, -1};
    EXPECT_TRUE(IsReportColumnInList(0, &list));
    EXPECT_TRUE(IsReportColumnInList(15, &list));
    EXPECT_FALSE(IsReportColumnInList(16, &list));
    EXPECT_FALSE(IsReportColumnInList(-1, &list));
    EXPECT_FALSE(IsReportColumnInList(3, &list));
    EXPECT_FALSE(IsReportColumnInList(0, nullptr));

    const std::vector<LimitEntry> three{
        {1, 0, "warning", 0, 0}, {2, 0, "alert", 0, 0}, {3, 0, "danger", 0, 0}};
    EXPECT_EQ(PickLimitEntry(three, 1).text, QStringLiteral("warning"));
    EXPECT_EQ(PickLimitEntry(three, 2).text, QStringLiteral("alert"));
    EXPECT_EQ(PickLimitEntry(three, 5).text, QStringLiteral("danger"));
    // With three entries, level 5 gets the third. With two, level 3 must give an empty entry and
    // not fall back to "alert".
    const std::vector<LimitEntry> two(three.begin(), three.begin() + 2);
    const LimitEntry missing = PickLimitEntry(two, 3);
    EXPECT_TRUE(missing.text.isEmpty());
    EXPECT_EQ(missing.first, 0);
}

TEST_F(ReportValuesTest, HeaderCellsOfTheChosenColumns) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    // The "<" in the second name checks that level names are escaped for HTML.
    const std::vector<SeverityEntry> levels{{1, "OK", "o"}, {2, "A<B", "a"}};
    struct Case {
        std::vector<int32_t> columns;
        int n;
        QString cells;
        int count;
    };
    const QString value = t.Basic_Value;
    // The last number is how many values a row shows: 0 gives no value header, 1 a plain one, 2
    // the previous and last titles, 3 numbered subscripts. Column 12 expands to one header per
    // level, and the unknown 99 is skipped without being counted.
    const Case cases[] = {
        {{0, 4, 3},
         3,
         "<th>" + t.Alarm_DataCellName + "</th><th>" + value + " <sub>-2</sub></th><th>" + value +
             " <sub>-1</sub></th><th>" + value + " <sub>Last</sub></th>",
         4},
        {{3}, 1, "<th>" + value + "</th>", 1},
        {{3}, 2, "<th>" + t.Alarm_PrevValue + "</th><th>" + t.Alarm_LastValue + "</th>", 2},
        {{3}, 0, "", 0},
        {{12}, 1, "<th>OK</th><th>A&lt;B</th>", 2},
        {{99, 6}, 1, "<th>" + t.Alarm_Unit + "</th>", 1},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a call which leaves the count unwritten fails, also where 0 is
        // expected.
        int count = -1;
        EXPECT_EQ(CBasicReport::BuildHeaderCells(&c.columns, count, levels, c.n), c.cells) << c.n;
        EXPECT_EQ(count, c.count) << c.n;
    }
    int count = -1;
    EXPECT_TRUE(CBasicReport::BuildHeaderCells(nullptr, count, levels, 3).isEmpty());
    EXPECT_EQ(count, 0);
}

// Values at the given program times.
std::vector<MeasValue> Values(std::initializer_list<std::pair<double, double>> list) {
    std::vector<MeasValue> values;
    for (const auto& [time, value] : list) {
        MeasValue v{};
        SetRecordTimeMs(v, time);
        v.value1 = value;
        v.severity = -1;
        values.push_back(v);
    }
    return values;
}

TEST_F(ReportValuesTest, RowStatistics) {
    // Record times are in milliseconds, so this is one hour.
    const double hour = 3600000.0;
    const double t0 = 9.0e11;
    CStatisticReport::Row row;
    EXPECT_TRUE(CStatisticReport::ComputeRowStatistics(
        Values({{t0, 1}, {t0 + hour, 2}, {t0 + 2 * hour, 3}, {t0 + 3 * hour, 4}}), row));
    EXPECT_EQ(row.count, 4);
    EXPECT_DOUBLE_EQ(row.median, 2.5);
    EXPECT_DOUBLE_EQ(row.mean, 2.5);
    EXPECT_DOUBLE_EQ(row.sum, 10);
    // The squared deviations add up to 5 and are divided by all 4 values; dividing by 3 would give
    // 1.667.
    EXPECT_DOUBLE_EQ(row.variance, 1.25);

    // The row is reused, so it is cleared to keep earlier results from passing for new ones.
    row = {};
    EXPECT_TRUE(
        CStatisticReport::ComputeRowStatistics(Values({{t0, 1}, {t0 + hour, 5}, {t0 + 2 * hour, 2}}), row));
    // The median needs the values sorted: 1, 2, 5 gives 2, while the middle one in time is 5.
    EXPECT_DOUBLE_EQ(row.median, 2);
    EXPECT_DOUBLE_EQ(row.minimum, 1);
    EXPECT_DOUBLE_EQ(row.maximum, 5);

    row = {};
    EXPECT_TRUE(CStatisticReport::ComputeRowStatistics(Values({{t0, 10}, {t0 + hour, 20}}), row));
    EXPECT_DOUBLE_EQ(row.weightedMean, 15);
    EXPECT_DOUBLE_EQ(row.meanAbsDev, 5);
    // In percent of the mean: 5 / 15.
    EXPECT_NEAR(row.relMeanAbsDev, 33.333, 0.001);
    EXPECT_EQ(FormatReportValue(row.relMeanAbsDev, 3), QStringLiteral("33.3"));

    // One time for all: no weights, the plain mean.
    row = {};
    EXPECT_TRUE(CStatisticReport::ComputeRowStatistics(Values({{t0, 10}, {t0, 20}, {t0, 60}}), row));
    EXPECT_DOUBLE_EQ(row.weightedMean, 30);
    // With no time span, a division by the total weight would spread a NaN into this figure.
    EXPECT_TRUE(std::isfinite(row.relMeanAbsDev));

    // A mean of 0 leaves the relative figures unknown.
    row = {};
    EXPECT_TRUE(CStatisticReport::ComputeRowStatistics(Values({{t0, -1}, {t0 + hour, 1}}), row));
    // DBL_MAX is the same unknown mark that the formatter writes as dashes.
    EXPECT_EQ(row.relVariation, DBL_MAX);
    EXPECT_EQ(row.relMeanAbsDev, DBL_MAX);
    EXPECT_EQ(FormatReportValue(row.relVariation, 3), QStringLiteral("---"));

    row = {};
    // A single value has no time span either, so it is its own weighted mean.
    EXPECT_TRUE(CStatisticReport::ComputeRowStatistics(Values({{t0, 7}}), row));
    EXPECT_DOUBLE_EQ(row.weightedMean, 7);
    EXPECT_DOUBLE_EQ(row.meanAbsDev, 0);
}

} // namespace
