/*
 * Pins the texts made from dates and times, and the values read back from such texts, to literal
 * strings. The fixture's tests run under an English and a German process locale with one fixed
 * zone, so formatting, parsing and strftime output are checked against both. The plain tests
 * instead install regional settings of their own and look at how a locale's formats become
 * patterns and how those patterns are filled in. Two pieces of process-wide state steer the
 * results, the regional settings provider and the TZ variable, and tests change both through
 * scoped objects or reset them at the end.
 */
#include "core/DateTimeText.h"

#include "core/LocaleTestSupport.h"
#include "core/ProgramTime.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fields are only cast to 16 bits, with no range check, so tests can build impossible times such
// as month 13 or second 99. A value above 65535 would wrap here.
SYSTEMTIME St(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st;
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(mo);
    st.wDay = uint16_t(d);
    st.wHour = uint16_t(h);
    st.wMinute = uint16_t(mi);
    st.wSecond = uint16_t(s);
    st.wMilliseconds = uint16_t(ms);
    return st;
}

// The rest of the settings stay English, so a format with tt still has its AM/PM texts. The result
// has no effect until it is handed to ScopedRegionalSettings.
RegionalSettings WithFormats(const QString& date, const QString& time) {
    RegionalSettings settings = EnglishSettings();
    settings.shortDateFormat = date;
    settings.timeFormat = time;
    return settings;
}

// English (M/d/yyyy, h:mm:ss tt) under the "C" process locale, German (dd.MM.yyyy,
// HH:mm:ss) under the comma-decimal one, both in a zone with daylight saving: the texts
// of wall-clock times never depend on the zone.
class DateTimeTextTest : public ProcessLocaleTest {
protected:
    // A POSIX rule, so no zone database is needed: UTC+1, and UTC+2 from the last Sunday of March
    // at 02:00 to the last Sunday of October at 03:00. In 2024 those days are 31 March and 27
    // October, which the cases below rely on.
    testsupport::ScopedEnv m_tz{"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
};

} // namespace

TEST_P(DateTimeTextTest, ProgramTimesInTheUsersPatterns) {
    struct Case {
        SYSTEMTIME st;
        const char* english;
        // Milliseconds take three digits, 45 giving .045, but zero is written as .0 and not .000.
        // On the 12-hour clock they follow the seconds and come before AM/PM.
        const char* englishMs;
        const char* german;
        const char* germanMs;
    };
    // English times on the 12-hour clock with the AM/PM text, nothing after it.
    const std::vector<Case> cases = {
        {St(2024, 3, 5, 7, 8, 9, 45), "3/5/2024 7:08:09 AM", "3/5/2024 7:08:09.045 AM", "05.03.2024 07:08:09",
         "05.03.2024 07:08:09.045"},
        {St(2024, 3, 5, 19, 8, 9), "3/5/2024 7:08:09 PM", "3/5/2024 7:08:09.0 PM", "05.03.2024 19:08:09",
         "05.03.2024 19:08:09.0"},
        {St(1999, 12, 31, 23, 59, 59, 5), "12/31/1999 11:59:59 PM", "12/31/1999 11:59:59.005 PM",
         "31.12.1999 23:59:59", "31.12.1999 23:59:59.005"},
        {St(2024, 3, 31, 2, 30, 0, 999), "3/31/2024 2:30:00 AM", "3/31/2024 2:30:00.999 AM",
         "31.03.2024 02:30:00", "31.03.2024 02:30:00.999"}, // inside the spring gap of the zone
        {St(2024, 10, 27, 2, 30), "10/27/2024 2:30:00 AM", "10/27/2024 2:30:00.0 AM", "27.10.2024 02:30:00",
         "27.10.2024 02:30:00.0"}, // inside the autumn overlap
        {St(1601, 1, 1), "1/1/1601 12:00:00 AM", "1/1/1601 12:00:00.0 AM", "01.01.1601 00:00:00",
         "01.01.1601 00:00:00.0"},
    };
    for (const Case& c : cases) {
        // The same time goes on in three forms: fields, program milliseconds and file time ticks.
        // Millisecond 0 is the start of 2000, so the 1999 and 1601 rows also cover times before
        // the zero point.
        const double ms = SystemTimeToMs(c.st);
        const uint64_t ticks = MsToFileTime(ms);
        const QString expected = QString::fromUtf8(IsGerman() ? c.german : c.english);
        const QString expectedMs = QString::fromUtf8(IsGerman() ? c.germanMs : c.englishMs);
        // Only the first space parts date from time. The time is everything after it, because
        // "7:08:09 AM" holds a space of its own.
        const QString date = expected.section(u' ', 0, 0);
        const QString time = expected.section(u' ', 1);
        const QString timeMs = expectedMs.section(u' ', 1);
        SCOPED_TRACE(expectedMs.toStdString());
        // The formatters must agree whichever form they are given, so a change to one conversion
        // shows up as a mismatch with the same literal.
        EXPECT_EQ(FormatSystemTimeByPattern(c.st, false), expected);
        EXPECT_EQ(FormatSystemTime(c.st, true), expectedMs);
        EXPECT_EQ(FormatMsTime(ms, false), expected);
        EXPECT_EQ(FormatMsTime(ms, true), expectedMs);
        EXPECT_EQ(FormatFileTime(ticks), expected);
        EXPECT_EQ(FormatFileTimeMs(ticks), expectedMs);
        EXPECT_EQ(FormatSystemDate(c.st), date);
        EXPECT_EQ(FormatMsDate(ms), date);
        EXPECT_EQ(FormatFileTimeDate(ticks), date);
        EXPECT_EQ(FormatSystemTimeOfDay(c.st, true, false), time);
        EXPECT_EQ(FormatMsTimeOfDay(ms, false), time);
        EXPECT_EQ(FormatMsTimeOfDay(ms, true), timeMs);
    }
}

TEST_P(DateTimeTextTest, TimeOfDayWithoutSecondsDropsTheirSeparator) {
    const SYSTEMTIME st = St(2024, 3, 5, 7, 8, 9, 45);
    // The seconds are cut, not rounded, and the colon before them goes too, while the space before
    // AM stays. With milliseconds asked for, these then follow the minutes directly: 7:08.045.
    EXPECT_EQ(FormatSystemTimeOfDay(st, false, false), IsGerman() ? u"07:08"_s : u"7:08 AM"_s);
    EXPECT_EQ(FormatSystemTimeOfDay(st, false, true), IsGerman() ? u"07:08.045"_s : u"7:08.045 AM"_s);
}

TEST_P(DateTimeTextTest, FixedFormats) {
    EXPECT_EQ(FormatMsTimeStamp(0), u"20000101_000000");
    // The 999 milliseconds are dropped without rounding up, so the stamp stays at second 09.
    EXPECT_EQ(FormatMsTimeStamp(SystemTimeToMs(St(2024, 3, 5, 7, 8, 9, 999))), u"20240305_070809");
    // Seconds appear only when they are not zero: 3725 is 1 h 2 min 5 s and gives 01:02:05, while
    // 3720 gives 01:02. Hours do not wrap at a day, so 90000 s is 25:00, and they may grow past
    // two digits.
    const std::pair<uint32_t, const char16_t*> seconds[] = {{3725, u"01:02:05"}, {3720, u"01:02"},
                                                            {90000, u"25:00"},   {0, u"00:00"},
                                                            {59, u"00:00:59"},   {360000, u"100:00"}};
    for (const auto& [n, text] : seconds)
        EXPECT_EQ(FormatSecondsHMS(n), QString::fromUtf16(text)) << n;
}

TEST_P(DateTimeTextTest, ParseReadsBackWhatItAccepts) {
    // The formatter follows the regional settings but the parser wants dashes, colons and one
    // space, so the settings must yield that shape for the round trip to work.
    const ScopedRegionalSettings iso(WithFormats(u"yyyy-MM-dd"_s, u"HH:mm:ss"_s));
    // The millisecond values test the fraction's digits: .045, .0, .005 and .450 must come back as
    // 45, 0, 5 and 450, so leading zeros matter when writing but not when reading.
    for (const SYSTEMTIME& st :
         {St(2024, 3, 5, 7, 8, 9, 45), St(2024, 3, 5, 7, 8, 9, 0), St(2024, 3, 5, 7, 8, 9, 5),
          St(2024, 12, 31, 23, 59, 59, 450), St(1601, 1, 1)}) {
        const double ms = SystemTimeToMs(st);
        const QString text = FormatMsTime(ms, true);
        // Starts from a different time, so a parse that reports success without filling the fields
        // would be caught.
        SYSTEMTIME read = St(1, 1, 1);
        ASSERT_TRUE(ParseDateTimeText(text, read)) << text.toStdString();
        EXPECT_EQ(read, st) << text.toStdString();
        double readMs = -1;
        ASSERT_TRUE(ParseDateTimeToMs(text, readMs));
        EXPECT_EQ(readMs, ms) << text.toStdString();
    }
    SYSTEMTIME read;
    // Padding is not required on input, and a missing fraction reads as 0 milliseconds.
    ASSERT_TRUE(ParseDateTimeText(u"2024-3-5 7:8:9"_s, read));
    EXPECT_EQ(read, St(2024, 3, 5, 7, 8, 9, 0));
}

TEST_P(DateTimeTextTest, ParseRefusesOtherShapesAndTakesImpossibleValues) {
    // A recognisable value in every field, to show that a refused text leaves the output as it
    // was. The 42 below does the same for the milliseconds.
    const SYSTEMTIME untouched = St(1999, 9, 9, 9, 9, 9, 9);
    for (const QString& text :
         {u"2024/03/05 07:08:09"_s, u"2024-03-05T07:08:09"_s, u"2024-03-05  07:08:09"_s, u""_s,
          u"2024-03-05"_s, u"2024-03 07:08:09"_s, u"2024-03-05 07:08"_s, u"2024-03-05 07:08:09.1.2"_s,
          u"2024-03-05 07:08:09 x"_s, u"2024-03-05-01 07:08:09"_s}) {
        SYSTEMTIME st = untouched;
        EXPECT_FALSE(ParseDateTimeText(text, st)) << text.toStdString();
        EXPECT_EQ(st, untouched) << text.toStdString();
        double ms = 42;
        EXPECT_FALSE(ParseDateTimeToMs(text, ms));
        EXPECT_EQ(ms, 42);
    }
    // The right shape with impossible values is taken as it stands; as program time it is 0.
    SYSTEMTIME st;
    // Only the shape decides success. The part after the dot is read as a whole number, not as a
    // decimal fraction, so .1500 becomes 1500.
    ASSERT_TRUE(ParseDateTimeText(u"2024-13-05 25:61:99.1500"_s, st));
    EXPECT_EQ(st, St(2024, 13, 5, 25, 61, 99, 1500));
    double ms = 42;
    // The call succeeds although the date cannot exist, so true does not mean a real time. A
    // result of 0 is also what midnight on 1 January 2000 gives, and callers cannot tell the two
    // apart.
    EXPECT_TRUE(ParseDateTimeToMs(u"2024-13-05 07:08:09"_s, ms));
    EXPECT_EQ(ms, 0);
    // The assignment yields ms itself, so it is set back to 42 and then passed by reference. 2023
    // is not a leap year, which makes 29 February impossible.
    EXPECT_TRUE(ParseDateTimeToMs(u"2023-02-29 07:08:09"_s, ms = 42));
    EXPECT_EQ(ms, 0);
    // Numbers beyond 16 bits never wrap into a valid time; digits other than ASCII read as
    // no number.
    struct Odd {
        QString text;
        SYSTEMTIME st;
    };
    // Out-of-range numbers become 65535. Cut to 16 bits they could look valid instead: 65545 would
    // turn into second 9, 67560 into year 2024, and minute -65535 into 1.
    const Odd odd[] = {
        {u"2024-03-05 07:08:65545"_s, St(2024, 3, 5, 7, 8, 65535)},
        {u"67560-03-05 07:08:09"_s, St(65535, 3, 5, 7, 8, 9)},
        {u"2024-03-05 07:-65535:09.65536"_s, St(2024, 3, 5, 7, 65535, 9, 65535)},
        {u"2024-03-05 07:08:09.99999999999"_s, St(2024, 3, 5, 7, 8, 9, 65535)},
        {u"2024-03-05 07:08:\u0669"_s, St(2024, 3, 5, 7, 8, 0)},
    };
    for (const Odd& o : odd) {
        SCOPED_TRACE(o.text.toStdString());
        ASSERT_TRUE(ParseDateTimeText(o.text, st));
        EXPECT_EQ(st, o.st);
        // The row with the non-ASCII digit reads as 07:08:00, a real time whose program time is
        // not 0, so it is left out of this check.
        if (o.st.wSecond != 0) {
            EXPECT_TRUE(ParseDateTimeToMs(o.text, ms = 42));
            EXPECT_EQ(ms, 0);
        }
    }
    // Written as they are: month 13 stays 13; an unconvertible program time shows all zero.
    EXPECT_EQ(FormatSystemDate(St(2024, 13, 5)), IsGerman() ? u"05.13.2024"_s : u"13/5/2024"_s);
    EXPECT_EQ(FormatMsTimeStamp(1e300), u"00000000_000000");
}

TEST_P(DateTimeTextTest, UtcFileTimeByStrftimeInLocalTime) {
    // Takes the fields as UTC and packs their tick value into a FILETIME, the type the UTC
    // formatter expects.
    const auto utc = [](const SYSTEMTIME& st) {
        return platform::TicksToFileTime(SystemTimeToFileTimeValue(st));
    };
    const FILETIME summer = utc(St(2024, 7, 1, 12, 0, 5));
    const FILETIME winter = utc(St(2024, 1, 15, 23, 30));
    // The Z is plain text of the format. The hour is local: noon UTC in July is 14:00 with the
    // summer offset. In the next check one hour carries 23:30 over midnight into 16 January.
    EXPECT_EQ(FormatFileTimeUtcStrftime(u"%Y/%m/%dT%H:%M:%SZ"_s, summer), u"2024/07/01T14:00:05Z");
    EXPECT_EQ(FormatFileTimeUtcStrftime(u"%Y_%m_%d_%H_%M_%S"_s, winter), u"2024_01_16_00_30_00");
    // Around the zone's changes each instant takes the offset in force at it: the hour
    // skipped in spring, and the hour shown twice in autumn.
    const std::pair<SYSTEMTIME, const char16_t*> changes[] = {
        {St(2024, 3, 31, 0, 59, 59), u"2024-03-31 01:59:59 CET"},
        {St(2024, 3, 31, 1, 0, 0), u"2024-03-31 03:00:00 CEST"},
        {St(2024, 10, 27, 0, 30, 0), u"2024-10-27 02:30:00 CEST"},
        {St(2024, 10, 27, 1, 30, 0), u"2024-10-27 02:30:00 CET"},
        {St(1969, 12, 31, 23, 0, 0), u"1970-01-01 00:00:00 CET"},
    };
    // The printed zone name tells apart the two 02:30 instants of 27 October, which are an hour
    // apart but have the same clock text.
    for (const auto& [st, text] : changes)
        EXPECT_EQ(FormatFileTimeUtcStrftime(u"%Y-%m-%d %H:%M:%S %Z"_s, utc(st)), QString::fromUtf16(text));
    // The "C" locale's names whatever the process locale; other text passes unchanged.
    EXPECT_EQ(FormatFileTimeUtcStrftime(u"%a %b \u00e4 %d"_s, winter), u"Tue Jan \u00e4 16");
    {
        // The new zone must take effect at once, so an offset kept from earlier calls would fail
        // here: noon UTC is 08:00 in this zone's summer. The block limits the change to this one
        // check.
        const testsupport::ScopedEnv newYork("TZ", "EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(FormatFileTimeUtcStrftime(u"%Y/%m/%dT%H:%M:%SZ"_s, summer), u"2024/07/01T08:00:05Z");
    }
    EXPECT_EQ(FormatFileTimeUtcStrftime(QString(), summer), QString());
    // Ticks that cannot be converted give an empty text.
    EXPECT_EQ(FormatFileTimeUtcStrftime(u"%Y"_s, platform::TicksToFileTime(~0ull)), QString());
    // The result must fit a buffer of 128 characters with its terminator.
    EXPECT_EQ(FormatFileTimeUtcStrftime(QString(123, u'\u00e4') + u"%Y"_s, summer).size(), 127);
    // 123 letters and a four-digit year make 127 characters, which fit with the terminator. One
    // more gives an empty result, not a shortened one. The limit counts characters, since the
    // letter used takes two bytes in UTF-8.
    EXPECT_EQ(FormatFileTimeUtcStrftime(QString(124, u'\u00e4') + u"%Y"_s, summer), QString());
}

TEST_P(DateTimeTextTest, ProgramTimeByStrftimeAsItIs) {
    // Local times with no zone: the hour skipped in spring and the hour shown twice in autumn
    // are written as they are, and so is any time in another zone.
    const SYSTEMTIME times[] = {St(2024, 1, 15, 23, 30), St(2024, 7, 1, 12, 0, 5), St(2024, 3, 31, 2, 30),
                                St(2024, 10, 27, 2, 30), St(1969, 12, 31, 23, 59, 59)};
    for (const char* zone : {"Europe/Berlin", "EST5EDT,M3.2.0,M11.1.0"}) {
        const testsupport::ScopedEnv tz("TZ", zone);
        for (const SYSTEMTIME& st : times) {
            SCOPED_TRACE(zone);
            // The expected text is printed straight from the fields, so any shift by a zone offset
            // would show. This formatter takes tick values of local time, unlike the UTC one
            // above.
            EXPECT_EQ(FormatFileTimeStrftime(u"%Y_%m_%d_%H_%M_%S"_s, SystemTimeToFileTimeValue(st)),
                      QString::asprintf("%04d_%02d_%02d_%02d_%02d_%02d", st.wYear, st.wMonth, st.wDay,
                                        st.wHour, st.wMinute, st.wSecond));
        }
    }
    EXPECT_EQ(FormatFileTimeStrftime(QString(), SystemTimeToFileTimeValue(St(2024, 1, 1))), QString());
    EXPECT_EQ(FormatFileTimeStrftime(u"%Y"_s, ~0ull), QString());
}

// Without an instantiation the TEST_P cases above would not run at all.
INSTANTIATE_PROCESS_LOCALES(DateTimeTextTest);

TEST(DateTimePatterns, DerivedFromTheLocaleFormats) {
    struct Case {
        const char16_t* dateFormat;
        const char16_t* timeFormat;
        const char16_t* date;
        const char16_t* time;
        const char16_t* timeMs;
    };
    const Case cases[] = {
        {u"dd.MM.yyyy", u"HH:mm:ss", u"DD.MM.YYYY", u"HH:MM:SS", u"HH:MM:SS.QQQ"},
        {u"M/d/yyyy", u"h:mm:ss tt", u"M/D/YYYY", u"I:MM:SS TT", u"I:MM:SS.QQQ TT"},
        {u"dddd, MMMM d, yyyy", u"tt hh:mm:ss", u"DD, MM D, YYYY", u"TT II:MM:SS", u"TT II:MM:SS.QQQ"},
        {u"", u"", u"YYYY/MM/DD", u"HH:MM:SS", u"HH:MM:SS.QQQ"},
        {u"gg yyyyy/MMM/ddd", u"H:m:s", u" YYYY/MM/DD", u"H:M:S", u"H:M:S.QQQ"},
        {u"yy\u5e74M\u6708", u"HH:mm", u"YY\u5e74M\u6708", u"HH:MM", u"HH:MM"},
    };
    for (const Case& c : cases) {
        const ScopedRegionalSettings settings(
            WithFormats(QString::fromUtf16(c.dateFormat), QString::fromUtf16(c.timeFormat)));
        EXPECT_EQ(GetDatePattern(), QString::fromUtf16(c.date));
        EXPECT_EQ(GetTimePattern(false), QString::fromUtf16(c.time));
        EXPECT_EQ(GetTimePattern(true), QString::fromUtf16(c.timeMs));
    }
}

TEST(DateTimePatterns, YearAndTokenWidths) {
    struct Case {
        const char16_t* dateFormat;
        SYSTEMTIME st;
        const char16_t* date;
    };
    // A year token sets how many digits are kept: yy of 2005 is 05 and y of 2024 is 4. With yyyy
    // the year is not padded, so 987 stays three digits.
    const Case cases[] = {
        {u"dddd, MMMM d, yyyy", St(2024, 3, 5), u"05, 03 5, 2024"},
        {u"yy/MM/dd", St(2005, 1, 2), u"05/01/02"},
        {u"y-M-d", St(2024, 11, 22), u"4-11-22"},
        {u"yyyy", St(987, 1, 1), u"987"},
        {u"MM.dd", St(2024, 3, 5), u"03.05"}, // no year token: no year
    };
    for (const Case& c : cases) {
        const ScopedRegionalSettings settings(WithFormats(QString::fromUtf16(c.dateFormat), u"HH:mm:ss"_s));
        EXPECT_EQ(FormatSystemDate(c.st), QString::fromUtf16(c.date));
    }
    struct TokenCase {
        const char16_t* pattern;
        uint16_t value;
        const char16_t* result;
    };
    // Runs are padded to their own width, and longer values are kept whole, as 123 for a single Q.
    // A run of three holding 0 becomes one 0. Four letters with 5 give 0055, that is 005 for three
    // of them and 5 for the last. Patterns without the letter stay unchanged.
    const TokenCase tokens[] = {
        {u"S.QQQ", 45, u"S.045"},  {u"S.QQQ", 0, u"S.0"}, {u"QQ|Q", 7, u"07|7"},
        {u"Q Q", 123, u"123 123"}, {u"QQQQ", 5, u"0055"}, {u"HH", 5, u"HH"},
    };
    for (const TokenCase& t : tokens) {
        QString pattern = QString::fromUtf16(t.pattern);
        ReplaceTimeToken(u"Q"_s, pattern, t.value);
        EXPECT_EQ(pattern, QString::fromUtf16(t.result)) << QString::fromUtf16(t.pattern).toStdString();
    }
}

TEST(DateTimePatterns, KeptUntilTheProviderIsReplaced) {
    // Atomic because the provider may be called from whichever thread formats first.
    std::atomic<int> calls = 0;
    SetRegionalSettingsProvider([&calls] {
        ++calls;
        return GermanSettings();
    });
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element and nothing is reallocated
    // under them.
    std::vector<QString> seen(8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = FormatSystemTime(St(2024, 3, 5, 7, 8, 9, 45), i % 2); });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i % 2 ? u"05.03.2024 07:08:09.045"_s : u"05.03.2024 07:08:09"_s);
    // Eight threads share a single call to the provider, so the settings are fetched once even
    // when several first uses meet.
    EXPECT_EQ(calls, 1);
    {
        // Replacing the provider must drop the kept patterns, or the German date pattern would
        // still come back here.
        const ScopedRegionalSettings english(EnglishSettings());
        EXPECT_EQ(GetDatePattern(), u"M/D/YYYY");
    }
    // The lambda refers to the local counter, so it has to be removed before this test returns.
    SetRegionalSettingsProvider({});
}

TEST(DateTimePatterns, LocaleFormatsInWindowsLetters) {
    const RegionalSettings german = LocaleRegionalSettings(QLocale(u"de_DE"_s));
    EXPECT_EQ(german.shortDateFormat, u"dd.MM.yyyy");
    EXPECT_EQ(german.timeFormat, u"HH:mm:ss");
    // Qt's "h:mm:ss AP t": AM/PM in the Windows letters, the zone left out.
    QString english = LocaleRegionalSettings(QLocale(u"en_US"_s)).timeFormat;
    // Locale data may put a narrow no-break space before AM/PM, so it is turned into a plain space
    // to make the check hold either way.
    english.replace(u'\u202f', u' ');
    EXPECT_EQ(english, u"h:mm:ss tt");
    // The zone in front ("t HH:mm:ss"); AM/PM in front ("AP h\uc2dc m\ubd84 s\ucd08 t").
    EXPECT_EQ(LocaleRegionalSettings(QLocale(u"zh_CN"_s)).timeFormat, u"HH:mm:ss");
    const ScopedRegionalSettings korean(LocaleRegionalSettings(QLocale(u"ko_KR"_s)));
    // The Korean unit signs are literal text and stay in place. The milliseconds go right behind
    // the seconds token, before the sign for seconds.
    EXPECT_EQ(GetTimePattern(true), u"TT I\uc2dc M\ubd84 S.QQQ\ucd08");
}

// The date, time and date-time texts of 2026-12-31 09:51:00 under the regional settings of
// each locale: ISO 8601 where the locale has no form of its own, else the locale's short date
// with the year in four digits and its time with AM/PM where it has them, nothing after.
TEST(DateTimeTexts, ReadableUnderEveryLocale) {
    struct Case {
        const char* locale;
        const char16_t* date;
        const char16_t* time;
        // The evening time separates the 12-hour from the 24-hour clock, and one-digit from
        // two-digit hours: Czech writes 9:51:00 in the morning but 21:51:00 here.
        const char16_t* evening;
    };
    const Case cases[] = {
        {"C", u"2026-12-31", u"09:51:00", u"21:51:00"},
        {"C.UTF-8", u"2026-12-31", u"09:51:00", u"21:51:00"},
        {"POSIX", u"2026-12-31", u"09:51:00", u"21:51:00"},
        {"en_US", u"12/31/2026", u"9:51:00 AM", u"9:51:00 PM"},
        {"en_GB", u"31/12/2026", u"09:51:00", u"21:51:00"},
        {"de_DE", u"31.12.2026", u"09:51:00", u"21:51:00"},
        {"cs_CZ", u"31.12.2026", u"9:51:00", u"21:51:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const ScopedRegionalSettings settings(LocaleRegionalSettings(QLocale(QString::fromLatin1(c.locale))));
        const auto spaced = [](QString text) { return text.replace(u'\u202f', u' '); };
        const SYSTEMTIME morning = St(2026, 12, 31, 9, 51, 0);
        const SYSTEMTIME evening = St(2026, 12, 31, 21, 51, 0);
        EXPECT_EQ(FormatSystemDate(morning), QString::fromUtf16(c.date));
        EXPECT_EQ(spaced(FormatSystemTimeOfDay(morning, true, false)), QString::fromUtf16(c.time));
        EXPECT_EQ(spaced(FormatSystemTimeOfDay(evening, true, false)), QString::fromUtf16(c.evening));
        // The full text must be exactly the date, one space and the time, so nothing such as a
        // zone name may follow.
        EXPECT_EQ(spaced(FormatMsTime(SystemTimeToMs(morning), false)),
                  QString::fromUtf16(c.date) + u' ' + QString::fromUtf16(c.time));
    }
}
