#pragma once

#include <QString>

class QLocale;

#include <cstdint>
#include <functional>
#include <memory>

// The user's regional settings that texts shown to users follow. They come from a
// provider (the system's locale by default) that tests replace; what the provider gave
// is kept for the rest of the run, until another provider is set.
struct RegionalSettings {
    QString decimalSeparator;  // "." in English, "," in German
    QString thousandSeparator; // "," in English, "." in German; may be empty
    // Date and time formats in the Windows locale-format letters (d M y, h H m s, "tt" for
    // AM/PM): "M/d/yyyy" and "h:mm:ss tt" in English, "dd.MM.yyyy" and "HH:mm:ss" in German.
    QString shortDateFormat;
    QString timeFormat;
    QString negativeSign = QStringLiteral("-"); // of negative numbers; U+2212 in some locales
    // The locale's name ("en_US") for the order of texts; empty: the system's.
    QString localeName = {};
    // What "tt" writes before and after noon.
    QString amText = QStringLiteral("AM");
    QString pmText = QStringLiteral("PM");
};

using RegionalSettingsProvider = std::function<RegionalSettings()>;

// The settings of a locale: its separators, its short date format with the year in four
// digits, and its long time format with the AM/PM letters ("AP", "ap", "A", "a") as "tt" and
// the zone letters dropped with the blanks next to them (a time text has no zone). The C and
// POSIX locales, which have no date form of their own, write ISO 8601: "yyyy-MM-dd HH:mm:ss".
RegionalSettings LocaleRegionalSettings(const QLocale& locale);
// The settings of the system locale (QLocale::system()).
RegionalSettings SystemRegionalSettings();

// Replaces the provider (an empty one restores the system's) and forgets the settings
// kept from the previous one.
void SetRegionalSettingsProvider(RegionalSettingsProvider provider);

// The settings, asked of the provider on first use and kept afterwards.
std::shared_ptr<const RegionalSettings> CurrentRegionalSettings();

// Grows with every SetRegionalSettingsProvider: caches built from the settings compare
// it to know when to fill themselves again.
uint64_t RegionalSettingsGeneration();
