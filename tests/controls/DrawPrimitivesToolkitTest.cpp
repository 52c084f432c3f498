// The viewer toolkit's rounded fill, line segment, text in a rectangle, text size and held
// object deletion, drawn on the pinned font into images.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

using namespace primitivetest;

namespace {

// Checks filled shapes, lines and placed text by reading single pixels, counting painted ones in a
// row or taking the ink's bounds. The table entries go through RunPrimitiveTable on a 120 x 80
// image. The tests after it call the same functions directly for what a picture can't show:
// results without a context or font, the rectangle reported in place of drawing, the text size and
// the pointer cleared on deletion.
constexpr COLORREF kDrawPrimitivesToolkitRed = 0x0000FF;
constexpr COLORREF kDrawPrimitivesToolkitBlue = 0xFF0000;
// QRgb stores red in the higher byte and COLORREF in the lowest, so the expected colour is built
// with qRgb and not taken from the constant above.
const QRgb kRedRgb = qRgb(255, 0, 0);

// One font for the whole run; the returned reference stays valid, so its address can be passed on
// freely.
const CFont& DrawPrimitivesToolkitPinnedFont() {
    static const CFont font = MakePinnedFont(-14);
    return font;
}

std::vector<Primitive> DrawPrimitivesToolkitTable() {
    return {
        {"FillRoundRect radius 8: corners cut, sides and inside full",
         [](Dc* dc) {
             FillRoundRect(dc, {10, 10, 90, 50}, kDrawPrimitivesToolkitRed, 8, 255);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(50, 30), kRedRgb);
             EXPECT_EQ(c.Pixel(50, 10), kRedRgb); // the top side runs between the corners
             EXPECT_EQ(c.Pixel(10, 30), kRedRgb); // the left side
             // The rectangle's right and bottom are exclusive: 10 to 90 fills columns 10 to 89,
             // and 10 to 50 fills rows 10 to 49.
             EXPECT_EQ(c.Pixel(89, 30), kRedRgb); // the right side's last column
             EXPECT_FALSE(c.At(10, 10));          // the corners are cut
             EXPECT_FALSE(c.At(89, 49));
             EXPECT_FALSE(c.At(9, 30));
             EXPECT_FALSE(c.At(50, 52));
         }},
        {"FillRoundRect radius 0: a plain rectangle",
         [](Dc* dc) {
             FillRoundRect(dc, {10, 10, 90, 50}, kDrawPrimitivesToolkitRed, 0, 255);
         },
         [](const Canvas& c) {
             // With radius 0 the corner pixels that the rounded shape leaves out must be painted.
             EXPECT_EQ(c.Pixel(10, 10), kRedRgb);
             EXPECT_EQ(c.Pixel(89, 49), kRedRgb);
             EXPECT_FALSE(c.At(91, 30));
         }},
        {"FillRoundRect alpha 128 blends over white",
         [](Dc* dc) {
             FillRoundRect(dc, {10, 10, 90, 50}, kDrawPrimitivesToolkitRed, 2, 128);
         },
         [](const Canvas& c) {
             const QColor mid = QColor::fromRgb(c.Pixel(50, 30));
             EXPECT_EQ(mid.red(), 255);
             // Red at alpha 128 leaves 127 / 255 of the white below: green and blue drop to about
             // 127, while red is 255 in both colours and stays there.
             EXPECT_NEAR(mid.green(), 127, 2);
             EXPECT_NEAR(mid.blue(), 127, 2);
         }},
        {"DrawLineSegment with the end pixel",
         [](Dc* dc) {
             DrawLineSegment(dc, {5, 20}, {60, 20}, kDrawPrimitivesToolkitBlue, true, 1, PS_SOLID);
         },
         [](const Canvas& c) {
             // Columns 5 to 60 with both ends painted make 60 - 5 + 1 = 56 pixels; without the end
             // pixel it is 55.
             EXPECT_EQ(c.InRow(20, 0, 119), 56);
             EXPECT_TRUE(c.At(60, 20));
         }},
        {"DrawLineSegment without it leaves the end out",
         [](Dc* dc) {
             DrawLineSegment(dc, {5, 20}, {60, 20}, kDrawPrimitivesToolkitBlue, false, 1, PS_SOLID);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InRow(20, 0, 119), 55);
             EXPECT_TRUE(c.At(59, 20));
             EXPECT_FALSE(c.At(60, 20));
         }},
        {"DrawLineSegment 3 wide",
         [](Dc* dc) {
             DrawLineSegment(dc, {30, 10}, {30, 60}, kDrawPrimitivesToolkitBlue, false, 3, PS_SOLID);
         },
         [](const Canvas& c) { EXPECT_EQ(c.InRow(30, 0, 119), 3); }},
        {"DrawLineSegment dashed",
         [](Dc* dc) {
             DrawLineSegment(dc, {5, 20}, {100, 20}, kDrawPrimitivesToolkitBlue, false, 1, PS_DASH);
         },
         [](const Canvas& c) {
             const int painted = c.InRow(20, 5, 99);
             // Columns 5 to 99 are 95 pixels, which a solid line would fill. Fewer than 95 proves
             // gaps, and more than 30 proves that dashes were drawn at all.
             EXPECT_GT(painted, 30);
             EXPECT_LT(painted, 95);
         }},
        {"DrawTextInRect right and bottom, margin 4",
         [](Dc* dc) {
             DrawTextInRect(dc, QStringLiteral("Wgh40"), {10, 10, 110, 70}, kDrawPrimitivesToolkitRed, &DrawPrimitivesToolkitPinnedFont(), 4, 3, 3,
                            false, nullptr);
         },
         [](const Canvas& c) {
             const QRect ink = c.InkBox();
             ASSERT_FALSE(ink.isEmpty());
             // The margin moves the edges inward: 110 - 4 = 106 is exclusive, so the last usable
             // column is 105, and likewise row 65 from 70 - 4.
             EXPECT_LE(ink.right(), 105);
             EXPECT_GE(ink.right(), 102);
             EXPECT_LE(ink.bottom(), 65);
             // Row 40 is the rectangle's middle, so ink starting below it shows bottom alignment.
             EXPECT_GT(ink.top(), 40);
         }},
        {"DrawTextInRect centre and middle",
         [](Dc* dc) {
             DrawTextInRect(dc, QStringLiteral("Wgh40"), {10, 10, 110, 70}, kDrawPrimitivesToolkitRed, &DrawPrimitivesToolkitPinnedFont(), 0, 2, 2,
                            false, nullptr);
         },
         [](const Canvas& c) {
             const QRect ink = c.InkBox();
             ASSERT_FALSE(ink.isEmpty());
             // The rectangle's centre is ((10 + 110) / 2, (10 + 70) / 2) = (60, 40). The tolerance
             // is there because the ink is not centred exactly within the measured text box.
             EXPECT_NEAR(ink.center().x(), 60, 3);
             EXPECT_NEAR(ink.center().y(), 40, 4);
         }},
    };
}

TEST(DrawPrimitivesToolkitTest, ShapesAndTextsDrawWhereAskedAndLeaveTheContext) {
    RunPrimitiveTable(DrawPrimitivesToolkitTable(), "app-controls-primitives-toolkit.png", 120, 80);
}

TEST(DrawPrimitivesToolkitTest, NullContextOrFontDrawsNothing) {
    EXPECT_FALSE(FillRoundRect(nullptr, {0, 0, 9, 9}, kDrawPrimitivesToolkitRed, 2, 255));
    EXPECT_FALSE(DrawLineSegment(nullptr, {0, 0}, {9, 9}, kDrawPrimitivesToolkitRed, true, 1, PS_SOLID));
    // Distinct values mark the rectangle, so the check on left shows that the failed call did not
    // write it.
    RECT out{1, 2, 3, 4};
    EXPECT_FALSE(DrawTextInRect(nullptr, QStringLiteral("x"), {0, 0, 50, 50}, kDrawPrimitivesToolkitRed, &DrawPrimitivesToolkitPinnedFont(), 0, 1, 1,
                                false, &out));
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(GetTextSize(nullptr, &DrawPrimitivesToolkitPinnedFont(), QStringLiteral("x")), QSize(0, 0));

    Canvas canvas;
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are counted.
        QPainter painter(&canvas.image);
        Dc dc(painter);
        const CFont empty;
        EXPECT_FALSE(
            DrawTextInRect(&dc, QStringLiteral("x"), {0, 0, 50, 50}, kDrawPrimitivesToolkitRed, nullptr, 0, 1, 1, false, nullptr));
        EXPECT_FALSE(
            DrawTextInRect(&dc, QStringLiteral("x"), {0, 0, 50, 50}, kDrawPrimitivesToolkitRed, &empty, 0, 1, 1, false, nullptr));
        EXPECT_EQ(GetTextSize(&dc, nullptr, QStringLiteral("x")), QSize(0, 0));
    }
    EXPECT_EQ(canvas.Painted(), 0);
}

// Where the placed box lies for each alignment; with an out rectangle nothing is drawn.
TEST(DrawPrimitivesToolkitTest, TextInRectPlacesTheMeasuredBox) {
    const QString text = QStringLiteral("Wgh40");
    const QSize extent = TextExtentIn(DrawPrimitivesToolkitPinnedFont(), text);
    // With the margin of 5 the inner rectangle is {15, 25, 145, 115}, from which the expected
    // numbers below are taken.
    const RECT rect{10, 20, 150, 120};
    const int margin = 5;
    const int th = extent.height();
    // Holds the alignment codes and the expected top edge. For a text 17 high, middle gives 70 - 8
    // = 62 and bottom gives 115 - 17 = 98.
    struct Case {
        int horizontal, vertical;
        int top;
    } cases[] = {
        {1, 1, 25},
        {2, 2, (25 + 115) / 2 - th / 2},
        {3, 3, 115 - th},
        {1, 0, 25}, // any other vertical keeps the measured box, which starts at the inner top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "/" << c.vertical);
        Canvas canvas(160, 130);
        RECT out{};
        {
            QPainter painter(&canvas.image);
            Dc dc(painter);
            ASSERT_TRUE(DrawTextInRect(&dc, text, rect, kDrawPrimitivesToolkitRed, &DrawPrimitivesToolkitPinnedFont(), margin, c.horizontal, c.vertical,
                                       false, &out));
        }
        EXPECT_EQ(canvas.Painted(), 0);
        // The reported box spans the full inner width, 15 to 145, for all the horizontal codes
        // tested; only its top moves, with the vertical code.
        EXPECT_EQ(out.left, 15);
        EXPECT_EQ(out.right, 145);
        EXPECT_EQ(out.top, c.top);
        EXPECT_EQ(out.bottom - out.top, th);
    }
    // Word wrap in a narrow rectangle makes the box several lines high.
    Canvas canvas(160, 130);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    RECT out{};
    // The true argument turns on word wrap. At a width of 50 the four words don't fit on one line,
    // so the box must grow to at least two.
    ASSERT_TRUE(DrawTextInRect(&dc, QStringLiteral("one two three four"), {0, 0, 50, 120}, kDrawPrimitivesToolkitRed,
                               &DrawPrimitivesToolkitPinnedFont(), 0, 1, 1, true, &out));
    EXPECT_GE(out.bottom - out.top, 2 * th);
}

TEST(DrawPrimitivesToolkitTest, TextSizeIsTheExtentAndHeldObjectsAreDeleted) {
    Canvas canvas;
    QPainter painter(&canvas.image);
    Dc dc(painter);
    const QFont before = painter.font();
    EXPECT_EQ(GetTextSize(&dc, &DrawPrimitivesToolkitPinnedFont(), QStringLiteral("Wgh40")),
              TextExtentIn(DrawPrimitivesToolkitPinnedFont(), QStringLiteral("Wgh40")));
    // Measuring needs the pinned font on the context, so the painter's former font must be back
    // afterwards.
    EXPECT_EQ(painter.font(), before);
    EXPECT_GT(GetTextSize(&dc, &DrawPrimitivesToolkitPinnedFont(), QStringLiteral("WW")).width(),
              GetTextSize(&dc, &DrawPrimitivesToolkitPinnedFont(), QStringLiteral("W")).width());

    auto* font = new CFont;
    CFont* held = font;
    // The call takes over the deletion and sets the caller's pointer to null, so the test has no
    // delete of its own. Only held is cleared; font keeps the old address and must not be used
    // again.
    DeleteGdiObjectPtr(held);
    EXPECT_EQ(held, nullptr);
    DeleteGdiObjectPtr(held); // nothing for a null pointer
    EXPECT_EQ(held, nullptr);
}

} // namespace
