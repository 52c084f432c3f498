#pragma once

#include "core/RegionalSettings.h"

// English and German regional settings for the scope of a test; the system's come back after.
class ScopedRegionalSettings {
public:
    explicit ScopedRegionalSettings(RegionalSettings settings) {
        SetRegionalSettingsProvider([settings] { return settings; });
    }
    ~ScopedRegionalSettings() { SetRegionalSettingsProvider({}); }
    ScopedRegionalSettings(const ScopedRegionalSettings&) = delete;
    ScopedRegionalSettings& operator=(const ScopedRegionalSettings&) = delete;
};

inline RegionalSettings EnglishSettings() {
    return RegionalSettings{QStringLiteral("."), QStringLiteral(",")};
}

inline RegionalSettings GermanSettings() {
    return RegionalSettings{QStringLiteral(","), QStringLiteral(".")};
}
