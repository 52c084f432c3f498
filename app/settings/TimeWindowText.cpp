/*
 * Converts between a stored time window and the text of its row, in both directions. The
 * conversions try the table from Choices() first; other texts go through Classify, which caps the
 * number, and other pairs are written as a number with h, d or no suffix. The table is made at
 * each call, so it follows the current g_strCommon texts.
 */
#include "app/settings/TimeWindowText.h"

#include "core/NumberText.h"
#include "core/texts/StrCommon.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr int32_t kMaxHours = 3600;
constexpr int32_t kMaxDays = 4000;
constexpr int32_t kMaxReadings = 100000;

struct Choice {
    QString text;
    TimeWindow window;
};

std::vector<Choice> Choices() {
    const strCommon& t = g_strCommon;
    return {{t.Day, {1, 1}},
            {QStringLiteral("2 ") + t.dayss, {1, 2}},
            {QStringLiteral("3 ") + t.dayss, {1, 3}},
            {t.Week, {2, 1}},
            {QStringLiteral("2 ") + t.weeks, {2, 2}},
            {t.Month, {3, 1}},
            {QStringLiteral("3 ") + t.months, {3, 3}},
            {QStringLiteral("6 ") + t.months, {3, 6}},
            {t.Year, {4, 1}},
            {t.All, {0, -1}}};
}

// The meaning of a text that is no choice: hours or days by a trailing "h" or "d", else a
// count of readings, else all.
TimeWindow Classify(QString text) {
    for (const auto& [unit, type, limit] :
         {std::tuple{QChar(u'h'), 6, kMaxHours}, std::tuple{QChar(u'd'), 1, kMaxDays}}) {
        if (!text.endsWith(unit))
            continue;
        // Repeated unit letters are dropped together, so "12hh" is read as 12 hours.
        while (text.endsWith(unit))
            text.chop(1);
        const int32_t n = TextToInt(text);
        // The cap turns "5000h" into {6, 3600} and "5000d" into {1, 4000}.
        if (n >= 0)
            return {type, std::min(n, limit)};
        // The text has lost its suffix and gave a negative number; read again below it gives the
        // same one, so the result is all readings.
        break;
    }
    const int32_t n = TextToInt(text);
    if (n >= 1)
        return {5, std::min(n, kMaxReadings)};
    return {0, -1};
}

} // namespace

std::vector<QString> TimeWindowChoices() {
    std::vector<QString> out;
    for (const Choice& c : Choices())
        out.push_back(c.text);
    return out;
}

std::optional<QString> TimeWindowText(TimeWindow window) {
    for (const Choice& c : Choices())
        if (c.window == window)
            return c.text;
    const auto within = [&](int32_t limit) { return window.size >= 1 && window.size <= limit; };
    switch (window.type) {
    case 1:
        // One to three days were already matched as choices, so the d form starts at 4.
        if (window.size >= 4 && window.size <= kMaxDays)
            return FormatIntGrouped(window.size) + QStringLiteral("d");
        break;
    case 5:
        if (within(kMaxReadings))
            return FormatIntGrouped(window.size);
        break;
    case 6:
        if (within(kMaxHours))
            return FormatIntGrouped(window.size) + QStringLiteral("h");
        break;
    // Weeks, months and years have no free form: {2, 3} is not among the choices and yields no
    // text.
    default:
        break;
    }
    return std::nullopt;
}

TimeWindow ParseTimeWindowText(const QString& text) {
    // Choices come first because a choice text may itself end in h or d, as "Month" does; Classify
    // would strip that letter and find no number.
    for (const Choice& c : Choices())
        if (c.text == text)
            return c.window;
    return Classify(text);
}

QString NormalizeTimeWindowText(const QString& text) {
    for (const Choice& c : Choices())
        if (c.text == text)
            return text;
    // The number is formatted after capping, so "5000d" comes back as "4,000d".
    const TimeWindow window = Classify(text);
    switch (window.type) {
    case 6:
        return FormatIntGrouped(window.size) + QStringLiteral("h");
    case 1:
        return FormatIntGrouped(window.size) + QStringLiteral("d");
    case 5:
        return FormatIntGrouped(window.size);
    default:
        return g_strCommon.All;
    }
}
