// The looks: Fusion with a palette of ours per look, the other numbers of the range keeping
// the current 2007 palette, and the roles the ribbon paints with.
#include "platform/ui/AppLook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include <set>

using namespace platform::ui;

namespace {

// The palette belongs to the whole application, so it is saved before the test body runs and put
// back afterwards, or later tests would start with the last look applied here.
struct AppLookTest : ::testing::Test {
    QPalette saved = QApplication::palette();
    void TearDown() override { QApplication::setPalette(saved); }
};

// One colour is enough to recognise a palette, because the first test proves that the tab row
// differs between all six.
QRgb TabRow(const QPalette& palette) {
    return palette.color(QPalette::Active, RibbonRoles::kTabRow).rgb();
}

} // namespace

TEST_F(AppLookTest, EachPaletteLookHasItsOwnColours) {
    // A set drops duplicates, so a size of 6 at the end means that no two looks share the colour.
    std::set<QRgb> tabRows, pages, hovers;
    for (int look : {206, 215, 216, 217, 218, 219}) {
        const QPalette palette = AppLook::PaletteOf(look);
        tabRows.insert(TabRow(palette));
        pages.insert(palette.color(RibbonRoles::kPage).rgb());
        EXPECT_NE(palette.color(RibbonRoles::kTabRow), palette.color(RibbonRoles::kTabText)) << look;
        EXPECT_NE(palette.color(RibbonRoles::kToolTip), palette.color(RibbonRoles::kToolTipText)) << look;
        EXPECT_NE(palette.color(RibbonRoles::kHover), palette.color(RibbonRoles::kPage)) << look;
        EXPECT_NE(palette.color(RibbonRoles::kPressed), palette.color(RibbonRoles::kHover)) << look;
    }
    EXPECT_EQ(tabRows.size(), 6u);
    EXPECT_EQ(pages.size(), 6u);
    // The black look is dark with light text.
    const QPalette black = AppLook::PaletteOf(AppLook::kBlack);
    // Qt's lightness runs from 0 to 255.
    EXPECT_LT(black.color(RibbonRoles::kTabRow).lightness(), 100);
    EXPECT_GT(black.color(RibbonRoles::kTabText).lightness(), 200);
}

TEST_F(AppLookTest, ApplySetsFusionAndTheLooksPaletteOtherNumbersKeepThe2007Palette) {
    AppLook look;
    EXPECT_EQ(look.GetLook(), 219);
    EXPECT_EQ(look.GetPaletteLook(), 219);
    const QRgb blue = TabRow(AppLook::PaletteOf(215));
    const QRgb silver = TabRow(AppLook::PaletteOf(217));

    const struct {
        int look;
        int paletteLook;
    } steps[] = {
        {210, 215}, // blue until another 2007 palette was chosen
        {219, 219}, {206, 206}, {217, 217}, {207, 217}, {214, 217},
        {216, 216}, {211, 216}, {218, 218}, {215, 215}, {209, 215},
    };
    // The rows build on each other through the one AppLook object. A number without a palette of
    // its own keeps the one in force: 207 and 214 follow 217 and stay with 217, while 211 follows
    // 216 and gets 216. GetLook still reports the number asked for.
    for (const auto& s : steps) {
        ASSERT_TRUE(look.Apply(s.look)) << s.look;
        EXPECT_EQ(look.GetLook(), s.look);
        EXPECT_EQ(look.GetPaletteLook(), s.paletteLook) << s.look;
        EXPECT_EQ(TabRow(QApplication::palette()), TabRow(AppLook::PaletteOf(s.paletteLook))) << s.look;
        EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    }
    EXPECT_EQ(TabRow(look.GetPalette()), blue);

    // Starting from 217 rather than the initial 219 shows that a refused number changes nothing
    // instead of going back to the default. 205 and 220 lie just outside the range.
    look.Apply(217);
    for (int outside : {0, 205, 220, -1}) {
        EXPECT_FALSE(look.Apply(outside)) << outside;
        EXPECT_EQ(look.GetLook(), 217);
        EXPECT_EQ(TabRow(QApplication::palette()), silver);
    }
}
