#include "core/HmsValue.h"

#include "core/CLocaleNumbers.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"

#include <vector>

void HmsValue::SetZeroText(const QString& text) {
    useZeroText = true;
    zeroText = text;
}

bool HmsValue::Parse(const QString& text, int form) {
    if (useZeroText && text == zeroText) {
        if (maxHours >= 0 && maxMinutes >= 0 && maxSeconds >= 0)
            hours = minutes = seconds = 0;
        return true;
    }
    std::vector<QString> pieces;
    TokenizeToVector(text, separator, pieces);
    const size_t count = pieces.size();
    if (count == 0 || (form == 1 && count != 3) || (form == 2 && count != 2) || (form == 3 && count != 1))
        return false;
    int32_t* const fields[] = {&hours, &minutes, &seconds};
    const int32_t maxima[] = {maxHours, maxMinutes, maxSeconds};
    for (size_t i = 0; i < count && i < 3; ++i)
        if (!ParseHmsField(pieces[i], *fields[i], maxima[i]))
            return false;
    return true;
}

QString HmsValue::Format(int form) const {
    if (useZeroText && hours < 1 && minutes < 1 && seconds < 1)
        return zeroText;
    switch (form) {
    case 1:
        return FormatString(u"%02d%s%02d%s%02d", hours, separator, minutes, separator, seconds);
    case 2:
        return FormatString(u"%02d%s%02d", hours, separator, minutes);
    case 3:
        return FormatString(u"%02d", hours);
    default: {
        QString text = FormatString(u"%d", hours);
        if (minutes > 0 || seconds > 0)
            text += FormatString(u"%s%02d", separator, minutes);
        if (seconds > 0)
            text += FormatString(u"%s%02d", separator, seconds);
        return text;
    }
    }
}

int64_t HmsValue::TotalSeconds() const {
    return int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds;
}

QString HoursText(int32_t hours, const QString& noLimitText) {
    return hours == std::numeric_limits<int32_t>::max() ? noLimitText : FormatString(u"%d", hours);
}

bool TextToIntChecked(QStringView text, int32_t& value) {
    qsizetype used = 0;
    bool rangeError = false;
    const int32_t read = CLocaleStrtol32(text, &used, &rangeError);
    if (used == 0 || rangeError)
        return false;
    value = read;
    return true;
}

bool ParseHmsField(const QString& text, int32_t& value, int32_t max) {
    int32_t read = 0;
    if (!TextToIntChecked(text, read) || read < 0 || read > max)
        return false;
    value = read;
    return true;
}
