/*
 * Checks how values and byte sizes become text under given regional settings, and that the
 * small-values format follows a provider function which each test sets for itself.
 */
#include "core/ValueText.h"

#include "LocaleTestSupport.h"

#include <cmath>

namespace {

TEST(ValueText, SmallValuesFollowTheProviderAndAreOffWithoutOne) {
    ScopedRegionalSettings english(EnglishSettings());
    SetSmallValuesProvider({});
    EXPECT_FALSE(IsSmallValuesFormat());
    EXPECT_EQ(FormatValueText(0.00025, 3), QStringLiteral("0.0"));
    bool small = true;
    // The lambda refers to the local variable, so the provider must be removed before the test
    // ends.
    SetSmallValuesProvider([&] { return small; });
    EXPECT_EQ(FormatValueText(0.00025, 3), QStringLiteral("250e-06"));
    small = false; // asked at every call
    EXPECT_EQ(FormatValueText(0.00025, 3), QStringLiteral("0.0"));
    SetSmallValuesProvider({});
    EXPECT_EQ(FormatValueText(std::nan(""), 3), QStringLiteral("nan"));
    EXPECT_EQ(FormatFloatValueText(0.1f, 3), QStringLiteral("0.1"));
}

TEST(ValueText, ByteSizesStepUpAtAThousandOfTheLowerUnit) {
    SetSmallValuesProvider({});
    struct Case {
        uint64_t bytes;
        const char* english;
        const char* german;
    };
    // MB is the lowest unit, even for 0 bytes. 2'340'000'000'000 divided by 10^12 is 2.34, shown
    // as 2.3 TB.
    const Case cases[] = {
        {0, "0.0 MB", "0,0 MB"},
        {1'500'000, "1.5 MB", "1,5 MB"},
        {999'000'000, "999 MB", "999 MB"},
        {1'000'000'000, "1 GB", "1 GB"},
        {2'340'000'000'000, "2.3 TB", "2,3 TB"},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends the English settings before the German ones begin.
            ScopedRegionalSettings english(EnglishSettings());
            EXPECT_EQ(FormatByteSizeText(c.bytes), QString::fromLatin1(c.english)) << c.bytes;
        }
        ScopedRegionalSettings german(GermanSettings());
        EXPECT_EQ(FormatByteSizeText(c.bytes), QString::fromLatin1(c.german)) << c.bytes;
    }
}

} // namespace
