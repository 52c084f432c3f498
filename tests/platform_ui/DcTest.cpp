// Drawing with the Windows rules on a QImage: exclusive edges, lines without their end
// point, text placement and background, the clip guard, fonts from LOGFONTW, and the
// system colours and measures.
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>

using namespace platform::ui;

namespace {

// QImage leaves its memory uninitialised, so the fill is what lets the tests read any other colour
// as ink. Format_RGB32 reports alpha 255, so pixel() compares directly with qRgb values.
QImage DcWhite(int w = 100, int h = 60) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The box around the pixels that are not white; null when all are.
QRect DcInkBox(const QImage& image, QRgb background = qRgb(255, 255, 255)) {
    // A default QRect is null, and uniting it with a one-pixel rectangle gives that rectangle. So
    // the first inked pixel sets the box and later ones stretch it: pixels at (10, 10) and (50,
    // 50) give QRect(10, 10, 41, 41).
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(DcTest, FillsAndFramesLeaveOutTheRightAndBottomEdge) {
    QImage image = DcWhite();
    {
        // The inner block ends the Dc and then the painter, so drawing is finished before the
        // image is read and before the next part assigns a new image to the same variable.
        QPainter painter(&image);
        Dc dc(painter);
        dc.FillRect({10, 10, 20, 15}, QBrush(Qt::black));
    }
    // The RECT holds edges, the QRect a size: 20 - 10 = 10 columns and 15 - 10 = 5 rows, so the
    // last inked pixel is (19, 14).
    EXPECT_EQ(DcInkBox(image), QRect(10, 10, 10, 5));

    image = DcWhite();
    {
        QPainter painter(&image);
        Dc dc(painter);
        // QPainter's own drawRect with a one-pixel pen covers one column and one row more than the
        // size it is given. Passed on unchanged, the outline would reach column 20 and row 15;
        // here it has to stay inside the same box as a plain fill.
        dc.SelectPen(QPen(Qt::black, 1));
        dc.SelectBrush(QBrush(Qt::red));
        dc.Rectangle({10, 10, 20, 15});
    }
    EXPECT_EQ(DcInkBox(image), QRect(10, 10, 10, 5));
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(19, 14), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(12, 12), qRgb(255, 0, 0));

    image = DcWhite();
    {
        QPainter painter(&image);
        Dc dc(painter);
        // FrameRect takes a brush for the frame itself, so the inside is left as it was: (12, 12)
        // stays white here, where Rectangle filled it red.
        dc.FrameRect({10, 10, 20, 15}, QBrush(Qt::black));
    }
    EXPECT_EQ(DcInkBox(image), QRect(10, 10, 10, 5));
    EXPECT_EQ(image.pixel(12, 12), qRgb(255, 255, 255));
}

TEST(DcTest, LinesLeaveOutTheirEndPoint) {
    QImage image = DcWhite();
    {
        QPainter painter(&image);
        Dc dc(painter);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform. One horizontal and one
        // vertical line are drawn, so that the end point is checked along both axes: x runs from
        // 10 to 19, then y from 10 to 19.
        dc.SelectPen(QPen(Qt::black, 0));
        dc.MoveTo(10, 5);
        dc.LineTo(20, 5);
        dc.MoveTo(30, 10);
        dc.LineTo(30, 20);
    }
    EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(19, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(30, 19), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 255));
}

TEST(DcTest, DrawTextPlacesTheTextInTheRectangle) {
    struct Case {
        uint32_t format;
        const char* name;
    };
    const RECT box{0, 0, 200, 40};
    // The flags are the key. DT_LEFT is zero, but the five combinations still differ, so no case
    // overwrites another.
    std::map<uint32_t, QRect> ink;
    for (const Case c :
         {Case{DT_LEFT | DT_SINGLELINE, "left"}, Case{DT_CENTER | DT_SINGLELINE, "center"},
          Case{DT_RIGHT | DT_SINGLELINE, "right"}, Case{DT_LEFT | DT_VCENTER | DT_SINGLELINE, "vcenter"},
          Case{DT_LEFT | DT_VCENTER, "vcenter without single line"}}) {
        SCOPED_TRACE(c.name);
        QImage image = DcWhite(200, 40);
        QPainter painter(&image);
        Dc dc(painter);
        // An opaque background would count as ink and hide where the glyphs are.
        dc.SetBkMode(TRANSPARENT);
        // DrawText may write to its rectangle, as it does for DT_CALCRECT, so each case starts
        // from its own copy.
        RECT rect = box;
        EXPECT_GT(dc.DrawText(QStringLiteral("Text"), rect, c.format), 0);
        painter.end();
        ink[c.format] = DcInkBox(image);
        // A null box has left 0 and bottom -1, which would pass the checks for left and top
        // alignment below without any text drawn.
        ASSERT_FALSE(ink[c.format].isNull());
    }
    const QRect left = ink[DT_LEFT | DT_SINGLELINE];
    EXPECT_LE(left.left(), 2);
    EXPECT_LT(left.bottom(), 20) << "top-aligned";
    const QRect center = ink[DT_CENTER | DT_SINGLELINE];
    // The middle of the ink is compared with 200 / 2 = 100; the tolerance covers the rounding and
    // the space glyphs keep at their sides.
    EXPECT_LE(std::abs((center.left() + center.right()) / 2 - 100), 2);
    const QRect right = ink[DT_RIGHT | DT_SINGLELINE];
    EXPECT_GE(right.right(), 196);
    const QRect vcenter = ink[DT_LEFT | DT_VCENTER | DT_SINGLELINE];
    // The line is centred, not the ink. Ascent and descent differ, so the ink's middle may lie a
    // little off 40 / 2 = 20.
    EXPECT_LE(std::abs((vcenter.top() + vcenter.bottom()) / 2 - 20), 3);
    EXPECT_EQ(ink[DT_LEFT | DT_VCENTER], left) << "DT_VCENTER needs DT_SINGLELINE";
}

TEST(DcTest, WordBreakWrapsAndCalcRectMeasures) {
    QImage image = DcWhite(200, 100);
    QPainter painter(&image);
    Dc dc(painter);
    RECT oneLine{0, 0, 60, 100};
    // The return value is the text's height and the rectangle receives the measured extent. Both
    // calls start from the same 60-pixel width, so only the flags can make the results differ.
    const int single =
        dc.DrawText(QStringLiteral("alpha beta gamma delta"), oneLine, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    RECT wrapped{0, 0, 60, 100};
    const int several =
        dc.DrawText(QStringLiteral("alpha beta gamma delta"), wrapped, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(several, 2 * single);
    EXPECT_LE(wrapped.right, 60);
    EXPECT_GT(oneLine.right, 60) << "a single line is not wrapped";
    EXPECT_EQ(DcInkBox(image), QRect()) << "DT_CALCRECT draws nothing";
}

TEST(DcTest, OpaqueBackgroundFillsBehindTheTextTransparentDoesNot) {
    for (const int mode : {OPAQUE, TRANSPARENT}) {
        QImage image = DcWhite(100, 30);
        QPainter painter(&image);
        Dc dc(painter);
        dc.SetBkMode(mode);
        // Both colours are set in both modes, which leaves the mode as the only thing that decides
        // whether green appears.
        dc.SetBkColor(QColor(0, 255, 0));
        dc.SetTextColor(QColor(0, 0, 255));
        RECT rect{0, 0, 100, 30};
        dc.DrawText(QStringLiteral("Hi"), rect, DT_LEFT | DT_SINGLELINE);
        painter.end();
        int green = 0;
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Only exact colours count. Pixels blended at the edge of a glyph match neither,
                // so the blue check needs at least one fully covered pixel.
                green += image.pixel(x, y) == qRgb(0, 255, 0);
                blue += image.pixel(x, y) == qRgb(0, 0, 255);
            }
        EXPECT_GT(blue, 0);
        if (mode == OPAQUE)
            EXPECT_GT(green, 20);
        else
            EXPECT_EQ(green, 0);
    }
}

TEST(DcTest, ClipGuardClipsAndRestores) {
    QImage image = DcWhite();
    {
        QPainter painter(&image);
        Dc dc(painter);
        {
            ClipRegionGuard clip(dc, {10, 10, 20, 20});
            // The fill covers the whole image, but only columns and rows 10 to 19 may change while
            // the guard lives.
            dc.FillRect({0, 0, 100, 60}, QBrush(Qt::black));
        }
        EXPECT_FALSE(painter.hasClipping());
        // This RECT is a single pixel outside the former clip. It shows that drawing reaches there
        // again and stretches the ink box to 50 - 10 + 1 = 41 on each side; the white pixel at
        // (30, 30) shows the two marks are separate.
        dc.FillRect({50, 50, 51, 51}, QBrush(Qt::black));
    }
    EXPECT_EQ(DcInkBox(image), QRect(10, 10, 41, 41));
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0));
}

TEST(DcTest, FontGuardPutsBackTheFontAndTheContextsMembersAndLeavesTheRest) {
    QImage image = DcWhite(200, 60);
    QPainter painter(&image);
    Dc dc(painter);
    QFont outer = QApplication::font();
    outer.setPixelSize(10);
    dc.SelectFont(outer);
    dc.SetTextColor(Qt::red);
    dc.SetBkMode(OPAQUE);
    dc.SetTextAlign(TA_CENTER);
    // Taken after SelectFont, so the later comparison is with the font as the painter itself holds
    // it.
    const QFont before = painter.font();
    {
        DcFontGuard guard(dc);
        QFont inner = outer;
        inner.setPixelSize(30);
        dc.SelectFont(inner);
        dc.SetTextColor(Qt::blue);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(0);
        // Proves the inner font took effect; otherwise the restore checks would pass with nothing
        // to restore.
        EXPECT_EQ(painter.font().pixelSize(), 30);
        // Not the guard's to keep: what the caller sets on the painter itself stays.
        painter.setClipRect(QRect(0, 0, 150, 60));
    }
    EXPECT_EQ(painter.font(), before);
    EXPECT_EQ(dc.GetTextColor(), QColor(Qt::red));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetTextAlign(), uint32_t(TA_CENTER));
    // A guard built on QPainter's save and restore would fail here, because that pair also puts
    // back the clip.
    EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 150, 60));
    // Text drawn afterwards is in the outer font: its ink is no taller than that font's line.
    dc.SetBkMode(TRANSPARENT);
    // The restored TA_CENTER would centre the text on x = 5 and push part of it off the image.
    dc.SetTextAlign(0);
    dc.TextOut(5, 5, QStringLiteral("HHH"));
    painter.end();
    const QRect ink = DcInkBox(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_LE(ink.height(), QFontMetrics(outer).height());
}

TEST(DcTest, ReleasedClipGuardEndsItsClipOnceAndKeepsTheOuterOne) {
    QImage image = DcWhite();
    {
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 60, 60));
        Dc dc(painter);
        {
            ClipRegionGuard clip(dc, {10, 10, 20, 20});
            // Release puts back the 60 by 60 clip at once, while the guard object is still in
            // scope.
            clip.Release();
            EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 60, 60));
            // A clip different from the outer one is set after Release. If the destructor restored
            // a second time, it would replace this one with the 60 by 60 clip.
            painter.setClipRect(QRect(0, 0, 5, 5));
        }
        EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 5, 5))
            << "the destructor after Release changes nothing";
    }
}

TEST(DcTest, PolygonClipGuardClipsToTheTriangleOnlyWithThreePoints) {
    QImage image = DcWhite();
    {
        QPainter painter(&image);
        Dc dc(painter);
        {
            // The slanted edge is the line x + y = 40. Of the points tested at the end, (5, 5) and
            // (35, 2) add up to 10 and 37 and lie inside, while (30, 30) and (2, 45) lie outside.
            PolygonClipGuard clip(dc, {{0, 0}, {40, 0}, {0, 40}});
            dc.FillRect({0, 0, 100, 60}, QBrush(Qt::black));
        }
        EXPECT_FALSE(painter.hasClipping());
        {
            // Two points enclose no area. The guard then sets no clip at all, rather than an empty
            // one that would suppress all drawing.
            PolygonClipGuard none(dc, {{0, 0}, {40, 0}});
            EXPECT_FALSE(painter.hasClipping());
        }
        painter.setClipRect(QRect(0, 0, 10, 60));
        {
            // The triangle is intersected with the clip already set: 10 columns from that clip, 40
            // rows from the triangle. Nothing is painted here, so the pixels checked below come
            // from the first fill.
            PolygonClipGuard inner(dc, {{0, 0}, {40, 0}, {0, 40}});
            EXPECT_EQ(painter.clipRegion().boundingRect(), QRect(0, 0, 10, 40)) << "within the clip set";
        }
        EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 10, 60));
    }
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255)) << "beyond the slanted edge";
    EXPECT_EQ(image.pixel(35, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 45), qRgb(255, 255, 255));
}

TEST(DcTest, FontFromLogFontKeepsHeightAndAttributes) {
    LOGFONTW character{};
    character.lfHeight = -20;
    character.lfWeight = 700;
    character.lfItalic = 1;
    character.lfUnderline = 1;
    character.lfStrikeOut = 1;
    platform::SetLogFontFaceName(character, QStringLiteral("Liberation Sans"));
    QImage image = DcWhite();
    QPainter painter(&image);
    Dc dc(painter);
    dc.SelectFont(character);
    const QFont font = painter.font();
    EXPECT_EQ(font.pixelSize(), 20) << "negative: character height in pixels";
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    // QFont holds the family asked for, QFontInfo the one actually matched, so this fails where
    // the font is not installed.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));

    LOGFONTW cell = character;
    cell.lfHeight = 20;
    // SelectFont returns the font it replaces, here the 20-pixel one chosen above. The new font
    // differs only in the sign of the height, which now has to cover ascent and descent together.
    const QFont previous = dc.SelectFont(cell);
    EXPECT_EQ(previous.pixelSize(), 20);
    EXPECT_EQ(QFontMetrics(painter.font()).height(), 20) << "positive: the cell height";
}

TEST(DcTest, SystemColoursAndMeasuresComeFromPaletteAndStyle) {
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RefFromColor(palette.color(QPalette::Base)));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RefFromColor(palette.color(QPalette::Highlight)));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), RefFromColor(palette.color(QPalette::HighlightedText)));
    EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), RefFromColor(palette.color(QPalette::Disabled, QPalette::Text)));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVEBORDER), RefFromColor(palette.color(QPalette::Mid)));
    // A colour reference keeps red in the lowest byte: 0x00996633 is red 0x33, green 0x66, blue
    // 0x99. Reading it as RGB would swap red and blue.
    EXPECT_EQ(ColorFromRef(0x00996633), QColor(0x33, 0x66, 0x99));
    // An unknown index gives 0, which is also the value of black, so a caller can't tell the two
    // apart.
    EXPECT_EQ(GetSysColor(9999), 0u);

    // The fixed 14 holds only while the application runs with the Fusion style; the next check
    // holds for whichever style is set.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 14) << "Fusion's scroll-bar extent";
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(-5), 0);
}
