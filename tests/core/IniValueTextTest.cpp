/*
 * Checks the conversions between typed values and their ini text, with no file involved. The
 * parsers for doubles and dates report success and keep their output on failure, while those for
 * integers and lists return the value itself, with 0 or a shortened list for bad input. Formatted
 * texts are compared with fixed strings, and some are parsed again.
 */
#include "core/IniValueText.h"

#include "core/IniTestSupport.h"
#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The stored forms must not move with the process locale or the user's settings.
using IniValueTextTest = ProcessLocaleTest;

TEST_P(IniValueTextTest, Doubles) {
    // A number is read from the start and the rest ignored, so "2,5" gives 2 under the German
    // locale too. Numbers too large or too small for a double fail instead of becoming infinity or
    // 0.
    const std::vector<std::tuple<QString, bool, double>> cases = {
        {u"2.5abc"_s, true, 2.5},
        {u" -1.5"_s, true, -1.5},
        {u"2,5"_s, true, 2.0},
        {u"1e3"_s, true, 1000},
        {u""_s, false, 0},
        {u"abc"_s, false, 0},
        {u"1e999"_s, false, 0},
        {u"1e-999"_s, false, 0},
        {u"78"_s.insert(1, QChar(0)), true, 7}, // the text ends at its first NUL
    };
    for (const auto& [text, ok, value] : cases) {
        double out = -99;
        EXPECT_EQ(ParseIniDouble(text, out), ok) << text.toStdString();
        EXPECT_EQ(out, ok ? value : -99) << text.toStdString();
    }
    double out = 0;
    // The word inf is accepted, although the overflowing 1e999 above is refused.
    EXPECT_TRUE(ParseIniDouble(u"inf"_s, out));
    EXPECT_TRUE(std::isinf(out));

    EXPECT_EQ(FormatIniDouble(1.5), u"1.500000"_s);
    EXPECT_EQ(FormatIniDouble(-2.25), u"-2.250000"_s);
    EXPECT_EQ(FormatIniDouble(1e20), u"100000000000000000000.000000"_s);
    // Six decimals are stored, so anything below 0.0000005 is written as zero and its value is
    // lost.
    EXPECT_EQ(FormatIniDouble(0.0000004), u"0.000000"_s);
    EXPECT_TRUE(ParseIniDouble(FormatIniDouble(0.0000004), out));
    EXPECT_EQ(out, 0.0);
}

TEST_P(IniValueTextTest, Integers) {
    // 0 also stands for failure, so a caller cannot tell "x7" or 2147483648 from a stored 0.
    const std::vector<std::pair<QString, int>> cases = {
        {u"x7"_s, 0},
        {u"7x"_s, 7},
        {u"99999999999"_s, 0},
        {u" -12"_s, -12},
        {u"2147483647"_s, INT_MAX},
        {u"-2147483648"_s, INT_MIN},
        {u"2147483648"_s, 0},
        {u"+5"_s, 5},
        {u"1.9"_s, 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseIniInt(text), value) << text.toStdString();
}

TEST_P(IniValueTextTest, IntegerLists) {
    // Empty pieces are skipped, but the first piece that is no int ends the list: "1,x,3" gives 1
    // alone, and a number out of range acts the same way.
    const std::vector<std::pair<QString, std::vector<int>>> cases = {
        {u"1, 2,,3"_s, {1, 2, 3}},
        {u"1,x,3"_s, {1}},
        {u""_s, {}},
        {u",,,"_s, {}},
        {u",5,"_s, {5}},
        {u"-4"_s, {-4}},
        {u"1, 99999999999, 3"_s, {1}},
    };
    for (const auto& [text, values] : cases)
        EXPECT_EQ(ParseIniIntList(text), values) << text.toStdString();
    EXPECT_EQ(FormatIniIntList({}), QString());
    EXPECT_EQ(FormatIniIntList({-4}), u"-4"_s);
    EXPECT_EQ(FormatIniIntList({1, 2, 3}), u"1, 2, 3"_s);
    EXPECT_EQ(ParseIniIntList(FormatIniIntList({1, -2, 3})), (std::vector<int>{1, -2, 3}));
}

TEST_P(IniValueTextTest, DatesAndTimes) {
    const SYSTEMTIME expected = MakeSystemTime(2024, 3, 5, 7, 8, 9, 0, 6);
    for (const QString& text :
         {u"2024/3/5 7:8:9"_s, u"2024//03//05 07:08:09"_s, u"from 2024/03/05 07:08:09 on"_s}) {
        // The parser sets the milliseconds to 0 but not the day of the week: the 500 must vanish,
        // the 6 must stay.
        SYSTEMTIME t = MakeSystemTime(1, 1, 1, 1, 1, 1, 500, 6);
        EXPECT_TRUE(ParseIniDateTime(text, t)) << text.toStdString();
        EXPECT_EQ(t, expected) << text.toStdString();
    }
    for (const QString& text : {u"2024-03-05 07:08:09"_s, u"24/03/05 07:08:09"_s, u""_s}) {
        SYSTEMTIME t = MakeSystemTime(1, 2, 3, 4, 5, 6);
        EXPECT_FALSE(ParseIniDateTime(text, t)) << text.toStdString();
        EXPECT_EQ(t, MakeSystemTime(1, 2, 3, 4, 5, 6));
    }
    SYSTEMTIME odd;
    // Only the pattern is checked and not the ranges, so month 13 and hour 25 pass through as they
    // are.
    EXPECT_TRUE(ParseIniDateTime(u"2024/13/40 25:61:61"_s, odd));
    EXPECT_EQ(odd, MakeSystemTime(2024, 13, 40, 25, 61, 61));

    EXPECT_EQ(FormatIniDateTime(MakeSystemTime(2024, 3, 5, 7, 8, 9, 500)), u"2024/03/05 07:08:09"_s);
    // 1602 is the first year that is written. A date up to the end of 1601 counts as not set and
    // gives an empty text, as the zeroed SYSTEMTIME does.
    EXPECT_EQ(FormatIniDateTime(MakeSystemTime(1602, 1, 1, 0, 0, 0)), u"1602/01/01 00:00:00"_s);
    EXPECT_EQ(FormatIniDateTime(MakeSystemTime(1601, 12, 31, 23, 59, 59)), QString());
    EXPECT_EQ(FormatIniDateTime(SYSTEMTIME{}), QString());
}

INSTANTIATE_PROCESS_LOCALES(IniValueTextTest);

} // namespace
