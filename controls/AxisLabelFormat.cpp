/*
 * Places the ticks of a time axis and writes the label texts of time and number axes.
 * TimeTickIterator::Start takes the first table step larger than the one asked for, or a whole
 * number of years beyond the table, and Next moves on tick by tick. TimeAxisLabelFormat::Choose
 * reads the regional settings and picks a label kind from the span and the step; Format relies on
 * what Choose stored. NumberAxisLabelFormat is split the same way: Setup stores the digits and
 * separators, Format applies them to each value. Times and steps are in milliseconds.
 */
#include "controls/AxisLabelFormat.h"

#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/RegionalSettings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

int ThousandsGroupingFlag = 1;

namespace {

constexpr double kDayMs = 86400000.0;
// Months and years count with their greatest length here, which serves to compare steps; the ticks
// themselves follow the calendar in Next.
constexpr double kMonthMs = 31 * kDayMs;
constexpr double kYearMs = 366 * kDayMs;

// A step in milliseconds with its unit. The count matters for Months and Years only, where Next
// advances by that many units; the other kinds add the step itself, so 5000 ms is Seconds with a
// count of 1.
struct TickStep {
    double step;
    int32_t kind;
    int32_t count;
};

// Must stay in ascending order of step, because Start takes the first row that is large enough.
constexpr TickStep kTickSteps[] = {
    {1, TimeTickIterator::Ms, 1},
    {5, TimeTickIterator::Ms, 1},
    {10, TimeTickIterator::Ms, 1},
    {25, TimeTickIterator::Ms, 1},
    {50, TimeTickIterator::Ms, 1},
    {100, TimeTickIterator::Ms, 1},
    {250, TimeTickIterator::Ms, 1},
    {500, TimeTickIterator::Ms, 1},
    {1000, TimeTickIterator::Seconds, 1},
    {5000, TimeTickIterator::Seconds, 1},
    {10000, TimeTickIterator::Seconds, 1},
    {30000, TimeTickIterator::Seconds, 1},
    {60000, TimeTickIterator::Minutes, 1},
    {2 * 60000, TimeTickIterator::Minutes, 1},
    {5 * 60000, TimeTickIterator::Minutes, 1},
    {10 * 60000, TimeTickIterator::Minutes, 1},
    {15 * 60000, TimeTickIterator::Minutes, 1},
    {30 * 60000, TimeTickIterator::Minutes, 1},
    {3600000, TimeTickIterator::Hours, 1},
    {2 * 3600000, TimeTickIterator::Hours, 1},
    {3 * 3600000, TimeTickIterator::Hours, 1},
    {6 * 3600000, TimeTickIterator::Hours, 1},
    {12 * 3600000, TimeTickIterator::Hours, 1},
    {kDayMs, TimeTickIterator::Days, 1},
    {2 * kDayMs, TimeTickIterator::Days, 1},
    {5 * kDayMs, TimeTickIterator::Days, 1},
    {10 * kDayMs, TimeTickIterator::Days, 1},
    {15 * kDayMs, TimeTickIterator::Days, 1},
    {kMonthMs, TimeTickIterator::Months, 1},
    {3 * kMonthMs, TimeTickIterator::Months, 3},
    {4 * kMonthMs, TimeTickIterator::Months, 4},
    {6 * kMonthMs, TimeTickIterator::Months, 6},
    {kYearMs, TimeTickIterator::Years, 1},
    {2 * kYearMs, TimeTickIterator::Years, 2},
    {5 * kYearMs, TimeTickIterator::Years, 5},
    {10 * kYearMs, TimeTickIterator::Years, 10},
    {100 * kYearMs, TimeTickIterator::Years, 100},
};
static_assert(std::size(kTickSteps) == 37);

// Truncated toward zero, saturating at the 64-bit range (NaN gives 0), so that an unbounded
// axis start cannot overflow the conversion.
int64_t TruncToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // As a double this literal is 2^63, the first value that int64_t cannot hold, hence >= and not
    // >.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(value);
}

// The first of the month of the date, at 00:00:00.000.
double MonthStartMs(int year, int month) {
    SYSTEMTIME st;
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = 1;
    return SystemTimeToMs(st);
}

// The regional date settings in the terms of the axis texts.
struct DateLocale {
    QString order;         // "0" month first, "1" day first, "2" year first
    QString dateSeparator; // the first character between the date letters
    QString timeSeparator; // the first separator of the time format
};

bool IsDateLetter(QChar c) {
    return c == u'd' || c == u'M' || c == u'y';
}

bool IsTimeLetter(QChar c) {
    return c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't';
}

// The first character after the first letter of the kind that is not such a letter.
template <class IsLetter> QString FirstSeparator(const QString& format, IsLetter isLetter) {
    // Characters before the first letter are passed over: "yyyy-MM-dd" gives "-" and "h:mm:ss"
    // gives ":". The result is empty when no other character follows a letter.
    bool seenLetter = false;
    for (QChar c : format) {
        if (isLetter(c))
            seenLetter = true;
        else if (seenLetter)
            return QString(c);
    }
    return QString();
}

DateLocale ReadDateLocale() {
    const auto settings = CurrentRegionalSettings();
    DateLocale locale;
    // The first date letter of the short format decides: "dd/MM/yyyy" gives "1", "M/d/yyyy" gives
    // "0". The value set here stays for a format that begins with the year or has no date letter.
    locale.order = QStringLiteral("2");
    for (QChar c : settings->shortDateFormat) {
        if (c == u'M') {
            locale.order = QStringLiteral("0");
            break;
        }
        if (c == u'd') {
            locale.order = QStringLiteral("1");
            break;
        }
        if (c == u'y')
            break;
    }
    locale.dateSeparator = FirstSeparator(settings->shortDateFormat, IsDateLetter);
    locale.timeSeparator = FirstSeparator(settings->timeFormat, IsTimeLetter);
    return locale;
}

int DatePartValue(const SYSTEMTIME& st, int part) {
    switch (part) {
    case TimeAxisLabelFormat::Year:
        return st.wYear;
    case TimeAxisLabelFormat::Month:
        return st.wMonth;
    default:
        return st.wDay;
    }
}

} // namespace

// Ticks ------------------------------------------------------------------------------------

void TimeTickIterator::Reset() {
    currentTick = 0;
    step = 1;
    unitKind = Ms;
    unitCount = 1;
}

// minStep goes in as the smallest distance wanted and comes out as the step chosen. currentTick is
// only the point from which the first Next moves on, not yet a tick to draw.
void TimeTickIterator::Start(double rangeStart, double& minStep) {
    const TickStep* chosen = nullptr;
    for (const TickStep& row : kTickSteps) {
        // Strictly greater: a minStep of 999 gets 1000, but 1000 gets 5000.
        if (row.step > minStep) {
            chosen = &row;
            break;
        }
    }
    if (chosen) {
        step = chosen->step;
        unitKind = chosen->kind;
        unitCount = chosen->count;
    } else {
        // An unbounded axis can ask for any step: the count saturates instead of overflowing.
        const double n = 1 + std::floor(minStep / kYearMs);
        // Reached from 100 * kYearMs upwards. That value gives 1 + 100 = 101 years, so the step is
        // again larger than the one asked for until the count saturates.
        unitKind = Years;
        unitCount = n < INT32_MAX ? int32_t(n) : INT32_MAX;
        step = unitCount * kYearMs;
    }
    minStep = step;

    const SYSTEMTIME st = MsToSystemTime(rangeStart);
    if (unitKind == Months) {
        // Goes back to the start of a group of unitCount months. With a count of 3 and a start in
        // May, 5 - 5 % 3 = 3, less 2 is January, and Next gives April, July and October. With a
        // count of 1 in January the result is -1, which becomes November of the year before.
        int month = st.wMonth - st.wMonth % unitCount;
        if (month == 0)
            month = unitCount;
        int year = st.wYear;
        month -= 2;
        if (month < 1) {
            month += 12;
            --year;
        }
        currentTick = MonthStartMs(year, month);
    } else if (unitKind == Years) {
        currentTick = MonthStartMs(unitCount * (st.wYear / unitCount) - 1, 1);
    } else {
        // Ticks are whole multiples of the step. The division truncates toward zero, which for a
        // negative start rounds up; going back two steps puts the first Next at or before the
        // start for either sign. With a step of 5000, a start of 12345 gives 0 and then 5000;
        // -12345 gives -20000 and then -15000. The smallest step is 1, so the divisor is not zero.
        const int64_t q = TruncToInt64(rangeStart) / TruncToInt64(step);
        currentTick = (double(q) - 2) * step;
    }
}

double TimeTickIterator::Next() {
    // Months and years differ in length, so the date is changed instead of adding milliseconds.
    // Start puts these ticks on the first of a month, a day that exists in whichever month comes
    // next.
    if (unitKind == Years || unitKind == Months) {
        SYSTEMTIME st = MsToSystemTime(currentTick);
        if (unitKind == Years) {
            st.wYear = uint16_t(st.wYear + unitCount);
        } else {
            int month = st.wMonth + unitCount;
            // The largest month count in the table is 6, so month is at most 18 and the remainder
            // is 1 to 6, not 0: October plus 3 is 13, January of the next year.
            if (month >= 13) {
                st.wYear = uint16_t(st.wYear + month / 12);
                month %= 12;
            }
            st.wMonth = uint16_t(month);
        }
        currentTick = SystemTimeToMs(st);
    } else {
        currentTick += step;
    }
    return currentTick;
}

// Time texts -------------------------------------------------------------------------------

QString FormatDatePattern(int first, int second, int third) {
    // The four-digit place must stand where the year is passed. Choose sets only orders with the
    // year first or last, so two patterns are enough.
    if (first == TimeAxisLabelFormat::Year && second == TimeAxisLabelFormat::Month &&
        third == TimeAxisLabelFormat::Day)
        return QStringLiteral("%04d%s%02d%s%02d");
    return QStringLiteral("%02d%s%02d%s%04d");
}

void TimeAxisLabelFormat::Choose(double span, double step, QString* caption, int fixedKind) {
    const DateLocale locale = ReadDateLocale();
    dateSeparator = locale.dateSeparator;
    timeSeparator = locale.timeSeparator;
    QString fullPattern;
    QString shortPattern;
    if (locale.order == u"0") {
        dateOrder[0] = Month, dateOrder[1] = Day, dateOrder[2] = Year;
        fullPattern = QStringLiteral("MM%sDD%sYYYY");
        shortDateOrder[0] = Month, shortDateOrder[1] = Day;
        shortPattern = QStringLiteral("MM%sDD");
    } else if (locale.order == u"1") {
        dateOrder[0] = Day, dateOrder[1] = Month, dateOrder[2] = Year;
        fullPattern = QStringLiteral("DD%sMM%sYYYY");
        shortDateOrder[0] = Day, shortDateOrder[1] = Month;
        shortPattern = QStringLiteral("DD%sMM");
    } else {
        dateOrder[0] = Year, dateOrder[1] = Month, dateOrder[2] = Day;
        fullPattern = QStringLiteral("YYYY%sMM%sDD");
        shortDateOrder[0] = Month, shortDateOrder[1] = Day;
        shortPattern = QStringLiteral("MM%sDD");
    }
    fullDateCaption = FormatString(fullPattern, dateSeparator, dateSeparator);
    shortDateCaption = FormatString(shortPattern, dateSeparator);

    const QString& ts = timeSeparator;
    const auto withDate = [&ts](const QString& date, bool seconds) {
        return seconds ? FormatString("%s hh%smm%sss.ms", date, ts, ts) : FormatString("%s hh%smm", date, ts);
    };
    // A negative span is no length but asks for a full date: fixedKind 1 or 3 gives the date
    // alone, 4, 7 or 8 adds a time, and other values also add milliseconds. From 0 upwards each
    // test counts on the ones above having failed, so their order matters. Three days with a step
    // of six hours give kind 4, with a step of one day kind 3.
    const double a = span;
    const double b = step;
    QString text;
    if (a < 0 && (fixedKind == 1 || fixedKind == 3)) {
        labelKind = 1;
        text = fullDateCaption;
    } else if (a < 0 && (fixedKind == 4 || fixedKind == 7 || fixedKind == 8)) {
        labelKind = 6;
        text = withDate(fullDateCaption, false);
    } else if (a < 0) {
        labelKind = 0;
        text = withDate(fullDateCaption, true);
    } else if (a < 300) {
        labelKind = 12;
        text = QStringLiteral("ms");
    } else if (a < 1000) {
        labelKind = 11;
        text = QStringLiteral("ss.ms");
    } else if (a < 60000 && b < 1000) {
        labelKind = 10;
        text = FormatString("mm%sss.ms", ts);
    } else if (a < 60000) {
        labelKind = 9;
        text = FormatString("mm%sss", ts);
    } else if (a < 3600000 && b < 60000) {
        labelKind = 8;
        text = FormatString("hh%smm%sss", ts, ts);
    } else if (a < 3600000 || (a < 86400000 && b < 3600000)) {
        // Also taken for a span under an hour when the step is a minute or more: ten minutes with
        // a step of 30000 show seconds, with 60000 they do not.
        labelKind = 7;
        text = FormatString("hh%smm", ts);
    } else if (a < 86400000 || (a < 2678400000.0 && b < 86400000)) {
        labelKind = 4;
        text = withDate(shortDateCaption, false);
    } else if (a < 2678400000.0 || (a < 31622400000.0 && b < 2678400000.0)) {
        labelKind = 3;
        text = shortDateCaption;
    } else {
        // Left for spans of 366 days or more, and for those from 31 days on whose step is at least
        // 31 days.
        labelKind = 1;
        text = fullDateCaption;
    }
    if (caption)
        *caption = text;
}

// Uses the separators, orders and labelKind of the last Choose, so a change in the regional
// settings shows only after Choose has run again.
void TimeAxisLabelFormat::Format(double time, QString* text) const {
    if (!text)
        return;
    const SYSTEMTIME st = MsToSystemTime(time);
    const int d1 = DatePartValue(st, dateOrder[0]);
    const int d2 = DatePartValue(st, dateOrder[1]);
    const int d3 = DatePartValue(st, dateOrder[2]);
    const int s1 = DatePartValue(st, shortDateOrder[0]);
    const int s2 = DatePartValue(st, shortDateOrder[1]);
    // The values d1 to d3 follow the same order as this pattern: 5 March 2024 with the day first
    // and "." gives "05.03.2024".
    const QString datePattern = FormatDatePattern(dateOrder[0], dateOrder[1], dateOrder[2]);
    const QString& ds = dateSeparator;
    const QString& ts = timeSeparator;
    switch (labelKind) {
    case 0:
        *text = FormatString(datePattern + QStringLiteral(" %02d%s%02d%s%02d.%03d"), d1, ds, d2, ds, d3,
                             st.wHour, ts, st.wMinute, ts, st.wSecond, st.wMilliseconds);
        break;
    case 1:
        *text = FormatString(datePattern, d1, ds, d2, ds, d3);
        break;
    case 3:
        *text = FormatString("%02d%s%02d", s1, ds, s2);
        break;
    case 4:
        *text = FormatString("%02d%s%02d %02d%s%02d", s1, ds, s2, st.wHour, ts, st.wMinute);
        break;
    case 6:
        *text = FormatString(datePattern + QStringLiteral(" %02d%s%02d%s%02d"), d1, ds, d2, ds, d3, st.wHour,
                             ts, st.wMinute, ts, st.wSecond);
        break;
    case 7:
        *text = FormatString("%02d%s%02d", st.wHour, ts, st.wMinute);
        break;
    case 8:
        *text = FormatString("%02d%s%02d%s%02d", st.wHour, ts, st.wMinute, ts, st.wSecond);
        break;
    case 9:
        *text = FormatString("%02d%s%02d", st.wMinute, ts, st.wSecond);
        break;
    case 10:
        *text = FormatString("%02d%s%02d.%02d", st.wMinute, ts, st.wSecond, st.wMilliseconds);
        break;
    case 11:
        *text = FormatString("%02d.%03d", st.wSecond, st.wMilliseconds);
        break;
    case 12:
        *text = FormatString("%03d", st.wMilliseconds);
        break;
    default:
        // Kinds without a case, such as 2 and 5, leave an empty text; Choose does not set them.
        text->clear();
        break;
    }
}

// Number texts -----------------------------------------------------------------------------

void NumberAxisLabelFormat::Setup(int newDecimals, int newExponent, int newGrouping) {
    // Format depends on this limit for the size of its digit buffer.
    decimals = newDecimals < 0 ? 0 : newDecimals > 9 ? 9 : newDecimals;
    exponent = newExponent;
    grouping = newGrouping;
    const auto settings = CurrentRegionalSettings();
    decimalSeparator = settings->decimalSeparator;
    thousandsSeparator = settings->thousandSeparator;
    negativeSign = settings->negativeSign;
}

void NumberAxisLabelFormat::Format(double value, QString* text) const {
    if (!text)
        return;
    // The value is written as it stands, not divided by the power of ten, so the caller passes it
    // already scaled: 1.5 with two decimals and an exponent of 3 gives "1.50e+03".
    if (exponent != 0) {
        *text = FormatString("%.*fe%+03d", decimals, value, exponent).replace(u'.', decimalSeparator);
        return;
    }
    // Rounded as the fixed-point text writes it, so that 56.99999999999999 becomes 57 before the
    // integer part is taken.
    // to_chars/from_chars: no locale and no allocation, and this runs for every axis note.
    double rounded = std::fabs(value);
    // Large enough for the longest finite value: 309 integer digits, the point and 9 decimals make
    // 319 characters. There is no sign, since the magnitude is taken first.
    char digits[400];
    const auto written =
        std::to_chars(digits, digits + sizeof(digits), rounded, std::chars_format::fixed, decimals);
    if (written.ec == std::errc())
        std::from_chars(digits, written.ptr, rounded);
    QString integerText;
    FormatIntegerPart(rounded, &integerText);
    // The sign is taken from value because the integer part cannot carry it: for -0.5 that part is
    // 0.
    if (value < 0)
        integerText.prepend(negativeSign);
    QString fraction;
    if (decimals > 0) {
        // For 12.05 with two decimals this is "0.05". The loop below removes zeros up to the
        // point, leaving ".05", so the zero after the point stays and the integer part can go
        // directly in front.
        fraction = FormatString("%.*f", decimals, rounded - std::trunc(rounded));
        if (!negativeSign.isEmpty())
            fraction.remove(negativeSign);
        while (fraction.startsWith(u'0'))
            fraction.remove(0, 1);
        // Only the fraction's point: a thousands separator "." must stay as it is.
        fraction.replace(u'.', decimalSeparator);
    }
    *text = integerText + fraction;
}

void NumberAxisLabelFormat::FormatIntegerPart(double value, QString* text) const {
    if (!text)
        return;
    // Works on the magnitude; Format adds the sign.
    const double whole = std::trunc(std::fabs(value));
    // 2^63: integer parts from here on do not fit, nor do NaN and infinities.
    if (!(whole < 9223372036854775808.0)) {
        *text = FormatString("%.0f", whole);
        return;
    }
    int64_t c = int64_t(whole);
    // Grouping starts at four digits, so 999 stays as it is.
    if (c > 999 && grouping) {
        QString grouped;
        while (c > 999) {
            // Groups are cut off from the right and padded to three digits: 1234567 with "," gives
            // ",567", then ",234,567", and the 1 left over goes in front. Without the padding 1005
            // would become "1,5".
            grouped.prepend(FormatString("%s%.3lld", thousandsSeparator, c % 1000));
            c /= 1000;
        }
        grouped.prepend(FormatString("%lld", c));
        *text = grouped;
        return;
    }
    *text = FormatString("%lld", c);
}
