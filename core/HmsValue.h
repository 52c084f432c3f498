#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <limits>

// Clock times and time spans as hours, minutes and seconds ("01:30:00"), as the property
// items of the online settings show them and read them back.
struct HmsValue {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    bool useZeroText = false;
    QString zeroText; // shown instead of a zero value when useZeroText is set
    // The largest value each field accepts.
    int32_t maxHours = std::numeric_limits<int32_t>::max();
    int32_t maxMinutes = 59;
    int32_t maxSeconds = 59;
    QString separator = QStringLiteral(":");

    void SetZeroText(const QString& text);
    // The form chooses the shape: 1 "hh:mm:ss", 2 "hh:mm", 3 "hh"; any other writes "h",
    // "h:mm" or "h:mm:ss" as the minutes and seconds need, and reads one or more fields.
    // A parse that fails keeps the fields set before the failing one.
    bool Parse(const QString& text, int form);
    QString Format(int form) const;
    int64_t TotalSeconds() const;
};

// The hours as "%d", or the given text for the largest 32-bit value (no limit).
QString HoursText(int32_t hours, const QString& noLimitText);
// A decimal integer with leading blanks and a sign, trailing characters ignored; false, value
// unchanged, when no digit starts the number or it does not fit in 32 bits.
bool TextToIntChecked(QStringView text, int32_t& value);
// TextToIntChecked with the value between 0 and max; false, value unchanged, otherwise.
bool ParseHmsField(const QString& text, int32_t& value, int32_t max);
