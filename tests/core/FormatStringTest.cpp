/*
 * Compares printf-style formatting with exact expected texts, for results in QString and in 8-bit
 * strings. Each case formats its text while its list is being built, and ExpectAll then compares
 * the finished pairs. The number cases come from a function so that they can be formatted afresh
 * under a second locale. The later tests cover texts and characters, fields that don't fit their
 * arguments, the accepted forms of pattern, long results and the narrowing to 8-bit characters.
 */
#include "core/FormatString.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct Case {
    QString got;
    QString want;
};

// Uses EXPECT, so one wrong case doesn't hide those after it. The number printed on failure is the
// zero-based position in the list.
void ExpectAll(const std::vector<Case>& cases) {
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(cases[k].got, cases[k].want) << "case " << k;
}

enum Colour { Red = 3 };

// Reinterprets the 64 bits instead of converting the number, which is the way to get a NaN with a
// chosen sign and payload.
double Bits(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

const double kInf = std::numeric_limits<double>::infinity();

// Numbers as the Windows runtime prints them; run under the "C" and a comma-decimal locale.
std::vector<Case> NumberCases() {
    // Integers are cut to the width of the field: 70000 under %hd gives 70000 - 65536 = 4464, and
    // 4294967297 under %ld gives 1. Rounding works on the stored binary value: 2.675 lies slightly
    // below its decimal form and prints 2.67, while 5.25 is an exact tie and goes to the even 5.2.
    // A negative "*" width aligns left, and a negative "*" precision counts as none given. For
    // NaNs, 0xFFF8000000000000 alone prints as "-nan(ind)"; one more payload bit makes it "-nan",
    // and a clear quiet bit gives "nan(snan)".
    return {
        {FormatString("%d|%i", 42, -42), "42|-42"},
        {FormatString("[%5d][%-5d][%05d]", 42, 42, -42), "[   42][42   ][-0042]"},
        {FormatString("%+d % d %+d", 5, 5, -5), "+5  5 -5"},
        {FormatString("[%.3d][%08.3d][%.0d][%3.0d]", 7, 7, 0, 0), "[007][     007][][   ]"},
        {FormatString("%u %x %X %o", -1, 255, 255, 8), "4294967295 ff FF 10"},
        {FormatString("%#x %#X %#x %#o %#o", 255, 255, 0, 8, 0), "0xff 0XFF 0 010 0"},
        {FormatString("%08X %#010x %#5o", 0xBEEFu, 255, 8), "0000BEEF 0x000000ff   010"},
        {FormatString("%I64d %I64u", int64_t(-9000000000), std::numeric_limits<uint64_t>::max()),
         "-9000000000 18446744073709551615"},
        {FormatString("%lld %llu %llx", int64_t(-1), uint64_t(1) << 63, -1),
         "-1 9223372036854775808 ffffffffffffffff"},
        // %ld is 32-bit; %d of a wider value prints its low 32 bits, as on Windows.
        {FormatString("%ld %d %I32d %d", int64_t(4294967297), int64_t(-5), int64_t(0x100000005), 0xFFFFFFFFu),
         "1 -5 5 -1"},
        {FormatString("%hd %hu %hhu %hhd", 70000, -1, 257, 255), "4464 65535 1 -1"},
        {FormatString("%zu %Iu %jd %td", size_t(7), size_t(8), intmax_t(-9), ptrdiff_t(10)), "7 8 -9 10"},
        {FormatString("%d %d %d %d %c", true, 'A', Red, u'\u20ac', 'A'), "1 65 3 8364 A"},
        {FormatString("[%*d][%-*d][%*d]", 5, 42, 4, 7, -4, 7), "[   42][7   ][7   ]"},
        {FormatString("[%.*f][%.*f][%*.*f]", 2, 3.14159, -1, 1.5, 8, 3, 2.0), "[3.14][1.500000][   2.000]"},

        {FormatString("%f %f %F", 1.5, -0.0, 2.25f), "1.500000 -0.000000 2.250000"},
        // Exact digits, ties of exactly representable values to even.
        {FormatString("%.2f %.0f %.0f %.0f %.2f %2.1f", 2.675, 0.5, 1.5, 2.5, 0.125, 5.25),
         "2.67 0 2 2 0.12 5.2"},
        {FormatString("%.0f", 1e23), "99999999999999991611392"},
        {FormatString("%.20f", 0.1), "0.10000000000000000555"},
        {FormatString("%f", 1e20), "100000000000000000000.000000"},
        {FormatString("%e|%.0e|%E|%e", 1000.0, 1000.0, 1.5e-10, 1e100),
         "1.000000e+03|1e+03|1.500000E-10|1.000000e+100"},
        {FormatString("%+.3e % .2e %e", 12345.678, 0.0, -1e-300), "+1.235e+04  0.00e+00 -1.000000e-300"},
        {FormatString("%g %g %g %g %g %g", 1000.0, 1e6, 0.0001, 0.00001, 123456789.0, 100000.0),
         "1000 1e+06 0.0001 1e-05 1.23457e+08 100000"},
        {FormatString("%G %.3g %g %g %.17g %.15g", 1e-10, 3.14159, 0.0, 0.1f, 0.1, 0.1),
         "1E-10 3.14 0 0.1 0.10000000000000001 0.1"},
        {FormatString("%g %.2g %g", 9.9999999, 99.5, -2.5e-5), "10 1e+02 -2.5e-05"},
        {FormatString("%#g|%#.0f|%#.0e|%#x", 1.0, 1.0, 1.0, 1), "1.00000|1.|1.e+00|0x1"},
        // "#" keeps the point also where %g prints no fraction digits, and the octal zero of 0.
        {FormatString("%#g|%#.1g|%#.0g|%#.1G|%#010g|%#.0o|%#3.0o", 123456.0, 1.0, 2.5, 1e5, 100000.0, 0, 0),
         "123456.|1.|2.|1.E+05|000100000.|0|  0"},
        {FormatString("[%10.3f][%-10.3f][%010.3f][% f]", 3.14159, 3.14159, -3.14159, 1.0),
         "[     3.142][3.142     ][-00003.142][ 1.000000]"},
        {FormatString("%a|%A|%.1a|%a|%a", 1.0, 1.0, 1.5, 0.0, -2.0),
         "0x1.0000000000000p+0|0X1.0000000000000P+0|0x1.8p+0|0x0.0000000000000p+0|-0x1.0000000000000p+1"},
        {FormatString("%012.1a", 1.5), "0x00001.8p+0"},

        // The runtime's texts for infinities and NaNs: never zero-padded, no "0x".
        {FormatString("%f %f %e %g %a", kInf, -kInf, kInf, kInf, kInf), "inf -inf inf inf inf"},
        {FormatString("%F %E %G", kInf, -kInf, kInf), "INF -INF INF"},
        {FormatString("[%+f][%6f][%06f][%-6f][%.2f]", kInf, kInf, -kInf, kInf, kInf),
         "[+inf][   inf][  -inf][inf   ][inf]"},
        {FormatString("%f %f %f %f", std::numeric_limits<double>::quiet_NaN(), Bits(0xFFF8000000000000),
                      Bits(0xFFF8000000000001), std::numeric_limits<double>::signaling_NaN()),
         "nan -nan(ind) -nan nan(snan)"},
        {FormatString("%G %e %F", Bits(0xFFF8000000000000), Bits(0xFFF8000000000000),
                      Bits(0x7FF0000000000001)),
         "-NAN(IND) -nan(ind) NAN(SNAN)"},
    };
}

} // namespace

TEST(FormatString, PrintsNumbersAsTheWindowsRuntime) {
    ExpectAll(NumberCases());
}

TEST(FormatString, NeverUsesTheProcessLocale) {
    // Must come before NumberCases() is called, since the formatting happens inside that call and
    // not in the comparison.
    testsupport::ScopedLocale locale("de_DE.UTF-8");
    if (!locale.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Checks the decimal point once with ASSERT, so that a locale leak ends the test here instead
    // of failing many cases of the list.
    ASSERT_EQ(FormatStdString("%.1f", 0.5), "0.5");
    ExpectAll(NumberCases());
}

TEST(FormatString, PrintsTextsAndCharacters) {
    const QString abc = QStringLiteral("abc");
    const char16_t wide[] = u"wide";
    // Zero padding applies to texts and characters too: "%05s" of "abc" gives "00abc". A null text
    // becomes "(null)" before the precision cuts it, hence "(nu" for "%.3s". The sources with an
    // inner NUL are built with explicit lengths, otherwise the NUL would already have ended them
    // before the formatter saw it. "%hc" keeps the low byte, so 0x141 becomes 0x41, "A". Pointers
    // print as 16 upper-case hex digits without "0x", and a width of 20 adds four blanks.
    ExpectAll({
        {FormatString("%s|%5s|%-5s|%.2s|%05s", abc, abc, abc, abc, abc), "abc|  abc|abc  |ab|00abc"},
        {FormatString("%s %ls %ws %s %s %s", wide, abc, abc, QStringView(abc).mid(1), std::u16string(u"u16"),
                      u8"u8"),
         "wide abc abc bc u16 u8"},
        // 8-bit texts: %hs always, %S as the other width, and any text for %s.
        {FormatString("%hs %S %s %hs", "narrow", std::string("std"), QByteArray("qba"),
                      std::string_view("sv")),
         "narrow std qba sv"},
        {FormatString("%hs", "\xC4rger"), QString::fromUtf8("\u00c4rger")},
        {FormatString("%s", QString::fromUtf8("Gr\u00f6\u00dfe \u20ac")),
         QString::fromUtf8("Gr\u00f6\u00dfe \u20ac")},
        {FormatString("%s %s %hs %.3s", static_cast<const char*>(nullptr), nullptr, nullptr, nullptr),
         "(null) (null) (null) (nu"},
        // A text ends at its first NUL, as a C string would.
        {FormatString("[%s][%hs]", QString::fromUtf16(u"ab\0cd", 5), std::string("xy\0z", 4)), "[ab][xy]"},
        {FormatString("%c%c%c%c|%3c|%-3c|%03c", u'Z', 'A', 66, QChar(0x20AC), 'x', 'y', 'z'),
         QString::fromUtf8("ZAB\u20ac|  x|y  |00z")},
        {FormatString("%hc %C %c", 0x141, 'q', static_cast<char>(0xE9)), QString::fromUtf8("A q \u00e9")},
        // A NUL written by %c ends the result.
        {FormatString("ab%cde", 0), "ab"},
        {FormatString("%%|100%%|%d%%", 5), "%|100%|5%"},
        {FormatString("%p|%p|%20p|%p", reinterpret_cast<void*>(0x1234), nullptr,
                      reinterpret_cast<const int*>(0xABCDEF), reinterpret_cast<const char*>(0x10)),
         "0000000000001234|0000000000000000|    0000000000ABCDEF|0000000000000010"},
    });
}

TEST(FormatString, MarksFieldsThatDoNotFitTheirArguments) {
    const QString text = QStringLiteral("t");
    // Target of the "%n" case; it must still be 0 after all cases have run.
    int count = 0;
    // A field that can't be printed yields "(?)" and the text goes on. What matters for the
    // following fields is how many arguments it used: in "%*d|%d" the unsuitable width and the
    // value 5 are both taken, so the second field gets 6. The unknown "%y" takes none, so the "%d"
    // after it still gets 5.
    ExpectAll({
        {FormatString("%d"), "(?)"},
        {FormatString("%d %s", 5), "5 (?)"},
        {FormatString("%d|%s|%f|%c|%p", text, 5, 5, 1.5, 5), "(?)|(?)|(?)|(?)|(?)"},
        {FormatString("%d|%x|%s", 1.5, text, reinterpret_cast<void*>(8)), "(?)|(?)|(?)"},
        // A mismatched or missing field still uses its argument: the next fields keep theirs.
        {FormatString("%s|%d|%s", 5, 6, text), "(?)|6|t"},
        {FormatString("%*d|%d", text, 5, 6), "(?)|6"},
        {FormatString("%.*f|%d", 1.0, 2.0, 7), "(?)|7"},
        {FormatString("%99999999999d|%d", 1, 2), "(?)|2"},
        // %n is refused and writes nothing; unknown conversions use no argument.
        {FormatString("%n%d", &count, 5), "(?)5"},
        {FormatString("%y%d|%5%|abc%", 5), "(?)5|(?)|abc(?)"},
        {FormatString("%Ld %hf %I64f", 1, 1.0, 1.0), "(?) (?) (?)"},
        // Surplus arguments are ignored.
        {FormatString("%d", 1, 2, 3), "1"},
        {FormatString("plain", text), "plain"},
    });
    EXPECT_EQ(count, 0);
    // The 8-bit variant marks the same mismatches: a text for %d, and integers for %s and %f.
    EXPECT_EQ(FormatStdString("%d|%s|%f", "x", 1, 2), "(?)|(?)|(?)");
}

TEST(FormatString, TakesPatternsOfEachForm) {
    // The view cut to four characters has "xyz" right behind it in memory, so the pattern must end
    // by its length and not by a terminator. A NUL inside the pattern ends it earlier: "ab" is the
    // whole result and the "%d" behind it is not reached.
    ExpectAll({
        {FormatString(QString::fromUtf8("Gr\u00f6\u00dfe %d"), 5), QString::fromUtf8("Gr\u00f6\u00dfe 5")},
        {FormatString("Gr\u00f6\u00dfe %d \u20ac", 5), QString::fromUtf8("Gr\u00f6\u00dfe 5 \u20ac")},
        {FormatString(u"%s=%d", QStringLiteral("k"), 1), "k=1"},
        {FormatString(QStringView(u"[%d]xyz").left(4), 2), "[2]"},
        {FormatString(QString::fromUtf16(u"ab\0%d", 5), 1), "ab"},
        {FormatString(QString()), ""},
        {FormatWString(QStringLiteral("%d-%s"), 7, QStringLiteral("ab")), "7-ab"},
    });
}

TEST(FormatString, LongResultsAreComplete) {
    const QString word(1000, u'w');
    // The result has 1000 + 1 + 500 + 1 + 402 = 1904 characters, the last part being "1." and 400
    // zeros, so a fixed buffer of a usual small size would cut it.
    const QString got = FormatString("%s|%500d|%.400f", word, 1, 1.0);
    EXPECT_EQ(got,
              word + u'|' + QString(499, u' ') + u'1' + u'|' + QStringLiteral("1.") + QString(400, u'0'));
    EXPECT_EQ(FormatStdString("%s%s", std::string(300, 'a'), std::string(300, 'b')),
              std::string(300, 'a') + std::string(300, 'b'));
}

TEST(FormatStdString, FormatsInto8BitTexts) {
    EXPECT_EQ(FormatStdString("%d-%s", 7, "ab"), "7-ab");
    EXPECT_EQ(FormatStdString("/device/%s/", std::string("u-1")), "/device/u-1/");
    // The argument types cross the widths named in the pattern on purpose: 16-bit texts are
    // narrowed, and the size prefix doesn't decide which kind of text is accepted.
    EXPECT_EQ(FormatStdString("%hs|%S|%ls|%s", "a", u"b", QStringLiteral("c"), QByteArray("d")), "a|b|c|d");
    // Characters beyond the 8-bit range can't be held; the others are their bytes.
    EXPECT_EQ(FormatStdString("%s|%c|%c|%lc", QString::fromUtf8("\u00c4\u20ac"), u'\u20ac', 'x', 0xE4),
              "\xC4?|?|x|\xE4");
    // 2.25 is an exact tie at one decimal and goes to the even 2.2, as in the wide variant.
    EXPECT_EQ(FormatStdString("%5.1f|%-4s|%e", 2.25, "ab", kInf), "  2.2|ab  |inf");
    // The two bytes aren't decoded as UTF-8; decoding them would give one character and so the
    // single byte E4.
    EXPECT_EQ(FormatStdString("%s", "\xC3\xA4"), "\xC3\xA4"); // bytes pass unchanged
    EXPECT_EQ(FormatStdString("x%cy", '\0'), "x");
}
