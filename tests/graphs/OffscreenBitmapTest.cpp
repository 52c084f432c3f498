// The off-screen surface made anew at other sizes, and the sample texts of the Z-axis labels
// under a replaced regional provider.
#include "graphs/common/OffscreenBitmap.h"
#include "controls/DrawPrimitivesText.h"
#include "core/RegionalSettings.h"
#include "graphs/common/ZAxisText.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

// The second size is narrower but taller than the first, so a surface that was kept or only ever
// enlarged would fail the size checks.
TEST(OffscreenBitmap, CreateTwiceGivesASurfaceOfTheNewSizeToDrawOn) {
    QImage screen = MakeOffscreenImage(4, 4);
    QPainter painter(&screen);
    Dc target(painter);
    COffscreenBitmap bitmap;
    // Without a target nothing is made, and GetDC stays null.
    EXPECT_FALSE(bitmap.Create(nullptr, 10, 10));
    EXPECT_EQ(bitmap.GetDC(), nullptr);
    ASSERT_TRUE(bitmap.Create(&target, 40, 30));
    bitmap.GetDC()->FillSolidRect(RECT{0, 0, 40, 30}, Qt::red);
    ASSERT_TRUE(bitmap.Create(&target, 25, 60));
    EXPECT_EQ(bitmap.GetWidth(), 25);
    EXPECT_EQ(bitmap.GetHeight(), 60);
    EXPECT_EQ(bitmap.GetBitmap().size(), QSize(25, 60));
    EXPECT_EQ(bitmap.GetBitmap().format(), kOffscreenImageFormat);
    EXPECT_EQ(bitmap.GetBitmap().devicePixelRatio(), 1);
    EXPECT_EQ(bitmap.GetBitmap().dotsPerMeterX(), kOffscreenDotsPerMeter);
    bitmap.GetDC()->FillSolidRect(RECT{0, 0, 25, 60}, Qt::blue);
    // Right and bottom are exclusive, so this fills the single pixel (5, 50). Row 50 doesn't exist
    // on the first surface, which was 30 high.
    bitmap.GetDC()->FillSolidRect(RECT{5, 50, 6, 51}, Qt::green);
    painter.end();
    // (24, 59) is the last pixel of a 25 by 60 surface.
    EXPECT_EQ(bitmap.GetBitmap().pixelColor(24, 59), QColor(Qt::blue));
    EXPECT_EQ(bitmap.GetBitmap().pixelColor(5, 50), QColor(Qt::green));
    // A zero width fails and also drops the surface made before, leaving a null image and no
    // device context.
    EXPECT_FALSE(bitmap.Create(&target, 0, 5));
    EXPECT_TRUE(bitmap.GetBitmap().isNull());
    EXPECT_EQ(bitmap.GetDC(), nullptr);
}

// Kind 1 gives a date with time, 2 a plain number and 3 a number with the speed unit; other kinds
// give an empty text.
TEST(ZAxisSampleText, FollowsTheRegionalProviderByKind) {
    RegionalSettings german;
    german.decimalSeparator = QStringLiteral(",");
    german.thousandSeparator = QStringLiteral(".");
    german.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    german.timeFormat = QStringLiteral("HH:mm:ss");
    // The lambda holds its own copy of the settings, so it doesn't depend on the local variable.
    SetRegionalSettingsProvider([german] { return german; });
    const k220::PhysicalUnit speed = g_UserGlobalSettings.Speed;
    EXPECT_EQ(GetZAxisSampleText(1), QStringLiteral("12.12.2012 12:12:12"));
    EXPECT_EQ(GetZAxisSampleText(2), QStringLiteral("100.000"));
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    EXPECT_EQ(GetDepthLabelSample(3), QStringLiteral("100.000 RPM"));

    RegionalSettings english = german;
    english.thousandSeparator = QStringLiteral(" ");
    english.shortDateFormat = QStringLiteral("M/d/yyyy");
    english.timeFormat = QStringLiteral("h:mm:ss tt");
    SetRegionalSettingsProvider([english] { return english; });
    g_UserGlobalSettings.Speed = k220::UnitHz;
    EXPECT_EQ(GetZAxisSampleText(3), QStringLiteral("100 000 Hz"));
    // Only the beginning is compared, which leaves the text of the tt marker open.
    EXPECT_TRUE(GetZAxisSampleText(1).startsWith(QStringLiteral("12/12/2012 12:12:12")));
    for (int kind : {0, 4, -1})
        EXPECT_TRUE(GetZAxisSampleText(kind).isEmpty()) << kind;
    // Unit and provider are global, so both are put back for the tests that follow.
    g_UserGlobalSettings.Speed = speed;
    SetRegionalSettingsProvider({});
}

} // namespace
