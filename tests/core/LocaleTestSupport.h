#pragma once

#include "core/RegionalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// User's regional settings for the scope of a test; the system's come back after.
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
    return RegionalSettings{QStringLiteral("."), QStringLiteral(","), QStringLiteral("M/d/yyyy"),
                            QStringLiteral("h:mm:ss tt")};
}

inline RegionalSettings GermanSettings() {
    return RegionalSettings{QStringLiteral(","), QStringLiteral("."), QStringLiteral("dd.MM.yyyy"),
                            QStringLiteral("HH:mm:ss")};
}

// Runs each test under the process locale of its parameter: "C", or a comma-decimal
// locale where C runtime conversions that followed the process locale would use ",".
// With the comma-decimal locale the user is German, otherwise English.
class ProcessLocaleTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_locale = std::make_unique<testsupport::ScopedLocale>(GetParam());
        if (!m_locale->ok())
            GTEST_SKIP() << "locale " << GetParam() << " is not installed";
        m_settings =
            std::make_unique<ScopedRegionalSettings>(IsGerman() ? GermanSettings() : EnglishSettings());
    }
    bool IsGerman() const { return QByteArray(GetParam()).startsWith("de_"); }

private:
    std::unique_ptr<testsupport::ScopedLocale> m_locale;
    std::unique_ptr<ScopedRegionalSettings> m_settings;
};

#define INSTANTIATE_PROCESS_LOCALES(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(ProcessLocales, Suite, ::testing::Values("C", "de_DE.UTF-8"),                   \
                             [](const auto& info) { return info.index == 0 ? "English" : "German"; })
