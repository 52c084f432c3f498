/*
 * Turns typed text into numbers and numbers into display text, using the separators of the
 * regional settings where the function calls for them. On reading, NormaliseTyped brings the text
 * to a plain form with "." before a CLocale function converts it; the ParseValidated route also
 * rejects foreign characters, while the TextTo functions convert whatever is left. On writing, the
 * number is first printed with a plain point, then its whole digits are grouped and the point is
 * exchanged. The settings are fetched anew in each call, so nothing is cached here.
 */
#include "core/NumberText.h"

#include "core/CLocaleNumbers.h"
#include "core/FormatString.h"
#include "core/RegionalSettings.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Blanks and thousands separators out, the first decimal separator (when asked) as ".".
QString NormaliseTyped(QString text, bool decimal) {
    const auto settings = CurrentRegionalSettings();
    text.remove(u' ');
    // The thousands separators must go before the decimal separator becomes ".": with "." for
    // thousands and "," for decimals, "1.234,5" turns into "1234,5" and then "1234.5". In the
    // other order the new point would be removed as well.
    for (QChar c : settings->thousandSeparator)
        text.remove(c);
    if (decimal && !settings->decimalSeparator.isEmpty()) {
        const qsizetype at = text.indexOf(settings->decimalSeparator);
        if (at >= 0)
            text.replace(at, settings->decimalSeparator.size(), u'.');
    }
    return text;
}

bool OnlyChars(const QString& text, QStringView allowed) {
    return std::all_of(text.cbegin(), text.cend(), [&](QChar c) { return allowed.contains(c); });
}

constexpr QStringView kDoubleChars = u"+-.0123456789Ee";
constexpr QStringView kIntChars = u"+-0123456789Ee";

// The validating readers: out = 0, then false at a character outside the set.
template <class T, class Convert> bool ParseValidated(QString text, bool decimal, T& out, Convert convert) {
    out = 0;
    text = NormaliseTyped(std::move(text), decimal);
    // This checks characters, not form: an empty text or "--e" passes and is left to the
    // converter. Without decimal the separator isn't exchanged, and a remaining "." is rejected.
    if (!OnlyChars(text, decimal ? kDoubleChars : kIntChars))
        return false;
    out = convert(text);
    return true;
}

// The digits with the separator between groups of three, counted from the right.
QString GroupDigits(QStringView digits, const QString& separator) {
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // For "1234567" a separator goes in where 6 and 3 digits are left, giving 1,234,567 with a
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

// The text must have a fraction, otherwise zeros of the whole part go too: "100" would become "1".
void TrimFraction(QString& text) {
    while (text.endsWith(u'0'))
        text.chop(1);
    while (text.endsWith(u'.'))
        text.chop(1);
}

QString Grouped(bool negative, uint64_t magnitude) {
    const QString digits = QString::number(magnitude);
    return (negative ? QStringLiteral("-") : QString()) + GroupDigits(digits, GetLocaleThousandSeparator());
}

} // namespace

QString GetLocaleDecimalSeparator() {
    return CurrentRegionalSettings()->decimalSeparator;
}

QString GetLocaleThousandSeparator() {
    return CurrentRegionalSettings()->thousandSeparator;
}

bool ParseDoubleText(QString text, double& out) {
    return ParseValidated(std::move(text), true, out, CLocaleAtof);
}

bool ParseFloatText(QString text, float& out) {
    double d = 0;
    const bool ok = ParseDoubleText(std::move(text), d);
    out = static_cast<float>(d);
    return ok;
}

double TextToDouble(QString text) {
    return CLocaleAtof(NormaliseTyped(std::move(text), true));
}

float TextToFloat(QString text) {
    return static_cast<float>(TextToDouble(std::move(text)));
}

bool ParseIntText(QString text, int32_t& out) {
    return ParseValidated(std::move(text), false, out, [](QStringView t) { return CLocaleStrtol32(t); });
}

bool ParseUIntText(QString text, uint32_t& out) {
    return ParseValidated(std::move(text), false, out, [](QStringView t) { return CLocaleStrtoul32(t); });
}

int32_t TextToInt(QString text) {
    return CLocaleStrtol32(NormaliseTyped(std::move(text), false));
}

uint32_t TextToUInt(QString text) {
    return CLocaleStrtoul32(NormaliseTyped(std::move(text), false));
}

// The text is converted as it stands, with no separators removed, and the answer is true for any
// text.
bool PlainTextToDouble(QString text, double& out) {
    out = CLocaleAtof(text);
    return true;
}

bool PlainTextToFloat(QString text, float& out) {
    out = static_cast<float>(CLocaleAtof(text));
    return true;
}

bool ParseDoubleList(QString text, QString separators, std::vector<double>& values) {
    std::vector<QString> fields;
    if (!SplitFields(std::move(text), fields, separators))
        return false;
    for (const QString& field : fields) {
        double value = 0;
        if (!ParseDoubleText(field, value))
            return false;
        // Values are appended to what the caller already has, and those read before a bad field
        // stay in the list when the answer is false.
        values.push_back(value);
    }
    return true;
}

std::vector<int32_t> ParseIntegers(const QString& text) {
    std::vector<int32_t> out;
    int64_t value = 0;
    bool inRun = false;
    // A sign or a point separates like any other character: "12-3.5" gives 12, 3 and 5.
    for (QChar c : text) {
        // Only the ASCII digits: other scripts' digits separate, as any other character.
        if (c >= u'0' && c <= u'9') {
            // Long runs stick at 2147483647. The cap is applied at each digit, so the 64-bit
            // product can't overflow however long the run is.
            value = std::min<int64_t>(value * 10 + (c.unicode() - u'0'), INT32_MAX);
            inRun = true;
        } else if (inRun) {
            out.push_back(int32_t(value));
            value = 0;
            inRun = false;
        }
    }
    if (inRun)
        out.push_back(int32_t(value));
    return out;
}

namespace {

// How FormatNumberSignificant lays a non-zero finite value out: its decimals and, in the
// exponent form, the exponent (a multiple of three) it is shown at.
struct SignificantLayout {
    bool exponentForm = false;
    int decimals = 0;
    int k = 0;
};

// x must be finite and not 0, as its logarithm is taken. 12345678 with 4 digits has e = 7, so k =
// 6 and 2 decimals, shown as 12.35e+06; 123.456 with 5 digits gets 2 decimals. Below 1 without an
// exponent, digits counts decimals instead: 0.01234 with 3 digits shows 0.012.
SignificantLayout LayOutSignificant(double x, int digits, bool smallExponent) {
    SignificantLayout layout;
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    layout.exponentForm = e >= 7 || (e <= -4 && smallExponent);
    if (layout.exponentForm) {
        // Floor rather than plain division, so that negative exponents round down: e = -4 gives k
        // = -6, and 1.2e-4 is shown as 120e-06.
        layout.k = 3 * static_cast<int>(std::floor(e / 3.0));
        layout.decimals = std::max(digits - (e - layout.k + 1), 0);
    } else if (e >= 0) {
        layout.decimals = std::max(digits - e - 1, 0);
    } else {
        layout.decimals = std::max(digits, 0);
    }
    return layout;
}

} // namespace

QString FormatNumberSignificant(double x, int digits, bool trim, bool smallExponent) {
    if (x == 0)
        return trim ? QStringLiteral("0") : FormatString(u"%.*f", digits, x);
    if (!std::isfinite(x))
        return FormatString(u"%f", x);
    const SignificantLayout layout = LayOutSignificant(x, digits, smallExponent);
    const int k = layout.k;
    double shown = x;
    if (layout.exponentForm) // 10^k itself underflows for the smallest values
        shown = k < -300 ? x * 1e300 / std::pow(10.0, k + 300) : x / std::pow(10.0, k);
    // The layout comes from the value before rounding, so 999.99 with 4 digits keeps its 1 decimal
    // and prints as 1000.0.
    QString text = FormatString(u"%.*f", layout.decimals, shown);
    if (trim && layout.decimals > 0)
        TrimFraction(text);
    if (layout.exponentForm)
        text = FormatString(u"%se%+03d", text, k);
    return text;
}

// Counts the decimals that FormatNumberSignificant shows with trim on, mostly without building the
// text; -1 stands for the exponent form and for NaN or infinity. 1.25 with 5 digits has 4
// decimals, scales to 12500 and loses two zeros, which leaves 2.
int SignificantDecimalsShown(double x, int digits, bool smallExponent) {
    if (!std::isfinite(x))
        return -1;
    if (x == 0)
        return 0;
    const SignificantLayout layout = LayOutSignificant(x, digits, smallExponent);
    if (layout.exponentForm)
        return -1;
    const int d = layout.decimals;
    if (d == 0)
        return 0;
    // The fraction printed at d decimals is the rounded |x| * 10^d; one product rounding
    // leaves its direction in doubt only next to a half, where the text decides.
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Beyond the table the infinite value forces the text route below, as does any product from
    // 2^52 up, where a double has no fraction bits left to round by.
    const double scaled = d < 16 ? std::fabs(x) * kTens[d] : HUGE_VAL;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (scaled >= 0x1p52 || std::fabs(fraction - 0.5) <= scaled * 0x1p-50 + 0x1p-60) {
        const QString text = FormatNumberSignificant(x, digits, true, smallExponent);
        const qsizetype point = text.indexOf(u'.');
        return point < 0 ? 0 : int(text.size() - point - 1);
    }
    auto rounded = static_cast<uint64_t>(fraction > 0.5 ? whole + 1 : whole);
    int shown = d;
    // The test of shown also ends the loop for a value that rounded to 0, which is divisible by 10
    // for good.
    while (shown > 0 && rounded % 10 == 0) {
        rounded /= 10;
        --shown;
    }
    return shown;
}

QString FormatNumberLocale(double x, int digits, bool trim, bool smallExponent) {
    return FormatNumberLocaleOpt(x, digits, trim, smallExponent, true, true);
}

QString FormatNumberLocaleOpt(double x, int digits, bool trim, bool smallExponent, bool useLocale,
                              bool zeroRule) {
    QString text = FormatNumberSignificant(x, digits, trim, smallExponent);
    const QString decimal = useLocale ? GetLocaleDecimalSeparator() : QStringLiteral(".");
    const QString thousand = useLocale ? GetLocaleThousandSeparator() : QString();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    qsizetype intDigits = 0;
    while (intDigits < text.size() && text[intDigits].isDigit() && text[intDigits].unicode() < 0x80)
        ++intDigits;
    // The point is exchanged in the part after the whole digits, before those are grouped, so a
    // "." used for thousands isn't mistaken for it: -1234.5 becomes "1234" and ",5", then
    // -1.234,5. For "inf" there are no leading digits and the text passes unchanged.
    QString rest = text.mid(intDigits);
    const qsizetype point = rest.indexOf(u'.');
    if (point >= 0)
        rest.replace(point, 1, decimal);
    text = (negative ? QStringLiteral("-") : QString()) +
           GroupDigits(QStringView(text).left(intDigits), thousand) + rest;
    // A small negative value can be trimmed to "-0", such as -0.002 with 2 digits; the rule drops
    // its sign too.
    if (zeroRule && (text == u"0" || text == u"-0"))
        text = u'0' + decimal + u'0';
    return text;
}

QString FormatFixedLocale(double x, int decimals) {
    const QString text = FormatString(u"%.*f", decimals, x);
    if (!std::isfinite(x))
        return text;
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    const QStringView whole = QStringView(text).left(point);
    // The sign is kept out of the grouping, which would count it as a digit and turn "-123" into
    // "-,123".
    const bool negative = whole.startsWith(u'-');
    QString out = negative ? QStringLiteral("-") : QString();
    out += GroupDigits(whole.mid(negative ? 1 : 0), GetLocaleThousandSeparator());
    if (point < text.size())
        out += GetLocaleDecimalSeparator() + text.mid(point + 1);
    return out;
}

QString FormatIntGrouped(int32_t value) {
    // Widened before the negation, because -(-2147483648) doesn't fit in 32 bits.
    return Grouped(value < 0, value < 0 ? uint64_t(-int64_t(value)) : uint64_t(value));
}

QString FormatUIntGrouped(uint32_t value) {
    return Grouped(false, value);
}

QString FormatDecimalTrimmed(double value, int decimals, bool keepZero) {
    // The inner call builds the format itself: 2 decimals give "%.2f".
    QString text = FormatString(FormatString(u"%%.%df", decimals), value);
    text.replace(u',', u'.');
    // Without a point the zeros belong to the whole part and must stay, as in "100".
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.')) {
        if (keepZero)
            text += u'0';
        else
            text.chop(1);
    }
    return text;
}

QString FormatDecimalsTrimmed(double x, int decimals) {
    const int c = std::max(decimals, 1);
    // The digit conversion of the runtime fills a buffer of 349 characters.
    constexpr qsizetype kDigitBuffer = 349;
    if (!std::isfinite(x))
        return QStringLiteral("0.0");
    const QString text = FormatString(u"%.*f", c, std::fabs(x));
    // 1e308 has 309 digits before the point, so with 39 decimals the text reaches 349 characters
    // and "0.0" is returned.
    if (text.size() >= kDigitBuffer)
        return QStringLiteral("0.0");
    const qsizetype point = text.indexOf(u'.');
    const QString whole = text.left(point);
    QString fraction = text.mid(point + 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (fraction.isEmpty())
        fraction = QStringLiteral("0");
    // The sign comes from x, not from the rounded digits: -0.001 with 2 decimals gives "-0.0".
    return (x < 0 ? QStringLiteral("-") : QString()) + whole + u'.' + fraction;
}

QString FormatFloatDecimalsTrimmed(float x, int decimals) {
    // The float is widened to double, so enough decimals show its binary error: 0.1f with 10 gives
    // 0.1000000015.
    return FormatDecimalsTrimmed(x, decimals);
}

QString IntToText(int value) {
    return QString::number(value);
}
