/*
 * Builds the pieces of text that the CSV exports put together: numbers, times, key:value items and
 * name[unit] titles. CsvNumberChars formats a number into a caller's buffer, and CsvNumberText
 * wraps it and handles what it refuses. The item and title functions build on these and on
 * CsvTextItem and CsvBracketItem, so a change to one of those reaches each text made from it. No
 * state is kept between calls.
 */
#include "model/cells/csv/CsvText.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The catalogue's text of a detection code; looked up at each call, so a loaded language
// file takes effect in the next file written.
QString DetectionText(int detection) {
    switch (detection) {
    case 1:
        return g_strCommon.RMS;
    case 2:
        return g_strCommon.ZeroPeak;
    case 3:
        return g_strCommon.PeakPeak;
    case 4:
        return g_strCommon.Crest;
    case 5:
        return g_strCommon.Kurtosis;
    case 6:
        return g_strCommon.Averages;
    case 7:
        return g_strCommon.MAX;
    default:
        return QStringLiteral("-");
    }
}

} // namespace

size_t CsvNumberChars(double x, char* out) {
    if (!std::isfinite(x))
        return 0;
    const auto zero = [out] {
        std::memcpy(out, "0.0", 3);
        return size_t(3);
    };
    if (x == 0)
        return zero();
    // The steps of the locale-free significant-digit text: five digits, an engineering
    // exponent from 1e7 on, trailing zeros trimmed.
    constexpr int digits = 5;
    // The decimal exponent of x: 2 for 123.456, -2 for 0.0123.
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    const bool exponentForm = e >= 7;
    int k = 0;
    int decimals;
    if (exponentForm) {
        // k is e rounded down to a multiple of 3. For 12345678, e is 7, k is 6 and 3 decimals
        // remain, which gives "12.346e+06".
        k = 3 * static_cast<int>(std::floor(e / 3.0));
        decimals = std::max(digits - (e - k + 1), 0);
    } else if (e >= 0) {
        // 123.456 gets 2 decimals and becomes "123.46". From five integer digits on there are no
        // decimals, but the integer part is kept whole: 1234567 stays "1234567".
        decimals = std::max(digits - e - 1, 0);
    } else {
        decimals = digits;
    }
    const double shown = exponentForm ? x / std::pow(10.0, k) : x;
    // The last 8 bytes are held back for the exponent, which is appended after the mantissa.
    char* end = out + kCsvNumberChars - 8;
    const std::to_chars_result r = std::to_chars(out, end, shown, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return 0;
    size_t n = size_t(r.ptr - out);
    // Trimming is limited to texts with decimals; otherwise 1200000 would lose its zeros and
    // become "12".
    if (decimals > 0) {
        while (n > 0 && out[n - 1] == '0')
            --n;
        while (n > 0 && out[n - 1] == '.')
            --n;
    }
    if (exponentForm) {
        // The digits are written 3 places on, leaving room for 'e', the sign and a padding zero.
        // With two or more digits no padding is needed, and they move back by one.
        const std::to_chars_result x3 = std::to_chars(out + n + 3, out + kCsvNumberChars, k);
        const size_t width = size_t(x3.ptr - (out + n + 3));
        // "%+03d": a sign and at least two digits.
        out[n++] = 'e';
        out[n++] = '+';
        if (width < 2) {
            out[n] = '0'; // the one digit already stands at n + 1
            n += 2;
        } else {
            std::memmove(out + n, out + n + 1, width);
            n += width;
        }
    }
    // Small values can round to nothing: -0.000001 prints as "-0.00000", is trimmed to "-0" and
    // ends up as "0.0".
    if ((n == 1 && out[0] == '0') || (n == 2 && out[0] == '-' && out[1] == '0'))
        return zero();
    return n;
}

QString CsvNumberText(double x) {
    char text[kCsvNumberChars];
    const size_t n = CsvNumberChars(x, text);
    if (n == 0)
        return FormatString(u"%g", x);
    return QString::fromLatin1(text, qsizetype(n));
}

QString CsvTimeText(uint64_t ticks) {
    const SYSTEMTIME st = MsToSystemTime(FileTimeToMs(ticks));
    return FormatString(u"%04d-%02d-%02d %02d:%02d:%02d.%03d", int(st.wYear), int(st.wMonth), int(st.wDay),
                        int(st.wHour), int(st.wMinute), int(st.wSecond), int(st.wMilliseconds));
}

QString CsvUserItem() {
    return QStringLiteral("user:") + GetComputerNameText();
}

QString CsvBracketItem(QString name, QString text) {
    return name + u'[' + text + u']';
}

QString CsvUnitColumn(QString name, const k220::PhysicalUnit& unit) {
    return CsvBracketItem(std::move(name), UnitToText(unit));
}

QString CsvUnitDetectColumn(QString name, const k220::PhysicalUnit& unit, int detection) {
    // Code 0 means no detection, so the title holds the unit alone, without a trailing blank or
    // "-".
    if (detection == 0)
        return CsvUnitColumn(std::move(name), unit);
    return CsvBracketItem(std::move(name), UnitToText(unit) + u' ' + DetectionText(detection));
}

QString CsvUnitRatioColumn(QString name, const k220::PhysicalUnit& a, const k220::PhysicalUnit& b) {
    return CsvBracketItem(std::move(name), UnitToText(a) + QStringLiteral("//") + UnitToText(b));
}

QString CsvNoUnitColumn(QString name) {
    return CsvBracketItem(std::move(name), QStringLiteral("-"));
}

QString CsvTextItem(QString key, QString text) {
    return key + u':' + text;
}

QString CsvIntItem(QString key, int32_t n) {
    return CsvTextItem(std::move(key), IntText(n));
}

QString CsvNumberItem(QString key, double x) {
    return CsvTextItem(std::move(key), CsvNumberText(x));
}

QString CsvNumberUnitItem(QString key, double x, const k220::PhysicalUnit& unit) {
    return CsvTextItem(std::move(key), CsvNumberText(x) + u' ' + UnitToText(unit));
}

QString CsvTimeItem(QString key, uint64_t ticks) {
    return CsvTextItem(std::move(key), CsvTimeText(ticks));
}

QString IntText(int32_t n) {
    return FormatString(u"%d", n);
}
