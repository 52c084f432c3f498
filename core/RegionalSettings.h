#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The user's regional settings that texts shown to users follow. They come from a
// provider (the system's locale by default) that tests replace; what the provider gave
// is kept for the rest of the run, until another provider is set.
struct RegionalSettings {
    QString decimalSeparator;  // "." in English, "," in German
    QString thousandSeparator; // "," in English, "." in German; may be empty
};

using RegionalSettingsProvider = std::function<RegionalSettings()>;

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
