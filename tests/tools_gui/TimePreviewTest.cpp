/*
 * Renders the time preview and the icon buttons off real windows and checks single pixels of the
 * grabbed images. Each fixture holds its widget or host window, which a test shows and waits for
 * before grabbing. A test then sets state, grabs through GrabAndSave, and compares colours exactly
 * or against a second grab. The pixel positions and counts assume a device pixel ratio of 1, since
 * a grab comes back in device pixels.
 */
#include "tools/gui/TimePreview.h"

#include "GuiArtefacts.h"
#include "tools/gui/IconButtons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QColor kBackground(21, 21, 21), kLine(35, 179, 160), kMarker(92, 97, 190);

class TimePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size fixes the numbers used in the tests: columns 0 to 399, rows 0 to 79.
        preview.resize(400, 80);
        // The low byte is red: 0xA0B323 splits into 0x23 = 35, 0xB3 = 179 and 0xA0 = 160, so the
        // hex digits read blue, green, red.
        preview.lineColour = 0xA0B323;       // RGB(35,179,160)
        preview.backgroundColour = 0x151515; // RGB(21,21,21)
        preview.markerColour = 0xBE615C;     // RGB(92,97,190)
        preview.show();
        // A fatal failure here keeps the test body from running on a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }
    QImage Paint(const char* name) {
        // Delivers repaints still queued by update() or the setters, so that none arrives later
        // and disturbs a paint count read after this call.
        QApplication::processEvents();
        return GrabAndSave(&preview, QString::fromLatin1(name));
    }
    // Counts exact matches only. The RGB32 grab has opaque pixels, so they can equal a QColor
    // built from three components.
    static int CountColour(const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    CTimePreview preview;
};

TEST_F(TimePreviewTest, WithoutSamplesOnlyTheBackgroundAndTheMarker) {
    QImage image = Paint("time-preview-empty.png");
    EXPECT_EQ(CountColour(image, kBackground), 400 * 80);
    preview.marker = 100;
    preview.update();
    image = Paint("time-preview-empty-marker.png");
    // The 2-pixel marker covers the column before x and x itself, top to bottom.
    for (int y = 0; y < 80; ++y) {
        EXPECT_EQ(image.pixelColor(99, y), kMarker) << y;
        EXPECT_EQ(image.pixelColor(100, y), kMarker) << y;
    }
    EXPECT_EQ(image.pixelColor(98, 40), kBackground);
    EXPECT_EQ(image.pixelColor(101, 40), kBackground);
    // The marker takes 2 of the 400 columns: 32000 - 160 = 31840 pixels remain.
    EXPECT_EQ(CountColour(image, kBackground), 398 * 80);
}

TEST_F(TimePreviewTest, ARampLightsEverySampleAtItsComputedPoint) {
    std::vector<double> s(400);
    for (int i = 0; i < 400; ++i)
        s[size_t(i)] = 3.0 + 0.5 * i;
    preview.SetSamples(s.data(), 400, 1.0);
    const QImage image = Paint("time-preview-ramp.png");
    // The samples run from 3.0 to 202.5, so the scale is 80 / 199.5, about 0.401 pixels per unit.
    const double f = 80.0 / (s.back() - s.front());
    // Sample 50 lies 25 above the minimum: 25 * 0.401 truncates to 10, giving row 70. The list
    // starts at 5 because samples 0 to 4 truncate to 0 and land on row 80, just outside the image.
    for (int i : {5, 50, 123, 200, 333, 399}) {
        const int y = 80 - static_cast<int>((s[size_t(i)] - 3.0) * f);
        EXPECT_EQ(image.pixelColor(i, y), kLine) << i;
    }
    EXPECT_EQ(image.pixelColor(10, 10), kBackground);
    EXPECT_EQ(preview.SampleCount(), 400);
}

TEST_F(TimePreviewTest, EqualSamplesDrawBelowThePicture) {
    // With a range of zero, the scale formula of the ramp test would divide by zero.
    const std::vector<double> s(200, 7.5);
    preview.SetSamples(s.data(), 200, 1.0);
    const QImage image = Paint("time-preview-flat.png");
    EXPECT_EQ(CountColour(image, kLine), 0);
}

TEST_F(TimePreviewTest, MarkEndRepaintsOnlyWhenTheMarkerMoves) {
    preview.MarkEnd();
    Paint("time-preview-end.png");
    EXPECT_EQ(preview.marker, 400);
    // Read after Paint, so the repaint from the first MarkEnd and the grab itself are already in
    // the baseline.
    const int painted = preview.PaintCount();
    preview.MarkEnd();
    QApplication::processEvents();
    EXPECT_EQ(preview.PaintCount(), painted);
    const QImage image = Paint("time-preview-end.png");
    // A marker at 400 covers columns 399 and 400, and only 399 is inside the picture.
    for (int y = 0; y < 80; y += 7)
        EXPECT_EQ(image.pixelColor(399, y), kMarker) << y;
}

class IconButtonTest : public ::testing::Test {
protected:
    QWidget host;
};

TEST_F(IconButtonTest, FacePressedAndHotColours) {
    // The host owns the button as its parent and deletes it when the fixture is destroyed.
    auto* button = new CIconButton(&host);
    button->setGeometry(0, 0, 40, 28);
    // An opaque icon of two colours, so that its pixels are found again exactly.
    QPixmap icon(24, 24);
    icon.fill(Qt::red);
    // The temporary painter ends with this statement, so the pixmap is no longer being painted on
    // when it is copied below.
    QPainter(&icon).fillRect(0, 0, 12, 12, Qt::blue);
    button->iconPixmap = icon;
    button->iconWidth = button->iconHeight = 24;
    host.resize(60, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Clears the hover state in case the pointer happens to rest over the window.
    button->setAttribute(Qt::WA_UnderMouse, false);
    QImage face = GrabAndSave(button, QStringLiteral("icon-button-face.png"));
    EXPECT_EQ(face.pixelColor(1, 1), button->palette().color(QPalette::Button));
    button->setDown(true);
    const QImage pressed = GrabAndSave(button, QStringLiteral("icon-button-pressed.png"));
    EXPECT_EQ(pressed.pixelColor(1, 1), QColor(200, 200, 200));
    // The icon moves one pixel right and down while pressed.
    const int left = (40 - 24) / 2, top = (28 - 24) / 2;
    int same = 0, moved = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QColor a = face.pixelColor(left + x, top + y);
            // Pixels in the face colour can't be told from the button around the icon, so they are
            // left out. The first icon pixel, (8, 2) in the face, is looked up at (9, 3) in the
            // pressed image.
            if (a == face.pixelColor(1, 1))
                continue;
            ++same;
            moved += pressed.pixelColor(left + x + 1, top + y + 1) == a;
        }
    }
    // Without this, an icon that was not drawn would pass as 0 == 0.
    ASSERT_GT(same, 20);
    EXPECT_EQ(moved, same);
    button->setDown(false);
    button->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hot = GrabAndSave(button, QStringLiteral("icon-button-hot.png"));
    EXPECT_EQ(hot.pixelColor(1, 1), QColor(235, 235, 235));
}

TEST_F(IconButtonTest, IconTextButtonSizesMarginAndUnknownIds) {
    auto* button = new CIconTextButton(&host);
    button->setGeometry(0, 0, 90, 26);
    host.resize(100, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(button->SetIconAndText(819, QStringLiteral("Play"), 0, 0, 6, 6));
    // Width and height 0 select the style's small icon size, while 20 by 12 below is taken as
    // given.
    EXPECT_EQ(button->IconSize(), QSize(button->SmallIconSize(), button->SmallIconSize()));
    EXPECT_EQ(button->SmallIconSize(),
              button->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, button));
    EXPECT_EQ(button->text(), QStringLiteral("Play"));
    ASSERT_TRUE(button->SetIconAndText(820, QString(), 20, 12, 6, 6));
    EXPECT_EQ(button->IconSize(), QSize(20, 12));
    // The null QString changed the icon and its size but kept the earlier text.
    EXPECT_EQ(button->text(), QStringLiteral("Play"));
    EXPECT_EQ(button->IconId(), 820);

    // The icon's first column is the left margin.
    ASSERT_TRUE(button->SetIconAndText(819, QStringLiteral("Play"), 16, 16, 6, 6));
    button->setAttribute(Qt::WA_UnderMouse, false);
    // A button with the same geometry but no icon or text serves as the reference: the first
    // column that differs from it belongs to the icon. As a local it is destroyed before the host,
    // which then no longer has it as a child to delete.
    CIconTextButton bare(&host);
    bare.setGeometry(0, 0, 90, 26);
    bare.setAttribute(Qt::WA_UnderMouse, false);
    const QImage plain = GrabAndSave(&bare, QStringLiteral("icon-text-button-bare.png"));
    bare.hide();
    const QImage image = GrabAndSave(button, QStringLiteral("icon-text-button.png"));
    int first = -1;
    // Rows 5 to 20 are the middle 16 of the button's 26.
    for (int x = 0; x < 40 && first < 0; ++x)
        for (int y = 5; y < 21; ++y)
            if (image.pixelColor(x, y) != plain.pixelColor(x, y)) {
                first = x;
                break;
            }
    // The icon's own first visible column, counted from the margin.
    QPixmap icon;
    ASSERT_TRUE(LoadIconResource(819, 16, icon));
    const QImage pixels = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    int inset = -1;
    for (int x = 0; x < pixels.width() && inset < 0; ++x)
        for (int y = 0; y < pixels.height(); ++y)
            if (qAlpha(pixels.pixel(x, y)) > 0) {
                inset = x;
                break;
            }
    // Transparent columns at the icon's left edge shift the first visible one: an inset of 1 would
    // give column 7. If neither scan finds a pixel, -1 is compared with 5 and the test fails.
    EXPECT_EQ(first, 6 + inset);

    // A refused id leaves the text, id and size of the last successful call in place.
    EXPECT_FALSE(button->SetIconAndText(999, QStringLiteral("Other"), 0, 0, 6, 6));
    EXPECT_EQ(button->text(), QStringLiteral("Play"));
    EXPECT_EQ(button->IconId(), 819);
    EXPECT_EQ(button->IconSize(), QSize(16, 16));
}

} // namespace
