/*
 * Checks the conversions between numbers and text in both directions: significant digits, fixed
 * decimals, grouped integers, typed input and lists. The parameterised tests repeat under the
 * process locales instantiated near the end, since the results must depend only on the regional
 * settings a test installs. ScopedRegionalSettings installs German or English separators until its
 * scope ends. The later tests cover the keeping of those separators, the splitting of digit runs,
 * and a count of decimals that must agree with the formatted text.
 */
#include "core/NumberText.h"

#include "core/LocaleTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using NumberTextTest = ProcessLocaleTest;

// trim drops trailing zeros; smallExponent allows exponent form for values below 0.001.
struct SignificantCase {
    double x;
    int digits;
    bool trim, smallExponent;
    const char* expected;
};

TEST_P(NumberTextTest, SignificantDigits) {
    // Exponents are multiples of three, so 23456789 becomes 23.46e+06, and 2345678 is still
    // written out. Digits left over from the whole part become decimals: 12.3456 with 4 gives
    // 12.35. They are counted before rounding, so 999.99 gets one decimal and then carries to
    // 1000.0.
    const std::vector<SignificantCase> cases = {
        {2345.6789, 4, true, false, "2346"},
        {12.3456, 4, true, false, "12.35"},
        {0.5, 4, true, false, "0.5"},
        {0.00023456, 4, true, false, "0.0002"},
        {0.00023456, 4, true, true, "234.6e-06"},
        {0.001, 4, true, true, "0.001"},
        {0.000999, 3, true, true, "999e-06"},
        {0.5, 4, false, false, "0.5000"},
        {2345678, 4, false, false, "2345678"},
        {23456789, 4, false, false, "23.46e+06"},
        {1e9, 4, false, false, "1.000e+09"},
        {1e9, 4, true, false, "1e+09"},
        {0, 4, false, false, "0.0000"},
        {-0.0, 4, false, false, "-0.0000"},
        {0, 4, true, false, "0"},
        {1000, 3, true, false, "1000"},
        {999.99, 4, false, false, "1000.0"},
        {DBL_MAX, 4, false, false, "179.8e+306"},
        {-2345.6789, 4, true, false, "-2346"},
        {-1e-12, 10, true, false, "-0"},
        {5e-324, 3, true, true, "4.94e-324"},
    };
    // German settings are in force on purpose: the expected texts keep the point and have no
    // grouping, so this form must ignore them.
    const ScopedRegionalSettings german(GermanSettings());
    for (const SignificantCase& c : cases) {
        const QString text = FormatNumberSignificant(c.x, c.digits, c.trim, c.smallExponent);
        EXPECT_EQ(text.toStdString(), c.expected) << c.x << " digits " << c.digits;
        // With both of its last flags off, the optional form must give the same text.
        EXPECT_EQ(FormatNumberLocaleOpt(c.x, c.digits, c.trim, c.smallExponent, false, false), text);
    }
}

struct LocaleCase {
    bool german;
    double x;
    int digits;
    bool trim, smallExponent;
    const char* expected;
};

TEST_P(NumberTextTest, LocaleForms) {
    // Zero keeps one decimal even when trimmed, and a tiny negative value loses its sign: -1e-12
    // gives 0,0, where the plain form gives -0. Exponent forms use the user's decimal separator
    // too.
    const std::vector<LocaleCase> cases = {
        {true, 2345678.5, 10, true, false, "2.345.678,5"},
        {true, 0, 10, true, false, "0,0"},
        {true, -1e-12, 10, true, false, "0,0"},
        {true, 1e9, 10, true, false, "1e+09"},
        {true, 12345678.9, 10, true, false, "12,3456789e+06"},
        {true, -1234.5, 6, false, false, "-1.234,50"},
        {false, 2345678.5, 10, true, false, "2,345,678.5"},
        {false, 0.00023456, 4, true, true, "234.6e-06"},
        {false, 0, 3, false, false, "0.000"},
    };
    for (const LocaleCase& c : cases) {
        const ScopedRegionalSettings settings(c.german ? GermanSettings() : EnglishSettings());
        EXPECT_EQ(FormatNumberLocale(c.x, c.digits, c.trim, c.smallExponent).toStdString(), c.expected)
            << c.x;
    }
    const ScopedRegionalSettings german(GermanSettings());
    // The last flag chooses 0.0 over 0 for a trimmed zero. With the flag before it off, the point
    // is used and nothing is grouped, even under German settings.
    EXPECT_EQ(FormatNumberLocaleOpt(0, 4, true, false, false, true), u"0.0"_s);
    EXPECT_EQ(FormatNumberLocaleOpt(0, 4, true, false, true, false), u"0"_s);
    EXPECT_EQ(FormatNumberLocaleOpt(2345678.5, 10, true, false, false, true), u"2345678.5"_s);
}

TEST_P(NumberTextTest, FixedAndGroupedForms) {
    {
        const ScopedRegionalSettings english(EnglishSettings());
        EXPECT_EQ(FormatFixedLocale(2345678.891, 2), u"2,345,678.89"_s);
        EXPECT_EQ(FormatFixedLocale(-123.4, 2), u"-123.40"_s);
        EXPECT_EQ(FormatFixedLocale(-2345, 2), u"-2,345.00"_s);
        EXPECT_EQ(FormatFixedLocale(1234, 0), u"1,234"_s);
        EXPECT_EQ(FormatIntGrouped(1234567), u"1,234,567"_s);
    }
    const ScopedRegionalSettings german(GermanSettings());
    // 1234567.25 is exact in binary and so a true tie, which goes to the even digit 2.
    EXPECT_EQ(FormatFixedLocale(1234567.25, 1), u"1.234.567,2"_s);
    EXPECT_EQ(FormatIntGrouped(-2345678), u"-2.345.678"_s);
    EXPECT_EQ(FormatIntGrouped(999), u"999"_s);
    EXPECT_EQ(FormatIntGrouped(0), u"0"_s);
    // The magnitude 2147483648 doesn't fit in an int, so negating the value first would overflow.
    EXPECT_EQ(FormatIntGrouped(INT_MIN), u"-2.147.483.648"_s);
    EXPECT_EQ(FormatUIntGrouped(4294967295u), u"4.294.967.295"_s);
}

TEST_P(NumberTextTest, TrimmedDecimalsIgnoreTheUsersSettings) {
    const ScopedRegionalSettings german(GermanSettings());
    // One decimal is the least written, so 2.75 with 0 gives 2.8 and 100 gives 100.0. Infinity,
    // and a value too long to write such as 1e300 with 60 decimals, become 0.0.
    const std::vector<std::tuple<double, int, const char*>> cases = {
        {2.5, 3, "2.5"},
        {100, 3, "100.0"},
        {0.001, 3, "0.001"},
        {-1.25, 3, "-1.25"},
        {2.75, 0, "2.8"},
        {0, 3, "0.0"},
        {1234567.126, 2, "1234567.13"},
        {0.0004, 3, "0.0"},
        {HUGE_VAL, 2, "0.0"},
        {1e300, 60, "0.0"},
    };
    for (const auto& [x, decimals, expected] : cases)
        EXPECT_EQ(FormatDecimalsTrimmed(x, decimals).toStdString(), expected) << x;
    // As a double 0.1f is slightly more than 0.1; three decimals hide the difference.
    EXPECT_EQ(FormatFloatDecimalsTrimmed(0.1f, 3), u"0.1"_s);
}

// value is what the output must hold, also after a failure, where it is 0.
struct NumberTextParseCase {
    bool german;
    const char* text;
    bool ok;
    double value;
};

TEST_P(NumberTextTest, ReadsTypedDoubles) {
    // Thousand separators and spaces are dropped before reading, so under German settings 1.5 is
    // 15. A second decimal separator is an error in German, while in English 1,2,3 has only
    // grouping commas and gives 123. Reading 1-2 stops at the sign and still succeeds, but letters
    // after the number fail.
    const std::vector<NumberTextParseCase> cases = {
        {true, "2.345,5", true, 2345.5}, {true, "1.5", true, 15},     {true, "1,2,3", false, 0},
        {true, "-0,25", true, -0.25},    {false, "1,2,3", true, 123}, {false, "2 345.5", true, 2345.5},
        {false, "12abc", false, 0},      {false, "", true, 0},        {false, "1e3", true, 1000},
        {false, "1-2", true, 1},         {false, "2.5", true, 2.5},   {false, "+.5E-1", true, 0.05},
    };
    for (const NumberTextParseCase& c : cases) {
        const ScopedRegionalSettings settings(c.german ? GermanSettings() : EnglishSettings());
        // Starts at 99 to show that a failed parse writes 0 and doesn't leave the old value.
        double d = 99;
        EXPECT_EQ(ParseDoubleText(QString::fromLatin1(c.text), d), c.ok) << c.text;
        EXPECT_EQ(d, c.value) << c.text;
        float f = 99;
        EXPECT_EQ(ParseFloatText(QString::fromLatin1(c.text), f), c.ok) << c.text;
        EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
        // Skipped for failed cases because TextToDouble is more lenient: it keeps the number at
        // the start, as 12,5abc below shows.
        if (c.ok) {
            EXPECT_EQ(TextToDouble(QString::fromLatin1(c.text)), c.value) << c.text;
        }
    }
    const ScopedRegionalSettings german(GermanSettings());
    EXPECT_EQ(TextToDouble(u"12,5abc"_s), 12.5);
    EXPECT_EQ(TextToFloat(u"x"_s), 0.f);
    double d = 0;
    // Reading stops at the comma and still succeeds with 1.
    EXPECT_TRUE(PlainTextToDouble(u"1,5"_s, d));
    EXPECT_EQ(d, 1.0); // no separators, "." only, whatever the locales say
    // Leading space and trailing characters are passed over: 2.5e1 is 25.
    EXPECT_TRUE(PlainTextToDouble(u" 2.5e1x"_s, d));
    EXPECT_EQ(d, 25.0);
    float f = 0;
    EXPECT_TRUE(PlainTextToFloat(u"0.5"_s, f));
    EXPECT_EQ(f, 0.5f);
}

TEST_P(NumberTextTest, ReadsTypedIntegers) {
    const ScopedRegionalSettings english(EnglishSettings());
    int32_t i = 99;
    // A decimal point makes the integer parse fail and clears the output, whereas an exponent
    // merely ends the number, so 1e3 below gives 1.
    EXPECT_FALSE(ParseIntText(u"12.5"_s, i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(ParseIntText(u"1e3"_s, i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(ParseIntText(u"-1,234,567"_s, i));
    EXPECT_EQ(i, -1234567);
    // Numbers out of range are held at the nearest limit and still count as read.
    EXPECT_TRUE(ParseIntText(u"99999999999"_s, i));
    EXPECT_EQ(i, INT32_MAX);
    EXPECT_TRUE(ParseIntText(u"-99999999999"_s, i));
    EXPECT_EQ(i, INT32_MIN);
    uint32_t u = 0;
    // The minus sign wraps around to the largest value, while a number that is too large is held
    // there.
    EXPECT_TRUE(ParseUIntText(u"-1"_s, u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(ParseUIntText(u"99999999999"_s, u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(ParseUIntText(u"x1"_s, u));
    EXPECT_EQ(u, 0u);
    EXPECT_EQ(TextToInt(u"12abc"_s), 12);
    EXPECT_EQ(TextToUInt(u"4 294 967 295"_s), 4294967295u);
    // Installed while the English settings are still in scope: the latest one counts, and the two
    // are undone in reverse order.
    const ScopedRegionalSettings german(GermanSettings());
    EXPECT_EQ(TextToInt(u"1.234"_s), 1234);
}

TEST_P(NumberTextTest, ReadsDoubleLists) {
    const ScopedRegionalSettings english(EnglishSettings());
    std::vector<double> values{7};
    // Values are appended, so the 7 stays in front, and those read before the bad item are kept
    // although the call fails.
    EXPECT_FALSE(ParseDoubleList(u"1;2;x"_s, u";"_s, values));
    EXPECT_EQ(values, (std::vector<double>{7, 1, 2}));
    values.clear();
    // An empty item between two separators counts as 0.
    EXPECT_TRUE(ParseDoubleList(u"1;;2"_s, u";"_s, values));
    EXPECT_EQ(values, (std::vector<double>{1, 0, 2}));
    // An empty text is a failure, not a list of one zero, and the values already there are
    // untouched.
    EXPECT_FALSE(ParseDoubleList(QString(), u";"_s, values));
    EXPECT_EQ(values.size(), 3u);
}

INSTANTIATE_PROCESS_LOCALES(NumberTextTest);

TEST(RegionalSettings, SettingTheProviderForgetsTheKeptSeparators) {
    {
        const ScopedRegionalSettings german(GermanSettings());
        EXPECT_EQ(GetLocaleDecimalSeparator(), u","_s);
        EXPECT_EQ(GetLocaleThousandSeparator(), u"."_s);
        // Replaces the provider after the German separators have been read and kept; the next read
        // must not return the old ones.
        const ScopedRegionalSettings english(EnglishSettings());
        EXPECT_EQ(GetLocaleDecimalSeparator(), u"."_s);
    }
    // Both scopes have ended, so the system's own separators must be back.
    EXPECT_EQ(GetLocaleDecimalSeparator(), QLocale::system().decimalPoint());
    int calls = 0;
    SetRegionalSettingsProvider([&calls] {
        ++calls;
        return GermanSettings();
    });
    // Two different separators and a grouped number are asked for, yet the provider runs just
    // once.
    GetLocaleDecimalSeparator();
    GetLocaleThousandSeparator();
    FormatIntGrouped(1234);
    EXPECT_EQ(calls, 1); // asked once, then kept
    // The lambda refers to the local calls, so it must be removed before the test returns.
    SetRegionalSettingsProvider({});
}

} // namespace

namespace {

TEST(FormatDecimalTrimmed, TrimsZerosAndThePoint) {
    // keepZero leaves one zero after the point, so 1 gives 1.0, but adds none when no decimals are
    // asked for. Zeros of the whole part stay: 100 isn't cut to 1. 2.5 without decimals is a tie
    // and goes to the even 2.
    const struct {
        double value;
        int decimals;
        bool keepZero;
        const char* expected;
    } cases[] = {
        {0.1, 2, false, "0.1"}, {0.25, 2, false, "0.25"}, {1, 2, false, "1"},    {10, 2, false, "10"},
        {1, 2, true, "1.0"},    {2.5, 0, false, "2"},     {100, 0, true, "100"}, {-0.5, 3, false, "-0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDecimalTrimmed(c.value, c.decimals, c.keepZero), QString::fromLatin1(c.expected))
            << c.value << " " << c.decimals;
}

} // namespace

namespace {

TEST(ParseIntegers, GivesTheRunsOfDecimalDigits) {
    // A minus sign is only a separator, so -12 gives 12. Leading zeros don't mean octal, 007 is 7,
    // and a run that is too large is held at INT32_MAX.
    const struct {
        const char* text;
        std::vector<int32_t> expected;
    } cases[] = {
        {"2024/3/1 12:05:07.250", {2024, 3, 1, 12, 5, 7, 250}},
        {"  -12abc007x", {12, 7}},
        {"", {}},
        {"no digits", {}},
        {"99999999999 1", {INT32_MAX, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntegers(QString::fromLatin1(c.text)), c.expected) << c.text;
    // Digits of other scripts separate as any other character.
    EXPECT_EQ(ParseIntegers(QStringLiteral("1\u0663"
                                           "2")),
              (std::vector<int32_t>{1, 2}));
}

// The decimals counted without the text agree with the text's, at every precision, on the
// record list's benchmark values, on halves and carries, and on a spread of magnitudes.
TEST(SignificantDecimalsShown, AgreesWithTheDecimalsOfTheText) {
    // The reference answer: the characters after the point in the trimmed text, 0 without a point,
    // and -1 for exponent forms and values that aren't finite.
    const auto fromText = [](double x, int digits, bool smallExponent) {
        const QString text = FormatNumberSignificant(x, digits, true, smallExponent);
        if (!std::isfinite(x) || text.contains(u'e'))
            return -1;
        const qsizetype point = text.indexOf(u'.');
        return point < 0 ? 0 : int(text.size() - point - 1);
    };
    std::vector<double> values = {0.0005,  0.9995,   1e-7,     12.5,      -12.5,     0.125,   -0.0005,
                                  9.9995,  99.995,   0.00015,  2.675,     1.005,     -0.9995, 999999.5,
                                  1499.5,  2999.999, 9999999., 12345678., 0.000999,  1e-300,  -1e-7,
                                  5e-324,  0.1,      0.3,      1.0 / 3.0, 2.0 / 3.0, 1e15,    123456.789,
                                  DBL_MAX, INFINITY, NAN,      -0.0};
    // 1.00 to 10.96 in hundredths, which crosses from one digit before the point to two.
    for (int i = 0; i < 997; ++i)
        values.push_back(1.0 + i * 0.01);
    // A fixed seed, so each run checks the same values. The unsigned product wraps modulo 2^64,
    // which is well defined.
    uint64_t seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits divided by 2^53 give an exact double from 0 up to but not including 1.
        const double mantissa = double(seed >> 11) / double(1ULL << 53);
        // Powers from -9 to 7, which reach both the small and the large exponent forms.
        const int exponent = int(seed % 17) - 9;
        const double x = (seed & 1 ? -1 : 1) * mantissa * std::pow(10.0, exponent);
        values.push_back(x);
        // Thousandths plus half a thousandth, such as 0.123 + 0.0005 = 0.1235, where a slight
        // error would tip the rounding.
        values.push_back(std::round(x * 1000) / 1000 + 0.0005); // next to a half
    }
    for (double x : values) {
        for (int digits = 0; digits <= 9; ++digits) {
            for (bool smallExponent : {false, true}) {
                // Zero is fixed at no decimals without asking the text; the comparison holds for
                // -0.0 too.
                const int expected = x == 0 ? 0 : fromText(x, digits, smallExponent);
                ASSERT_EQ(SignificantDecimalsShown(x, digits, smallExponent), expected)
                    << x << " at " << digits << (smallExponent ? " with" : " without") << " small exponents";
            }
        }
    }
}

} // namespace
