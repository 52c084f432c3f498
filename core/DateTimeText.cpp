/*
 * Writes times as text through patterns derived from the regional settings, and reads one fixed
 * form back. The patterns are cached and shared between threads; FillDate and
 * FormatSystemTimeOfDay each take a copy and put numbers in place of its token letters. Values in
 * milliseconds or ticks are converted to SYSTEMTIME first and then take the same path. The time
 * stamp, the strftime texts, the duration text and the parser do not use the patterns.
 */
#include "core/DateTimeText.h"

#include "core/CLocaleNumbers.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/RegionalSettings.h"
#include "core/StringUtils.h"

#include <ctime>
#include <mutex>
#include <vector>

namespace {

// The patterns of the current regional settings; an empty one is derived again.
struct PatternCache {
    std::mutex mutex;
    // The settings generation the three patterns belong to; when it differs from the current one,
    // all three are dropped together.
    uint64_t generation = 0;
    QString date;
    QString time;
    QString timeWithMs;
};

PatternCache& ThePatternCache() {
    static PatternCache cache;
    return cache;
}

// Only a to z: the locale formats may hold other letters as literal text.
QString UpperCaseAscii(QString text) {
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return text;
}

QString DeriveDatePattern(const RegionalSettings& settings) {
    QString pattern =
        settings.shortDateFormat.isEmpty() ? QStringLiteral("yyyy/MM/dd") : settings.shortDateFormat;
    pattern = UpperCaseAscii(pattern);
    pattern.remove(u'G'); // era
    // Names of days and months become numbers.
    ReplaceAll(pattern, QStringLiteral("YYYYY"), QStringLiteral("YYYY"));
    // Longer runs go before shorter ones. "dddd, d. MMMM yyyy" ends as "DD, D. MM YYYY", so a
    // weekday name is shown as the day number.
    ReplaceAll(pattern, QStringLiteral("DDDD"), QStringLiteral("DD"));
    ReplaceAll(pattern, QStringLiteral("DDD"), QStringLiteral("DD"));
    ReplaceAll(pattern, QStringLiteral("MMMM"), QStringLiteral("MM"));
    ReplaceAll(pattern, QStringLiteral("MMM"), QStringLiteral("MM"));
    return pattern;
}

QString DeriveTimePattern(const RegionalSettings& settings, bool withMilliseconds) {
    QString pattern = settings.timeFormat.isEmpty() ? QStringLiteral("HH:mm:ss") : settings.timeFormat;
    // With AM/PM the 12-hour "h" is the token I; without, an hour is written 0 to 23.
    if (pattern.contains(u't'))
        pattern.replace(u'h', u'I');
    pattern = UpperCaseAscii(pattern).trimmed();
    if (withMilliseconds) {
        // Milliseconds go straight after the first seconds run, ahead of any AM/PM marker:
        // "I:MM:SS TT" becomes "I:MM:SS.QQQ TT". A format without seconds gets no milliseconds.
        qsizetype at = pattern.indexOf(u"SS");
        if (at >= 0)
            pattern.insert(at + 2, u".QQQ");
        else if ((at = pattern.indexOf(u'S')) >= 0)
            pattern.insert(at + 1, u".QQQ");
    }
    return pattern;
}

// Returns the pattern by value, so callers can fill in their copy without the lock and without
// changing the cache.
QString CachedPattern(QString PatternCache::*member, QString (*derive)(const RegionalSettings&, bool),
                      bool withMilliseconds) {
    PatternCache& cache = ThePatternCache();
    std::lock_guard lock(cache.mutex);
    // Read before the settings are fetched: if the generation moves on after this, the next call
    // sees a different number and derives the pattern again.
    const uint64_t generation = RegionalSettingsGeneration();
    if (generation != cache.generation) {
        cache.date.clear();
        cache.time.clear();
        cache.timeWithMs.clear();
        cache.generation = generation;
    }
    QString& pattern = cache.*member;
    if (pattern.isEmpty())
        pattern = derive(*CurrentRegionalSettings(), withMilliseconds);
    return pattern;
}

QString FillDate(const SYSTEMTIME& st) {
    QString pattern = GetDatePattern();
    // Only the widest year form present is filled. The year 2005 gives "2005" for YYYY, "05" for
    // YY and "5" for Y.
    if (pattern.contains(u"YYYY"))
        ReplaceAll(pattern, QStringLiteral("YYYY"), FormatString(u"%d", st.wYear));
    else if (pattern.contains(u"YY"))
        ReplaceAll(pattern, QStringLiteral("YY"), FormatString(u"%02d", st.wYear % 100));
    else if (pattern.contains(u'Y'))
        ReplaceAll(pattern, QStringLiteral("Y"), FormatString(u"%d", st.wYear % 10));
    ReplaceTimeToken(QStringLiteral("M"), pattern, st.wMonth);
    ReplaceTimeToken(QStringLiteral("D"), pattern, st.wDay);
    return pattern;
}

SYSTEMTIME SystemTimeOfTicks(uint64_t ticks) {
    SYSTEMTIME st;
    return FileTimeToSystemTimeValue(ticks, st);
}

// A field read into 16 bits. A number outside them is held at 0xFFFF, an impossible
// value, so that it never wraps into a valid one ("65545" seconds as 9).
uint16_t DateTimeField(const QString& text) {
    const int32_t value = TextToInt(text);
    return value < 0 || value > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(value);
}

} // namespace

QString GetDatePattern() {
    // The lambda drops the unused flag so that the date derivation fits the signature
    // CachedPattern expects.
    return CachedPattern(
        &PatternCache::date, [](const RegionalSettings& s, bool) { return DeriveDatePattern(s); }, false);
}

QString GetTimePattern(bool withMilliseconds) {
    return CachedPattern(withMilliseconds ? &PatternCache::timeWithMs : &PatternCache::time,
                         DeriveTimePattern, withMilliseconds);
}

// With the value 7, "DD, D" becomes "07, 7". Three letters pad any value but 0, so 8 seconds and 5
// ms end in "08.005", and 8 seconds and 0 ms in "08.0".
void ReplaceTimeToken(const QString& token, QString& pattern, uint16_t value) {
    const QString three = token.repeated(3);
    const QString two = token.repeated(2);
    // Longest runs first; the digits put in are never taken for tokens by the shorter ones.
    ReplaceAll(pattern, three, value == 0 ? QStringLiteral("0") : FormatString(u"%03d", value));
    ReplaceAll(pattern, two, FormatString(u"%02d", value));
    ReplaceAll(pattern, token, FormatString(u"%d", value));
}

QString FormatSystemTimeByPattern(const SYSTEMTIME& st, bool withMilliseconds) {
    // Both halves are filled before they are joined, because M is the month in the date pattern
    // and the minute in the time pattern.
    return FillDate(st) + u' ' + FormatSystemTimeOfDay(st, true, withMilliseconds);
}

QString FormatSystemTime(const SYSTEMTIME& st, bool withMilliseconds) {
    return FormatSystemTimeByPattern(st, withMilliseconds);
}

QString FormatSystemDate(const SYSTEMTIME& st) {
    return FillDate(st);
}

QString FormatSystemTimeOfDay(const SYSTEMTIME& st, bool withSeconds, bool withMilliseconds) {
    QString time = GetTimePattern(withMilliseconds);
    if (!withSeconds) {
        const qsizetype at = time.indexOf(u"SS");
        if (at >= 0) {
            // The separator in front of the seconds goes with them.
            const qsizetype from = at > 0 ? at - 1 : at;
            // In "HH:MM:SS" the seconds are at 6, so three characters from 5 are removed and
            // "HH:MM" is left. Further SS runs lose just their letters.
            time.remove(from, at + 2 - from);
            time.remove(QStringLiteral("SS"));
        }
    }
    ReplaceTimeToken(QStringLiteral("H"), time, st.wHour);
    // The 12-hour clock has no 0: hours 0 and 12 both give 12, and 13 gives 1.
    ReplaceTimeToken(QStringLiteral("I"), time, uint16_t(st.wHour % 12 == 0 ? 12 : st.wHour % 12));
    ReplaceTimeToken(QStringLiteral("M"), time, st.wMinute);
    if (withSeconds || withMilliseconds)
        ReplaceTimeToken(QStringLiteral("S"), time, st.wSecond);
    if (withMilliseconds)
        ReplaceTimeToken(QStringLiteral("Q"), time, st.wMilliseconds);
    // Last: the AM/PM text holds letters that are tokens.
    if (time.contains(u'T')) {
        const auto settings = CurrentRegionalSettings();
        // Midnight (hour 0) takes the AM text and noon (hour 12) the PM text.
        const QString marker = st.wHour < 12 ? settings->amText : settings->pmText;
        ReplaceAll(time, QStringLiteral("TT"), marker);
        ReplaceAll(time, QStringLiteral("T"), marker.left(1));
    }
    return time;
}

QString FormatMsTime(double ms, bool withMilliseconds) {
    return FormatSystemTimeByPattern(MsToSystemTime(ms), withMilliseconds);
}

QString FormatMsDate(double ms) {
    return FormatSystemDate(SystemTimeOfTicks(MsToFileTime(ms)));
}

QString FormatMsTimeOfDay(double ms, bool withMilliseconds) {
    return FormatSystemTimeOfDay(MsToSystemTime(ms), true, withMilliseconds);
}

QString FormatMsTimeStamp(double ms) {
    const SYSTEMTIME st = MsToSystemTime(ms);
    // Fixed widths with leading zeros make these texts sort by time as plain strings, for years of
    // up to four digits.
    return FormatString(u"%04d%02d%02d_%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                        st.wSecond);
}

QString FormatFileTimeMs(uint64_t ticks) {
    return FormatSystemTimeByPattern(SystemTimeOfTicks(ticks), true);
}

QString FormatFileTime(uint64_t ticks) {
    return FormatSystemTimeByPattern(SystemTimeOfTicks(ticks), false);
}

QString FormatFileTimeDate(uint64_t ticks) {
    return FormatSystemDate(SystemTimeOfTicks(ticks));
}

namespace {

// The FILETIME ticks as a strftime text, the broken-down time taken from the seconds since
// 1970 by the zone's rules (local) or by calendar arithmetic alone.
QString FormatTicksStrftime(const QString& format, uint64_t ticks, bool fromUtc) {
    // FILETIME ticks of 1970-01-01 00:00:00.
    constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
    constexpr int64_t kTicksPerSecond = 10000000;
    constexpr qsizetype kMaxChars = 127; // a buffer of 128 with its terminator
    // A value with its top bit set would turn negative in the signed conversion below, so it is
    // refused here.
    if (format.isEmpty() || ticks >> 63)
        return QString();
    int64_t fromEpoch = int64_t(ticks) - kUnixEpochTicks;
    int64_t seconds = fromEpoch / kTicksPerSecond;
    // Division rounds towards zero, which is a second too late for a fraction before 1970. One
    // tick before the epoch gives 0 with remainder -1, and the correction makes it -1, which is
    // 23:59:59 of the day before.
    if (fromEpoch % kTicksPerSecond < 0)
        --seconds;
    const time_t t = time_t(seconds);
    tm broken{};
    // The _r forms write into the local struct, so concurrent calls do not share a result buffer.
    if (!(fromUtc ? localtime_r(&t, &broken) : gmtime_r(&t, &broken)))
        return QString();
    // Any kMaxChars UTF-16 units fit in 3 bytes each: a result that does not fit is too long anyway.
    char buffer[kMaxChars * 3 + 1];
    // strftime_l returns 0 when the result does not fit, and the buffer's content is then
    // unspecified; taking exactly length bytes turns that case into an empty text.
    const size_t length = strftime_l(buffer, sizeof buffer, format.toUtf8().constData(), &broken, CLocale());
    const QString text = QString::fromUtf8(buffer, qsizetype(length));
    // The limit counts UTF-16 units, not UTF-8 bytes: 127 pass, 128 give an empty text.
    return text.size() > kMaxChars ? QString() : text;
}

} // namespace

QString FormatFileTimeUtcStrftime(const QString& format, const FILETIME& ft) {
    return FormatTicksStrftime(format, platform::FileTimeToTicks(ft), true);
}

QString FormatFileTimeStrftime(const QString& format, uint64_t ticks) {
    return FormatTicksStrftime(format, ticks, false);
}

QString FormatSecondsHMS(uint32_t seconds) {
    // 3661 seconds give "01:01:01", 7200 give "02:00" and 90000 give "25:00".
    const uint32_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    return s == 0 ? FormatString(u"%02d:%02d", h, m) : FormatString(u"%02d:%02d:%02d", h, m, s);
}

bool ParseDateTimeText(const QString& text, SYSTEMTIME& st) {
    // The text is split from the outside in: at the blank, then the date at "-", the time at ":"
    // and the last time field at ".". All shape checks come before any number is read.
    std::vector<QString> parts, date, time, seconds;
    if (!SplitFields(text, parts, QStringLiteral(" ")) || parts.size() != 2)
        return false;
    if (!SplitFields(parts[0], date, QStringLiteral("-")) || date.size() != 3)
        return false;
    if (!SplitFields(parts[1], time, QStringLiteral(":")) || time.size() != 3)
        return false;
    if (!SplitFields(time[2], seconds, QStringLiteral(".")) || seconds.size() > 2)
        return false;
    SYSTEMTIME read;
    read.wYear = DateTimeField(date[0]);
    read.wMonth = DateTimeField(date[1]);
    read.wDay = DateTimeField(date[2]);
    read.wHour = DateTimeField(time[0]);
    read.wMinute = DateTimeField(time[1]);
    read.wSecond = DateTimeField(seconds[0]);
    // The digits after the point are read as a whole number of milliseconds, not as a decimal
    // fraction: ".5" means 5 ms, not 500.
    if (seconds.size() == 2)
        read.wMilliseconds = DateTimeField(seconds[1]);
    // The whole structure is replaced, so members the text does not give, such as the day of the
    // week, do not keep the caller's earlier values.
    st = read;
    return true;
}

bool ParseDateTimeToMs(const QString& text, double& ms) {
    SYSTEMTIME st;
    if (!ParseDateTimeText(text, st))
        return false;
    // Reached only for a text of the right shape; otherwise ms keeps the caller's value.
    ms = SystemTimeToMs(st);
    return true;
}
