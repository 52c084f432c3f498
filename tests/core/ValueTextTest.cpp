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
    SetSmallValuesProvider([&] { return small; });
    EXPECT_EQ(FormatValueText(0.00025, 3), QStringLiteral("250e-06"));
    small = false; // asked at every call
    EXPECT_EQ(FormatValueText(0.00025, 3), QStringLiteral("0.0"));
    SetSmallValuesProvider({});
    EXPECT_EQ(FormatValueText(std::nan(""), 3), QStringLiteral("nan"));
    EXPECT_EQ(FormatFloatValueText(0.1f, 3), QStringLiteral("0.1"));
}

} // namespace
