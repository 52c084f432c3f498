#include "core/DurationText.h"

#include "core/CLocaleNumbers.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/StringUtils.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr int64_t kMsPerDayInt = 86400000;

// The unit letters in their order, with the part each one sets.
struct DurationUnit {
    char16_t letter;
    int32_t DurationParts::*part;
};
constexpr DurationUnit kUnits[] = {
    {u'Y', &DurationParts::years}, {u'M', &DurationParts::months},  {u'D', &DurationParts::days},
    {u'h', &DurationParts::hours}, {u'm', &DurationParts::minutes}, {u's', &DurationParts::seconds},
};

constexpr const char16_t* kDefaultRuleTexts[] = {
    u"enbl:0; chng:20; oldr:10D; minDst:10m",
    u"enbl:0; chng:50; oldr:20D; minDst:1h",
    u"enbl:0; chng:0; oldr:10D; minDst:3h",
    u"enbl:0; chng:0; oldr:20D; minDst:5h",
};

bool MatchesWhole(const QString& text, const QString& pattern) {
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

// A fraction as a whole percentage, cut towards zero. A product that lies only a
// rounding error below a whole number (0.29 * 100 = 28.999999999999996) is that number,
// or every save would lower a stored percentage by one.
int32_t WholePercent(double fraction) {
    const double scaled = fraction * 100;
    const double nearest = std::round(scaled);
    const bool wholeNumber = std::abs(scaled - nearest) <= 1e-9 * std::max(1.0, std::abs(nearest));
    return TruncToInt(wholeNumber ? nearest : scaled);
}

int32_t IntWithoutNoBreakSpaces(QString text) {
    text.remove(QChar(0x00A0));
    return CLocaleStrtol32(text);
}

double DurationTextToMs(const QString& text) {
    DurationParts parts;
    ParseDurationText(text, parts);
    return DurationPartsToMs(parts);
}

QString MsToDurationText(double ms) {
    return DurationToText(DurationPartsFromMs(ms), false);
}

} // namespace

void ParseDurationText(const QString& text, DurationParts& parts) {
    qsizetype start = 0;
    bool anyLetter = false;
    for (const DurationUnit& unit : kUnits) {
        const qsizetype at = text.indexOf(QChar(unit.letter));
        if (at < 0)
            continue;
        anyLetter = true;
        // A letter in front of the text already read (letters out of order) has no number.
        if (at < start)
            continue;
        parts.*unit.part = CLocaleStrtol32(QStringView(text).mid(start, at - start));
        start = at + 1;
    }
    if (!anyLetter) {
        const int32_t seconds = CLocaleStrtol32(text);
        if (seconds > 0)
            parts.seconds = seconds;
    }
}

QString DurationToText(const DurationParts& parts, bool zeroAsDays) {
    QString text;
    for (const DurationUnit& unit : kUnits) {
        const int32_t value = parts.*unit.part;
        if (value > 0)
            text += FormatIntGrouped(value) + QChar(unit.letter);
    }
    if (text.isEmpty() && zeroAsDays)
        text = QStringLiteral("0D");
    return text;
}

bool IsValidDurationText(const QString& text) {
    return MatchesWhole(text,
                        QStringLiteral("^((1|[1-9][0-9]{0,6}|32000000)Y)?((1|[1-9][0-9]{0,6}|32000000)M)?"
                                       "((1|[1-9][0-9]{0,6}|32000000)D)?((1|[1-9][0-9]{0,6}|32000000)h)?"
                                       "((1|[1-9][0-9]{0,6}|32000000)m)?((1|[1-9][0-9]{0,6}|32000000)s)?$"));
}

double DurationPartsToMs(const DurationParts& parts) {
    return parts.years * 365.0 * kMsPerDay + parts.months * 30.0 * kMsPerDay + parts.days * kMsPerDay +
           parts.hours * 3600000.0 + parts.minutes * 60000.0 + parts.seconds * 1000.0;
}

DurationParts DurationPartsFromMs(double ms) {
    // Whole milliseconds, held inside 64 bits (NaN as 0).
    constexpr double kLimit = 9.2e18;
    int64_t t = std::isnan(ms) ? 0 : int64_t(std::clamp(ms, -kLimit, kLimit));
    const auto take = [&t](int64_t unit) {
        const int64_t count = t / unit;
        t %= unit;
        return int32_t(count);
    };
    DurationParts parts;
    parts.years = take(365 * kMsPerDayInt);
    parts.months = take(30 * kMsPerDayInt);
    parts.days = take(kMsPerDayInt);
    parts.hours = take(3600000);
    parts.minutes = take(60000);
    parts.seconds = take(1000);
    return parts;
}

ReductionRuleSet::ReductionRuleSet(const QString& text) {
    SetDefaultReductionRules(*this);
    std::vector<QString> fields;
    if (!SplitFields(text, fields, QStringLiteral("|")) || fields.size() < 4)
        return;
    for (size_t i = 0; i < rules.size(); ++i)
        ParseReductionRule(fields[i], rules[i]);
}

void ParseReductionRule(const QString& text, ReductionRule& rule) {
    std::vector<QString> fields;
    if (!SplitFields(text, fields, QStringLiteral(";")))
        return;
    for (const QString& field : fields) {
        std::vector<QString> keyValue;
        SplitFields(field, keyValue, QStringLiteral(":"));
        // "oldr:" is how a duration of 0 is written: its value is the empty text.
        if (keyValue.size() == 1 && field.endsWith(u':'))
            keyValue.emplace_back();
        if (keyValue.size() < 2)
            continue;
        const QString& key = keyValue[0];
        const QString& value = keyValue[1];
        if (key == u"enbl")
            rule.enabled = IntWithoutNoBreakSpaces(value) != 0;
        else if (key == u"chng")
            rule.change = IntWithoutNoBreakSpaces(value) / 100.0;
        else if (key == u"oldr")
            rule.olderThan = DurationTextToMs(value);
        else if (key == u"minDst")
            rule.minDistance = DurationTextToMs(value);
    }
}

QString ReductionRuleToText(const ReductionRule& rule) {
    return FormatString(u"enbl:%d; chng:%d; oldr:%s; minDst:%s", rule.enabled ? 1 : 0,
                        WholePercent(rule.change), MsToDurationText(rule.olderThan),
                        MsToDurationText(rule.minDistance));
}

QString ReductionRuleSetToText(const ReductionRuleSet& set) {
    QString text;
    for (const ReductionRule& rule : set.rules) {
        if (!text.isEmpty())
            text += u'|';
        text += ReductionRuleToText(rule);
    }
    return text;
}

void SetDefaultReductionRules(ReductionRuleSet& set) {
    for (size_t i = 0; i < set.rules.size(); ++i) {
        set.rules[i] = ReductionRule();
        ParseReductionRule(QString::fromUtf16(kDefaultRuleTexts[i]), set.rules[i]);
    }
}

bool ParsePercentText(const QString& text, double& value) {
    QString number = text;
    while (number.endsWith(u'%'))
        number.chop(1);
    double read = 0;
    if (!ParseDoubleText(number, read))
        return false;
    value = read / 100;
    return true;
}

QString PercentToText(double value) {
    return FormatString(u"%d%%", WholePercent(value));
}

bool IsValidPercentText(const QString& text) {
    return MatchesWhole(text, QStringLiteral("^10000|([0-9]{1,4})%$"));
}

QString FormatDurationHms(int32_t seconds) {
    const int32_t hours = seconds / 3600;
    const int32_t minutes = (seconds % 3600) / 60;
    const int32_t rest = seconds % 60;
    if (rest != 0)
        return QString::asprintf("%02d:%02d:%02d", hours, minutes, rest);
    return QString::asprintf("%02d:%02d", hours, minutes);
}

QString FormatDurationMs(double ms) {
    if (ms == 0)
        return QStringLiteral("-");
    if (!(ms >= 1))
        return QString();
    struct Part {
        double ms;
        const char* suffix;
    };
    static constexpr Part kParts[] = {
        {86400000.0, "d"}, {3600000.0, "h"}, {60000.0, "m"}, {1000.0, "s"}, {1.0, "ms"}};
    QString text;
    double rest = std::floor(ms);
    for (const Part& part : kParts) {
        const double count = std::floor(rest / part.ms);
        rest -= count * part.ms;
        if (count > 0)
            text +=
                FormatIntGrouped(int32_t(std::min(count, double(INT32_MAX)))) + QLatin1String(part.suffix);
    }
    return text;
}
