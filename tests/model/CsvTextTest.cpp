/*
 * Checks the pieces of text that CSV exports are built from: numbers, times, name and value items,
 * and column headings with units. Many pieces are requested through two functions, one starting
 * with Csv and one with FormatCsv, which must agree. A table of fixed numbers is backed by
 * generated ones that are compared with FormatNumberLocaleOpt. The detection texts in headings
 * come from the global g_strCommon, which one test loads from a language file and must reset
 * before it ends.
 */
#include "model/cells/csv/CsvText.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace k220;

TEST(CsvText, NumberTexts) {
    struct Case {
        double x;
        const char* text;
    };
    // The cases keep five significant digits, at most five decimals and no trailing zeros. Whole
    // digits stay complete in the millions, as in 2345679; the larger cases use exponents in steps
    // of three: 4.56789e7 is 45.6789 million, rounded to 45.679e+06. Values that round to nothing
    // give 0.0 without a sign.
    const Case cases[] = {
        // The helpers' own cases.
        {0, "0.0"},
        {-1e-6, "0.0"},
        {4e-6, "0.0"},
        {2.0, "2"},
        {0.5, "0.5"},
        {1.2345e-4, "0.00012"},
        {123.456, "123.46"},
        {-2.5, "-2.5"},
        {99999.4, "99999"},
        {1000000.4, "1000000"},
        {1.5e7, "15e+06"},
        {3.4567e8, "345.67e+06"},
        {1.5e9, "1.5e+09"},
        {2e7, "20e+06"},
        // The worked results of the cell exports.
        {876.54321, "876.54"},
        {0.0246813, "0.02468"},
        {3, "3"},
        {45, "45"},
        {2345678.9, "2345679"},
        {1.25e7, "12.5e+06"},
        {4.56789e7, "45.679e+06"},
        {2.5e8, "250e+06"},
        {1e9, "1e+09"},
        {0.000004, "0.0"},
        // Negative numbers in every form.
        {-1.5e7, "-15e+06"},
        {-0.25, "-0.25"},
        {-123456, "-123456"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvNumberText(c.x), QString::fromLatin1(c.text)) << c.x;
        EXPECT_EQ(FormatCsvNumber(c.x), CsvNumberText(c.x));
    }
    // The user's separators never reach the files.
    {
        // German number format would turn 1234.5 into 1.234,5, so a formatter that follows the
        // locale fails here.
        testsupport::ScopedLocale german("de_DE.UTF-8");
        EXPECT_EQ(CsvNumberText(1234.5), "1234.5");
    }
    // NaN and the infinities bypass the rounding rules and come out as %g prints them. The
    // expected text is computed, so its spelling follows FormatString.
    for (const double x :
         {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(CsvNumberText(x), FormatString(u"%g", x));
}

TEST(CsvText, TimesAndItems) {
    // The third field is the day of the week, which the conversion ignores; the date is 5 March. A
    // tick is 100 ns, so the 9000 ticks added below are 0.9 ms.
    SYSTEMTIME st{2024, 3, 0, 5, 7, 8, 9, 123};
    const uint64_t ticks = SystemTimeToFileTimeValue(st) + 9000; // 123.9 ms: the fraction is dropped
    EXPECT_EQ(CsvTimeText(ticks), "2024-03-05 07:08:09.123");
    EXPECT_EQ(FormatCsvTime(ticks), "2024-03-05 07:08:09.123");
    EXPECT_EQ(CsvTimeItem(CsvNameDate, ticks), "date:2024-03-05 07:08:09.123");
    EXPECT_EQ(FormatCsvNameTime(CsvNameDate, ticks), "date:2024-03-05 07:08:09.123");

    // The name differs between machines, so the expected text is built at run time.
    EXPECT_EQ(CsvUserItem(), "user:" + GetComputerNameText());
    EXPECT_EQ(GetCsvUserText(), CsvUserItem());
    EXPECT_EQ(CsvIntItem(CsvNameSample, 0), "sample:0");
    EXPECT_EQ(CsvIntItem(CsvNameSample, -12), "sample:-12");
    EXPECT_EQ(FormatCsvNameCount(CsvNameSample, 4096), "sample:4096");
    EXPECT_EQ(FormatCsvNameCount(CsvNameSample, 0xFFFFFFFFu), "sample:-1"); // as "%d" prints it
    EXPECT_EQ(IntText(-7), "-7");
    EXPECT_EQ(FormatCsvInt(2147483647), "2147483647");
    EXPECT_EQ(CsvTextItem(QStringLiteral("k"), QStringLiteral("v")), "k:v");
    EXPECT_EQ(FormatCsvNameValue(QStringLiteral("k"), QStringLiteral("v")), "k:v");
    // 24.99999 rounds to 25.000 at five digits, and the trailing zeros are dropped.
    EXPECT_EQ(CsvNumberItem(CsvNameSpeedHz, 24.99999), "speedHz:25");
    EXPECT_EQ(FormatCsvNameNumber(CsvNameSpeedHz, 0), "speedHz:0.0");
    EXPECT_EQ(CsvNumberUnitItem(CsvNameSpeed, 1500, UnitRpm), "speed:1500 RPM");
    EXPECT_EQ(FormatCsvNameNumberUnit(CsvNameSpeed, 1500, UnitRpm), "speed:1500 RPM");
}

TEST(CsvText, ColumnItems) {
    EXPECT_EQ(CsvBracketItem(CsvNameDate, CsvTimePattern), "date[YYYY-MM-DD hh:mm:ss.ms]");
    EXPECT_EQ(FormatCsvColumnName(CsvNameDate, CsvTimePattern), "date[YYYY-MM-DD hh:mm:ss.ms]");
    // UnitNone leaves the brackets empty, whereas the heading without a unit writes a dash in
    // them.
    EXPECT_EQ(CsvUnitColumn(CsvNameAmplitude, UnitNone), "amplitude[]");
    EXPECT_EQ(CsvUnitColumn(CsvNameFrequency, UnitHz), "frequency[Hz]");
    EXPECT_EQ(FormatCsvColumnNameUnit(CsvNameTime, UnitMillisecond), "time[ms]");
    EXPECT_EQ(CsvNoUnitColumn(CsvNameCoherence), "coherence[-]");
    EXPECT_EQ(FormatCsvColumnNameNoUnit(CsvNameOrder), "order[-]");
    // The two units are joined by a double slash, which stays distinct from the single one inside
    // mm/s.
    EXPECT_EQ(CsvUnitRatioColumn(CsvNameAmplitude, UnitMmPerS, UnitNewton), "amplitude[mm/s//N]");
    EXPECT_EQ(FormatCsvColumnNameRatio(CsvNameAmplitude, UnitMmPerS, UnitNewton), "amplitude[mm/s//N]");
    EXPECT_EQ(CsvUnitDetectColumn(CsvNameAmplitude, UnitMmPerS, 0),
              CsvUnitColumn(CsvNameAmplitude, UnitMmPerS));
    const char* detections[] = {"amplitude[mm/s]",     "amplitude[mm/s RMS]",   "amplitude[mm/s 0-P]",
                                "amplitude[mm/s P-P]", "amplitude[mm/s Crest]", "amplitude[mm/s Kurtosis]",
                                "amplitude[mm/s Avg]", "amplitude[mm/s Max]",   "amplitude[mm/s -]",
                                "amplitude[mm/s -]"};
    // The code is the index into the table. Code 0 adds nothing to the unit, 1 to 7 have a text,
    // and 8, 9 and -1 fall back to a dash.
    for (int code = 0; code <= 9; ++code) {
        EXPECT_EQ(CsvUnitDetectColumn(CsvNameAmplitude, UnitMmPerS, code),
                  QString::fromLatin1(detections[code]));
        EXPECT_EQ(FormatCsvColumnNameDetect(CsvNameAmplitude, UnitMmPerS, code),
                  QString::fromLatin1(detections[code]));
    }
    EXPECT_EQ(CsvUnitDetectColumn(CsvNameAmplitude, UnitMmPerS, -1), "amplitude[mm/s -]");
    EXPECT_EQ(CsvUnitDetectColumn(CsvNameAmplitude, UnitG, 2), "amplitude[g 0-P]");

    // The vocabulary, as the files and the import read it.
    EXPECT_EQ(CsvSeparator, "; ");
    EXPECT_EQ(CsvCommentPrefix, "// ");
    EXPECT_TRUE(CsvHeaderPrefix.isEmpty());
    const QString names[] = {CsvNameSample, CsvNameDate,      CsvNameTime,       CsvNameFrequency,
                             CsvNameOrder,  CsvNameAmplitude, CsvNameAmplitude2, CsvNameAmplitude3,
                             CsvNamePhase,  CsvNameCoherence, CsvNameReal,       CsvNameImag,
                             CsvNameSpeed,  CsvNameSpeedHz,   CsvNameX,          CsvNameY,
                             CsvNameA,      CsvNameB,         CsvNameMin,        CsvNameMax};
    // Joining the names checks spelling and order in one comparison; the import depends on the
    // same words.
    EXPECT_EQ(
        QStringList(std::begin(names), std::end(names)).join(u','),
        "sample,date,time,frequency,order,amplitude,amplitude2,amplitude3,phase,coherence,real,imag,speed,"
        "speedHz,x,y,a,b,min,max");
}

TEST(CsvText, LanguageFileChangesTheDetectionText) {
    testsupport::TempFolder dir;
    const QString lng = dir.file(QStringLiteral("test.lng"));
    ASSERT_TRUE(testsupport::WriteBytes(lng, "[Common]\r\nRMS=Effektivwert\r\n"));
    // The file defines RMS alone, so code 2 must still give the built-in text. Without the second
    // load below, later tests in the same process would see the German word.
    g_strCommon.LoadFromFile(lng);
    EXPECT_EQ(CsvUnitDetectColumn(CsvNameAmplitude, UnitMmPerS, 1), "amplitude[mm/s Effektivwert]");
    EXPECT_EQ(CsvUnitDetectColumn(CsvNameAmplitude, UnitMmPerS, 2), "amplitude[mm/s 0-P]");
    g_strCommon.LoadFromFile(dir.file(QStringLiteral("missing.lng"))); // back to the built-in texts
    EXPECT_EQ(CsvUnitDetectColumn(CsvNameAmplitude, UnitMmPerS, 1), "amplitude[mm/s RMS]");
}

// The buffer form that the export files use gives the text of the locale-free formatter for
// numbers of every size and sign.
TEST(CsvText, NumberCharsMatchTheFormatter) {
    // A fixed seed and unsigned arithmetic that wraps around give the same numbers on each run.
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits give a mantissa from 0 to just under 1, and the exponent runs from -20
        // to 19.
        const double mantissa = double(seed >> 8) / double(1u << 24);
        const int exponent = int(seed % 40) - 20;
        const double x = (seed & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
        char text[kCsvNumberChars];
        // The text is taken by the returned length, so the test does not rely on a terminating
        // zero.
        const size_t n = CsvNumberChars(x, text);
        EXPECT_EQ(QString::fromLatin1(text, qsizetype(n)),
                  FormatNumberLocaleOpt(x, 5, true, false, false, true))
            << x;
    }
    // Values at rounding borders, such as 0.999995, where a carry can run through all the digits,
    // and 9999999.5, just below the switch to exponents.
    for (const double x : {9999999.5, 9999995.0, 0.000005, -0.000005, 1e300, 123456.5, 0.999995})
        EXPECT_EQ(CsvNumberText(x), FormatNumberLocaleOpt(x, 5, true, false, false, true)) << x;
}
