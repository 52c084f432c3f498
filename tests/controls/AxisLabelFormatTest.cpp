// The tick texts of the axes: the steps and first ticks of time axes, the label kinds and
// captions of time ticks in the three date orders, and number ticks under several regional
// settings and a comma-decimal process locale.
#include "TimeTestSupport.h"

#include "controls/AxisLabelFormat.h"
#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cfloat>

using controlstest::ProgramMs;

namespace {

constexpr double kDay = 86400000.0;
// Months count as 31 days and years as 366, the longest they can be. Steps in these units are
// therefore nominal lengths; the ticks themselves follow the calendar.
constexpr double kMonth = 31 * kDay;
constexpr double kYear = 366 * kDay;

RegionalSettings DayMonthYear() {
    return RegionalSettings{".", "", "dd.MM.yyyy", "HH:mm:ss"};
}
RegionalSettings MonthDayYear() {
    return RegionalSettings{".", ",", "M/d/yyyy", "h:mm:ss tt"};
}
// The only one of the three with a dot between hours and minutes, which shows in the captions as
// hh.mm.
RegionalSettings YearMonthDay() {
    return RegionalSettings{".", ",", "yyyy-MM-dd", "HH.mm.ss"};
}

TEST(TimeTickIteratorTest, StartChoosesTheStepAndTheFirstTick) {
    // The chosen step is strictly larger than the minimum: 1000 ms gives 5000, exactly one month
    // gives three, and 100 years gives 101. Up to hours, the first tick lies two steps before the
    // start cut to a whole step: 15.5 s becomes 15 s, less 2 s is 13 s. Year ticks take the start
    // year down to a multiple of the count, less one: 2023 with 5 gives 2020, then 2019.
    struct Case {
        const char* name;
        double start;
        double minStep;
        double step;
        // In the cases below 0 is years, 1 months, 3 hours, 5 seconds and 6 milliseconds.
        int kind;
        // Counts above 1 occur only with months and years. Steps of 5 s or 6 h keep a count of 1
        // and carry their length in step alone.
        int count;
        double firstTick;
    } const cases[] = {
        {"700 ms", ProgramMs(2024, 5, 17, 10, 30, 15, 500), 700, 1000, 5, 1,
         ProgramMs(2024, 5, 17, 10, 30, 13)},
        {"0 ms", ProgramMs(2024, 5, 17, 10, 30, 15, 500), 0, 1, 6, 1,
         ProgramMs(2024, 5, 17, 10, 30, 15, 498)},
        {"a whole step is not enough", 0, 1000, 5000, 5, 1, -10000},
        {"negative start truncates toward zero", -1500, 700, 1000, 5, 1, -3000},
        {"6 h", ProgramMs(2024, 5, 17, 10), 4 * 3600000.0, 6 * 3600000.0, 3, 1,
         ProgramMs(2024, 5, 17, 0) - 6 * 3600000.0},
        {"1 month", ProgramMs(2024, 5, 17, 10), 20 * kDay, kMonth, 1, 1, ProgramMs(2024, 3, 1)},
        {"2678400000 ms gives 3 months", ProgramMs(2024, 5, 17, 10), 2678400000.0, 8035200000.0, 1, 3,
         ProgramMs(2024, 1, 1)},
        {"1 month in January", ProgramMs(2024, 1, 20), 20 * kDay, kMonth, 1, 1, ProgramMs(2023, 11, 1)},
        {"3 months in March", ProgramMs(2024, 3, 2), 2 * kMonth, 3 * kMonth, 1, 3, ProgramMs(2024, 1, 1)},
        {"6 months in February", ProgramMs(2024, 2, 2), 5 * kMonth, 6 * kMonth, 1, 6, ProgramMs(2024, 4, 1)},
        {"5 years in 2023", ProgramMs(2023, 8, 9), 3 * kYear, 5 * kYear, 0, 5, ProgramMs(2019, 1, 1)},
        {"100 years", ProgramMs(2023, 8, 9), 50 * kYear, 100 * kYear, 0, 100, ProgramMs(1999, 1, 1)},
        {"beyond the table: n years", ProgramMs(2024, 5, 17), 250 * kYear, 251 * kYear, 0, 251,
         ProgramMs(2007, 1, 1)},
        {"exactly 100 years is beyond", ProgramMs(2024, 5, 17), 100 * kYear, 101 * kYear, 0, 101,
         ProgramMs(2019, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeTickIterator ticks;
        ticks.Reset();
        // Start takes the minimum by reference and overwrites it with the step it chose, so it
        // gets a copy of the constant case.
        double minStep = c.minStep;
        ticks.Start(c.start, minStep);
        EXPECT_EQ(minStep, c.step);
        EXPECT_EQ(ticks.step, c.step);
        EXPECT_EQ(ticks.unitKind, c.kind);
        EXPECT_EQ(ticks.unitCount, c.count);
        // Exact comparison works here because whole milliseconds of this size have exact double
        // values.
        EXPECT_EQ(ticks.currentTick, c.firstTick);
    }
}

TEST(TimeTickIteratorTest, NextFollowsTheCalendar) {
    TimeTickIterator ticks;
    ticks.Reset();
    // The state after Reset, before any Start: one millisecond per tick, from 0.
    EXPECT_EQ(ticks.currentTick, 0);
    EXPECT_EQ(ticks.step, 1);
    EXPECT_EQ(ticks.unitKind, TimeTickIterator::Ms);
    EXPECT_EQ(ticks.unitCount, 1);

    double minStep = 2 * kMonth; // 3 months from 2024-01-01
    ticks.Start(ProgramMs(2024, 5, 17), minStep);
    const double expected[] = {ProgramMs(2024, 4, 1), ProgramMs(2024, 7, 1), ProgramMs(2024, 10, 1),
                               ProgramMs(2025, 1, 1), ProgramMs(2025, 4, 1)};
    // Next moves on first and then returns, so the tick set by Start, 2024-01-01, is not among
    // these. A caller that wants it must read currentTick before the first Next.
    for (double tick : expected)
        EXPECT_EQ(ticks.Next(), tick);

    ticks.currentTick = ProgramMs(2024, 12, 1); // 12 + 3 gives March of the next year
    EXPECT_EQ(ticks.Next(), ProgramMs(2025, 3, 1));
    // Only the count is changed and step still holds three months, so this shows that Next goes by
    // unitKind and unitCount for calendar units.
    ticks.unitCount = 1;
    ticks.currentTick = ProgramMs(2024, 12, 1);
    EXPECT_EQ(ticks.Next(), ProgramMs(2025, 1, 1));

    // Five is added to the year number. Adding five nominal years of 366 days would overshoot
    // 2024-01-01 by four days, as the span has 1826 days and not 1830.
    ticks.unitKind = TimeTickIterator::Years;
    ticks.unitCount = 5;
    ticks.currentTick = ProgramMs(2019, 1, 1);
    EXPECT_EQ(ticks.Next(), ProgramMs(2024, 1, 1));

    // Start replaces the kind and count set by hand above. The step becomes 6 h and the first tick
    // 18:00 of the day before, so the next one is midnight.
    minStep = 4 * 3600000.0;
    ticks.Start(ProgramMs(2024, 5, 17, 10), minStep);
    EXPECT_EQ(ticks.Next(), ProgramMs(2024, 5, 17, 0));
}

TEST(TimeTickIteratorTest, AnUnboundedAxisSaturatesTheStep) {
    TimeTickIterator ticks;
    ticks.Reset();
    // The number of years needed is far beyond an int, so the count stops at INT32_MAX, and the
    // step handed back is that many nominal years.
    double minStep = 1e300;
    ticks.Start(ProgramMs(2024, 5, 17), minStep);
    EXPECT_EQ(ticks.unitKind, TimeTickIterator::Years);
    EXPECT_EQ(ticks.unitCount, INT32_MAX);
    EXPECT_EQ(minStep, INT32_MAX * kYear);
    minStep = 700;
    ticks.Start(-DBL_MAX, minStep);
    // A start below the int64 range counts as INT64_MIN ms. From there the usual way applies:
    // whole seconds by integer division, two steps back, then milliseconds again.
    EXPECT_EQ(ticks.currentTick, (double(INT64_MIN / 1000) - 2) * 1000);
}

struct LabelCase {
    const char* name;
    // A function and not a value, so that each case builds its own settings.
    RegionalSettings (*locale)();
    double span, step;
    // Has a say in the cases with a negative span: there 1 and 3 give label kind 1, the date
    // alone, 4, 7 and 8 give kind 6, and 0 and 2 give kind 0, date and time down to milliseconds.
    // The other cases pass 0 and get their kind from span and step.
    int fixedKind;
    double time;
    // The label kind, numbered apart from the iterator's unitKind.
    int kind;
    const char* caption;
    const char* text;
};

TEST(TimeAxisLabelFormatTest, ChooseAndFormat) {
    // Month, day, hour, minute, second and millisecond all differ, so a swapped or misplaced part
    // shows in the text.
    const double t = ProgramMs(2024, 5, 17, 6, 1, 5, 42);
    // Span and step decide together. A span of 2 h gives hh:mm at a step of 10 min, but adds the
    // date at 1 h; 30 s gives mm:ss at 5 s and needs milliseconds at 500 ms.
    const LabelCase cases[] = {
        {"2 days at 6 h", DayMonthYear, 2 * kDay, 6 * 3600000.0, 0, ProgramMs(2024, 5, 17, 6), 4,
         "DD.MM hh:mm", "17.05 06:00"},
        {"250 ms", DayMonthYear, 250, 10, 0, 7, 12, "ms", "007"},
        {"800 ms", DayMonthYear, 800, 100, 0, t, 11, "ss.ms", "05.042"},
        {"30 s at 500 ms", DayMonthYear, 30000, 500, 0, t, 10, "mm:ss.ms", "01:05.42"},
        {"30 s at 5 s", DayMonthYear, 30000, 5000, 0, t, 9, "mm:ss", "01:05"},
        {"30 min at 30 s", DayMonthYear, 1800000, 30000, 0, t, 8, "hh:mm:ss", "06:01:05"},
        {"30 min at 1 min", DayMonthYear, 1800000, 60000, 0, t, 7, "hh:mm", "06:01"},
        {"2 h at 10 min", DayMonthYear, 7200000, 600000, 0, t, 7, "hh:mm", "06:01"},
        {"2 h at 1 h", DayMonthYear, 7200000, 3600000, 0, t, 4, "DD.MM hh:mm", "17.05 06:01"},
        {"10 days at 12 h, M-D-Y", MonthDayYear, 10 * kDay, 12 * 3600000.0, 0, t, 4, "MM/DD hh:mm",
         "05/17 06:01"},
        {"10 days at 1 day, M-D-Y", MonthDayYear, 10 * kDay, kDay, 0, t, 3, "MM/DD", "05/17"},
        {"60 days at 10 days, M-D-Y", MonthDayYear, 60 * kDay, 10 * kDay, 0, t, 3, "MM/DD", "05/17"},
        {"60 days at 1 month, M-D-Y", MonthDayYear, 60 * kDay, kMonth, 0, t, 1, "MM/DD/YYYY", "05/17/2024"},
        {"2 years, Y-M-D", YearMonthDay, 2 * kYear, 3 * kMonth, 0, t, 1, "YYYY-MM-DD", "2024-05-17"},
        {"10 days at 1 day, Y-M-D", YearMonthDay, 10 * kDay, kDay, 0, t, 3, "MM-DD", "05-17"},
        {"1 day at 1 h, Y-M-D", YearMonthDay, kDay - 1, 3600000, 0, t, 4, "MM-DD hh.mm", "05-17 06.01"},
        {"negative span, fixed 1", DayMonthYear, -1, 0, 1, t, 1, "DD.MM.YYYY", "17.05.2024"},
        {"negative span, fixed 3", MonthDayYear, -1, 0, 3, t, 1, "MM/DD/YYYY", "05/17/2024"},
        {"negative span, fixed 4", DayMonthYear, -1, 0, 4, t, 6, "DD.MM.YYYY hh:mm", "17.05.2024 06:01:05"},
        {"negative span, fixed 7", YearMonthDay, -1, 0, 7, t, 6, "YYYY-MM-DD hh.mm", "2024-05-17 06.01.05"},
        {"negative span, fixed 8", MonthDayYear, -1, 0, 8, t, 6, "MM/DD/YYYY hh:mm", "05/17/2024 06:01:05"},
        {"negative span, fixed 0", DayMonthYear, -1, 0, 0, t, 0, "DD.MM.YYYY hh:mm:ss.ms",
         "17.05.2024 06:01:05.042"},
        {"negative span, fixed 2", YearMonthDay, -1, 0, 2, t, 0, "YYYY-MM-DD hh.mm.ss.ms",
         "2024-05-17 06.01.05.042"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be in place before Choose and last through Format, since the expected date order
        // and separators are those of these settings.
        ScopedRegionalSettings regional(c.locale());
        TimeAxisLabelFormat format;
        QString caption;
        format.Choose(c.span, c.step, &caption, c.fixedKind);
        EXPECT_EQ(format.GetKind(), c.kind);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        QString text;
        format.Format(c.time, &text);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST(TimeAxisLabelFormatTest, FreshFormatAndDatePatterns) {
    const TimeAxisLabelFormat format;
    EXPECT_EQ(format.GetKind(), 0);
    EXPECT_TRUE(format.dateSeparator.isEmpty() && format.timeSeparator.isEmpty());
    EXPECT_TRUE(format.fullDateCaption.isEmpty() && format.shortDateCaption.isEmpty());
    EXPECT_EQ(format.dateOrder[0] + format.dateOrder[1] + format.dateOrder[2], 0);
    // Each argument names the part that stands in that place, with 0 for the year, the only part
    // printed with four digits. So (1, 2, 0) puts the year last, not in the middle. The %s between
    // them take the separators.
    EXPECT_EQ(FormatDatePattern(0, 1, 2), u"%04d%s%02d%s%02d");
    EXPECT_EQ(FormatDatePattern(2, 1, 0), u"%02d%s%02d%s%04d");
    EXPECT_EQ(FormatDatePattern(1, 2, 0), u"%02d%s%02d%s%04d");
}

// Number ticks --------------------------------------------------------------------------------

struct NumberLocale {
    const char* name;
    RegionalSettings settings;
    const char* processLocale;
};

class NumberAxisLabelFormatTest : public ::testing::TestWithParam<NumberLocale> {};

// The English text in the locale's signs: "," is the thousands separator, "." the decimal one
// and "-" the negative sign; an exponent text keeps its printed signs but the point.
QString InLocale(const char* english, const RegionalSettings& settings, bool exponent) {
    // With the Swedish settings "-1,234.50" gets U+2212 in front, a no-break space after the 1 and
    // a decimal comma. The exponent text "-2.50e-04" only has its point changed and becomes
    // "-2,50e-04".
    QString out;
    for (QChar c : QString::fromUtf8(english)) {
        // One pass over the English text, so an inserted sign is never looked at again. Replacing
        // one sign after the other would spoil German, where the comma turns into a point and the
        // point into a comma.
        if (c == u'.')
            out += settings.decimalSeparator;
        else if (c == u',' && !exponent)
            out += settings.thousandSeparator;
        else if (c == u'-' && !exponent)
            out += settings.negativeSign;
        else
            out += c;
    }
    return out;
}

TEST_P(NumberAxisLabelFormatTest, Format) {
    // Sets the locale of the whole process for the length of the test. Where the system lacks it,
    // the test is skipped, not failed.
    testsupport::ScopedLocale process(GetParam().processLocale);
    if (!process.ok())
        GTEST_SKIP() << GetParam().processLocale << " is not installed";
    const RegionalSettings& settings = GetParam().settings;
    ScopedRegionalSettings regional(settings);
    // Rounding comes before grouping: 999.96 with one decimal becomes 1000.0 and so gets a
    // separator. The value 2^53 is still grouped, while 1e20, too large for a 64-bit integer, is
    // printed as plain digits.
    struct Case {
        double value;
        // A nonzero exponent is printed behind the value, which is not rescaled: 1.5 with 3 gives
        // 1.50e+03. With 0 there is no exponent part. A grouping of 0 leaves out the thousands
        // separators.
        int decimals, exponent, grouping;
        const char* english;
    } const cases[] = {
        {7654321.5, 1, 0, 1, "7,654,321.5"},
        {999, 0, 0, 1, "999"},
        {1000, 0, 0, 1, "1,000"},
        {1000, 0, 0, 0, "1000"},
        {1000000, 0, 0, 1, "1,000,000"},
        {999.96, 1, 0, 1, "1,000.0"},
        {-0.5, 1, 0, 1, "-0.5"},
        {0.25, 2, 0, 1, "0.25"},
        {56.99999999999999, 0, 0, 1, "57"},
        {1.999, 2, 0, 1, "2.00"},
        {-1234.5, 2, 0, 1, "-1,234.50"},
        {1.5, 2, 3, 1, "1.50e+03"},
        {-2.5, 2, -4, 1, "-2.50e-04"},
        {1.5, 12, 0, 1, "1.500000000"}, // decimals 12 are stored as 9
        {1.5, -3, 0, 1, "2"},
        // Integer parts beyond 32 bits, and one beyond 64.
        {3000000000.0, 0, 0, 1, "3,000,000,000"},
        {-3000000000.5, 1, 0, 1, "-3,000,000,000.5"},
        {9007199254740992.0, 0, 0, 1, "9,007,199,254,740,992"},
        {1e20, 0, 0, 1, "100000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        NumberAxisLabelFormat format;
        format.Setup(c.decimals, c.exponent, c.grouping);
        QString text;
        format.Format(c.value, &text);
        EXPECT_EQ(text, InLocale(c.english, settings, c.exponent != 0));
    }
    NumberAxisLabelFormat format;
    // Setup limits the decimals to 0 to 9, here from both sides.
    format.Setup(12, 0, 1);
    EXPECT_EQ(format.decimals, 9);
    format.Setup(-1, 0, 1);
    EXPECT_EQ(format.decimals, 0);
    // The sign is a copy in the format, equal to that of the settings in force when Setup ran.
    EXPECT_EQ(format.negativeSign, settings.negativeSign);
}

// German swaps the two separators of English, and Swedish brings signs outside ASCII. The last
// entry has English settings under a process locale with a decimal comma: the text must follow the
// settings, whatever the C library would print. The names become part of the test names, so they
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Locales, NumberAxisLabelFormatTest,
    ::testing::Values(
        NumberLocale{"English", {".", ",", "M/d/yyyy", "h:mm:ss tt"}, "C"},
        NumberLocale{"German", {",", ".", "dd.MM.yyyy", "HH:mm:ss"}, "C"},
        NumberLocale{"Swedish", {",", "\u00a0", "yyyy-MM-dd", "HH:mm:ss", "\u2212"}, "C"},
        NumberLocale{"EnglishUnderCommaDecimalProcess", {".", ",", "M/d/yyyy", "h:mm:ss tt"}, "de_DE.UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegionalSettingsTest, NegativeSignComesFromTheLocale) {
    EXPECT_EQ(RegionalSettings{}.negativeSign, u"-");
    EXPECT_EQ(LocaleRegionalSettings(QLocale(QStringLiteral("en_US"))).negativeSign, u"-");
    // Compared with what QLocale itself reports, so the check doesn't depend on which minus sign
    // Qt's locale data holds for Swedish.
    const QLocale swedish(QStringLiteral("sv_SE"));
    EXPECT_EQ(LocaleRegionalSettings(swedish).negativeSign, swedish.negativeSign());
}

TEST(ThousandsGroupingFlagTest, IsOnFromStartUp) {
    // Reads the shared flag itself, so a test in the same process that changes it has to put it
    // back.
    EXPECT_EQ(ThousandsGroupingFlag, 1);
}

} // namespace
