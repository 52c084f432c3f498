// The font chooser driven modally: what it shows for a font and colour handed in, and the
// description and colour it gives back.
#include "platform/ui/ChooseFontDialog.h"

#include "app/ModalDriver.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>

using namespace platform::ui;

namespace {

// Red goes in the lowest byte, so Rgb(1, 2, 3) is 0x030201.
constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

} // namespace

TEST(ChooseFontDialogTest, ShowsTheFontAndAddsAColourOfItsOwn) {
    LOGFONTW font;
    // A negative height is the character height in pixels. At 96 dots per inch, 16 pixels are 16 *
    // 72 / 96 = 12 points, the size expected in the spin box.
    font.lfHeight = -16;
    font.lfWeight = 700;
    font.lfItalic = 1;
    platform::SetLogFontFaceName(font, "Liberation Sans");
    ChooseFontDialog dialog(font, Rgb(1, 2, 3));
    int count = 0;
    QString style;
    int size = 0;
    // Registered before DoModal, which does not return until the dialog closes. The lambda copies
    // the values out while the widgets are in use, and they are checked afterwards.
    modaltest::WhenModal([&](QWidget* modal) {
        count = modal->findChild<QComboBox*>(ChooseFontDialog::kColour)->count();
        style = modal->findChild<QComboBox*>(ChooseFontDialog::kStyle)->currentText();
        size = modal->findChild<QSpinBox*>(ChooseFontDialog::kSize)->value();
        // Set after the old size was read; 9 points are 9 * 96 / 72 = 12 pixels, which comes back
        // as height -12.
        modal->findChild<QSpinBox*>(ChooseFontDialog::kSize)->setValue(9);
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(count, 17);
    EXPECT_EQ(style, "Bold Italic");
    EXPECT_EQ(size, 12);
    // The colour comes back exactly, not as the nearest one in the list.
    EXPECT_EQ(dialog.GetColour(), Rgb(1, 2, 3));
    EXPECT_EQ(dialog.GetLogFont().lfHeight, -12);
    EXPECT_EQ(dialog.GetLogFont().lfWeight, 700);
    EXPECT_EQ(dialog.GetLogFont().lfItalic, 1);
    EXPECT_EQ(platform::GetLogFontFaceName(dialog.GetLogFont()), "Liberation Sans");
}

TEST(ChooseFontDialogTest, CancelKeepsTheFont) {
    LOGFONTW font;
    font.lfHeight = -12;
    platform::SetLogFontFaceName(font, "Liberation Sans");
    ChooseFontDialog dialog(font, Rgb(0, 0, 0));
    modaltest::WhenModal([](QWidget* modal) {
        // An accepted 20 points would give about 27 pixels, so the unchanged -12 shows that the
        // edit was dropped.
        modal->findChild<QSpinBox*>(ChooseFontDialog::kSize)->setValue(20);
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetLogFont().lfHeight, -12);
}
