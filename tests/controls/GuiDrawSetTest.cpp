// The shared drawing set of the custom-drawn controls: its values follow the application's
// palette, and a new palette (another look) rebuilds it.
#include "controls/GuiDrawSet.h"

#include "platform/ui/AppLook.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

void ExpectFromPalette(const GuiDrawSet& set, const QPalette& palette) {
    EXPECT_EQ(set.clrText, palette.color(QPalette::Active, QPalette::WindowText));
    EXPECT_EQ(set.clrTextDisabled, palette.color(QPalette::Disabled, QPalette::WindowText));
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(set.penAccent.color(), highlight);
    EXPECT_EQ(set.penAccent.width(), 1);
    // Halfway between the highlight and white.
    EXPECT_EQ(set.penHover.color(), QColor((highlight.red() + 255) / 2, (highlight.green() + 255) / 2,
                                           (highlight.blue() + 255) / 2));
    EXPECT_EQ(set.penInnerFrame.color(), QColor(Qt::white));
    EXPECT_EQ(set.penDisabledFrame.color(), palette.color(QPalette::Active, QPalette::Mid));
    EXPECT_EQ(set.fntGui.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(set.fntGui.pointSize(), 8);
}

TEST(GuiDrawSet, FollowsTheApplicationPaletteAndItsChanges) {
    const QPalette original = QApplication::palette();
    ExpectFromPalette(GetGuiDrawSet(), original);

    const QPalette black = platform::ui::AppLook::PaletteOf(platform::ui::AppLook::kBlack);
    ASSERT_NE(black.color(QPalette::Highlight), original.color(QPalette::Highlight));
    QApplication::setPalette(black);
    ExpectFromPalette(GetGuiDrawSet(), QApplication::palette());
    QApplication::setPalette(original);
    ExpectFromPalette(GetGuiDrawSet(), original);
}

} // namespace
