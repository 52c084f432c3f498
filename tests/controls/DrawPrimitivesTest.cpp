// The shared drawing primitives on a white image: which pixels each one colours, and that the
// painter's state is the one from before.
#include "controls/DrawPrimitives.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

using namespace platform::ui;

namespace {

// Red sits in the lowest byte of a COLORREF, so this is pure red and not blue.
constexpr COLORREF kDrawPrimitivesRed = 0x0000FF;

struct DrawPrimitivesCanvas {
    QImage image{30, 30, QImage::Format_RGB32};
    DrawPrimitivesCanvas() { image.fill(Qt::white); }
    // Pixels that are no longer white.
    int Painted() const {
        // Each comparison adds 0 or 1, so a pixel counts once however often it was drawn over.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
    bool At(int x, int y) const { return image.pixel(x, y) != qRgb(255, 255, 255); }
};

// Runs the drawing on a painter with a known state and checks that state afterwards.
void Draw(DrawPrimitivesCanvas& canvas, const std::function<void(Dc&)>& draw) {
    QPainter painter(&canvas.image);
    // The pen, brush, font, background mode and hint are chosen to be unlike what a primitive
    // would set for itself, so a setting that is not put back shows up in the comparisons below.
    const QPen pen(Qt::green, 3, Qt::DashLine);
    const QBrush brush(Qt::blue, Qt::Dense4Pattern);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(17);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Wraps the painter after its state is set, so the primitive starts from exactly the values
    // compared afterwards.
    Dc dc(painter);
    draw(dc);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), brush);
    EXPECT_EQ(painter.font(), font);
    EXPECT_EQ(painter.backgroundMode(), Qt::OpaqueMode);
    // Smooth shapes need antialiasing while they draw, so this finds a hint left switched on.
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
}

} // namespace

// The primitives differ in whether the right and bottom edges belong to the rectangle. The exact
// pixel count finds a stray or missing edge, and the probes tell where it lies.
TEST(DrawPrimitivesTest, RectanglesColourTheirEdgesAsEachRuleSays) {
    const QPen black(Qt::black, 1);
    const QBrush grey(QColor(200, 200, 200));
    struct Case {
        const char* name;
        std::function<void(Dc&)> draw;
        int painted;
        // Pixels that must and must not be painted.
        std::vector<std::pair<int, int>> in, out;
    };
    const Case cases[] = {
        {"outline of (0,0,9,9): the 10 x 10 border",
         [&](Dc& dc) {
             // Edges 0 and 9 are both drawn: a 10 x 10 border has 4 * 10 - 4 = 36 pixels, the
             // corners counted once.
             DrawRectOutline(&dc, {0, 0, 9, 9}, &black);
         },
         36,
         {{0, 0}, {9, 9}, {9, 0}, {0, 9}},
         {{10, 10}, {5, 5}}},
        {"fill of (0,0,9,9): 100 pixels",
         [](Dc& dc) {
             FillRectWithColor(&dc, {0, 0, 9, 9}, kDrawPrimitivesRed);
         },
         100,
         {{9, 9}},
         {{10, 10}}},
        {"pen and brush, edges included",
         [&](Dc& dc) {
             // Columns and rows 2 to 6 inclusive make 5 x 5 = 25 pixels.
             DrawRectWithPenBrush(&dc, {2, 2, 6, 6}, &black, &grey);
         },
         25,
         {{2, 2}, {6, 6}, {4, 4}},
         {{7, 7}}},
        {"pen and brush without a brush",
         [&](Dc& dc) {
             // A null brush suppresses the whole rectangle; the outline is not drawn with the pen
             // alone.
             DrawRectWithPenBrush(&dc, {2, 2, 6, 6}, &black, nullptr);
         },
         0,
         {},
         {}},
        {"FillRectColor extended: 11 x 11",
         [](Dc& dc) {
             // The extended form adds the column at right and the row at bottom: 0 to 10 is 11 x
             // 11 = 121 pixels, against 100 for the plain form.
             FillRectColor(&dc, {0, 0, 10, 10}, kDrawPrimitivesRed, true);
         },
         121,
         {{10, 10}},
         {{11, 11}}},
        {"FillRectColor plain: 10 x 10",
         [](Dc& dc) {
             FillRectColor(&dc, {0, 0, 10, 10}, kDrawPrimitivesRed, false);
         },
         100,
         {{9, 9}},
         {{10, 10}}},
        {"DrawRectFrame plain: right edge on right - 1",
         [](Dc& dc) {
             DrawRectFrame(&dc, {0, 0, 10, 10}, kDrawPrimitivesRed, false, 1);
         },
         36,
         {{9, 5}, {5, 9}},
         {{10, 5}, {5, 5}}},
        {"DrawRectFrame extended: right edge on right",
         [](Dc& dc) {
             // An 11 x 11 border has 4 * 11 - 4 = 40 pixels. The blank pixel at (9, 5) shows that
             // the right edge moved outwards and did not grow thicker.
             DrawRectFrame(&dc, {0, 0, 10, 10}, kDrawPrimitivesRed, true, 1);
         },
         40,
         {{10, 5}, {5, 10}},
         {{11, 5}, {9, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas for each case, since the count takes in the whole image.
        DrawPrimitivesCanvas canvas;
        Draw(canvas, c.draw);
        EXPECT_EQ(canvas.Painted(), c.painted);
        for (auto [x, y] : c.in)
            EXPECT_TRUE(canvas.At(x, y)) << x << "," << y;
        for (auto [x, y] : c.out)
            EXPECT_FALSE(canvas.At(x, y)) << x << "," << y;
    }
}

TEST(DrawPrimitivesTest, SmoothShapesAndANullContext) {
    DrawPrimitivesCanvas canvas;
    Draw(canvas, [](Dc& dc) {
        // The line around row 20 and the circle around (10, 8) do not touch, so one canvas serves
        // both.
        DrawSmoothLine(&dc, {2, 20}, {25, 20}, kDrawPrimitivesRed, 2.0f);
        DrawFilledCircle(&dc, kDrawPrimitivesRed, kDrawPrimitivesRed, {10, 8}, 4, 1);
    });
    EXPECT_EQ(canvas.image.pixelColor(12, 20).red(), 255);
    // White has green at 255 and full red has it at 0; the limit of 60 accepts a slightly smoothed
    // pixel but not a half covered one.
    EXPECT_LT(canvas.image.pixelColor(12, 20).green(), 60);
    EXPECT_EQ(canvas.image.pixelColor(10, 8), QColor(255, 0, 0));
    // Row 14 is 6 below the centre, beyond the 4 and the width 1 passed for the circle.
    EXPECT_FALSE(canvas.At(10, 14));

    const QPen black(Qt::black, 1);
    // With no context the void primitives just have to return; the two that report a result must
    // answer false.
    DrawRectOutline(nullptr, {0, 0, 9, 9}, &black);
    FillRectWithColor(nullptr, {0, 0, 9, 9}, kDrawPrimitivesRed);
    DrawSmoothLine(nullptr, {0, 0}, {5, 5}, kDrawPrimitivesRed, 1.0f);
    DrawFilledCircle(nullptr, kDrawPrimitivesRed, kDrawPrimitivesRed, {5, 5}, 3, 1);
    EXPECT_FALSE(FillRectColor(nullptr, {0, 0, 9, 9}, kDrawPrimitivesRed, true));
    EXPECT_FALSE(DrawRectFrame(nullptr, {0, 0, 9, 9}, kDrawPrimitivesRed, true, 1));
}

TEST(DrawPrimitivesTest, MeasureTextExtent) {
    DrawPrimitivesCanvas canvas;
    QPainter painter(&canvas.image);
    Dc dc(painter);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    // Starts non-empty so that the next check proves the call for an empty text resets it, and
    // does not merely leave it alone.
    QSize size(5, 5);
    EXPECT_EQ(MeasureTextExtent(&dc, &font, QString(), size), 0);
    EXPECT_TRUE(size.isEmpty());
    EXPECT_EQ(MeasureTextExtent(&dc, nullptr, QStringLiteral("X"), size), 0);
    EXPECT_EQ(MeasureTextExtent(nullptr, &font, QStringLiteral("X"), size), 0);
    // Stops the test on failure, because the size compared below means something only after a
    // successful measurement.
    ASSERT_EQ(MeasureTextExtent(&dc, &font, QStringLiteral("XX"), size), 1);
    // The height is that of the font's line, not of the ink of the letters, and the width is the
    // advance, so both depend on the font and not on the drawn shape.
    EXPECT_EQ(size.height(), QFontMetrics(font).height());
    EXPECT_EQ(size.width(), QFontMetrics(font).horizontalAdvance(QStringLiteral("XX")));
}
