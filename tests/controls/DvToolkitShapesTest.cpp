// The viewer toolkit's shapes and rectangle geometry drawn into images and probed at the
// places their rules give.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "DvToolkitTestSupport.h"
#include "controls/AxisTransform.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cmath>

using namespace primitivetest;
using namespace dvtoolkittest;

namespace {

// COLORREF keeps red in its low byte and blue in its third, so 0x0000FF is red. The two QRgb
// values below name the same red and blue in Qt's order, for comparison with pixels read back from
// an image.
constexpr COLORREF kDvToolkitShapesRed = 0x0000FF;
constexpr COLORREF kDvToolkitShapesBlue = 0xFF0000;
constexpr COLORREF kDvToolkitShapesGreen = 0x00FF00;
const QRgb kDvToolkitShapesRedRgb = qRgb(255, 0, 0);
const QRgb kDvToolkitShapesBlueRgb = qRgb(0, 0, 255);

// Made on the first call and kept from then on, so the address handed to DrawArcArrow stays valid
// and the label test measures the very font it draws with.
const CFont& DvToolkitShapesPinned() {
    static const CFont font = MakePinnedFont(-12);
    return font;
}

// x as it is, y upwards: values 0..100 on the pixels 0..100.
const CLinearTransform& Tx() {
    static const CLinearTransform t(0, 100, 0, 100);
    return t;
}
const CLinearTransform& Ty() {
    // The pixel ends are swapped, so a value of 40 lands on row 60. Rectangles given in values
    // therefore carry their larger number at the top.
    static const CLinearTransform t(0, 100, 100, 0);
    return t;
}

// Counts the painted pixels of an area. QRect's bottom and right are the last row and column
// inside it, hence the <= here; an empty area has its bottom above its top and gives 0.
int DvToolkitShapesInkIn(const Canvas& c, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        n += c.InRow(y, area.left(), area.right());
    return n;
}

// Square by design: the default of 100 matches the Canvas(100, 100) objects that take over the
// returned image.
QImage DvToolkitShapesDrawn(const std::function<void(Dc&)>& draw, int size = 100) {
    return DrawnImage(draw, size, size);
}

// A 200 x 100 picture: blue with a magenta square in its middle.
QImage KeyedPicture() {
    // RGB32 has no transparency of its own, so the magenta can vanish only if the drawing code
    // treats that colour as see-through.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    // The square covers columns 80 to 119 and rows 30 to 69. Halved and moved down by 25 in the
    // fitted picture, it covers 40 to 59 both ways, which is why (50, 50) is probed there.
    for (int y = 30; y < 70; ++y)
        for (int x = 80; x < 120; ++x)
            image.setPixel(x, y, qRgb(255, 0, 255));
    return image;
}

// Each entry holds a title, a drawing step and the probes for it. Several probes take the ink of
// the whole canvas, so an entry relies on a white canvas that carries nothing but its own drawing.
std::vector<Primitive> DvToolkitShapesTable() {
    return {
        {"FillRectColor extend: 11 x 11",
         [](Dc* dc) {
             FillRectColor(dc, {0, 0, 10, 10}, kDvToolkitShapesRed, true);
         },
         [](const Canvas& c) {
             // QRect takes a width and a height, so this means columns and rows 0 to 10: with
             // extend the right and bottom edges are painted too, giving 11 x 11 = 121 pixels.
             EXPECT_EQ(c.InkBox(), QRect(0, 0, 11, 11));
             EXPECT_EQ(c.Painted(), 121);
         }},
        {"FillRectAlpha extend, alpha 128",
         [](Dc* dc) {
             FillRectAlpha(dc, {10, 10, 40, 40}, kDvToolkitShapesRed, true, uint8_t(128));
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InkBox(), QRect(10, 10, 31, 31));
             // Red over white leaves 255 - 128 = 127 of the green; the tolerance of 2 absorbs
             // rounding in the blend.
             EXPECT_NEAR(QColor(c.Pixel(20, 20)).green(), 127, 2);
         }},
        {"DrawRectFrame: without and with extend",
         [](Dc* dc) {
             DrawRectFrame(dc, {10, 10, 40, 40}, kDvToolkitShapesBlue, false, 1);
             DrawRectFrame(dc, {50, 50, 80, 80}, kDvToolkitShapesBlue, true, 1);
         },
         [](const Canvas& c) {
             // Without extend the right edge at 40 is left out, so the last painted column is 39
             // and rows 10 to 39 make 30 pixels.
             EXPECT_EQ(c.InColumn(39, 10, 39), 30);
             EXPECT_FALSE(c.At(40, 20));
             EXPECT_EQ(c.InRow(39, 10, 39), 30);
             // With extend the frame lies on column 80 itself, and rows 50 to 80 make 31 pixels.
             EXPECT_EQ(c.InColumn(80, 50, 80), 31);
             EXPECT_EQ(c.InRow(80, 50, 80), 31);
             EXPECT_FALSE(c.At(81, 60));
         }},
        {"DrawRectFrame width 3: centred on the outline",
         [](Dc* dc) {
             DrawRectFrame(dc, {20, 20, 70, 60}, kDvToolkitShapesBlue, false, 3);
         },
         [](const Canvas& c) {
             // The outline runs on columns 20 and 69 (70 less one), and a width of 3 adds one
             // pixel on either side: 19 to 21 and 68 to 70. Rows follow the same rule around 20
             // and 59.
             for (const int x : {19, 20, 21, 68, 69, 70})
                 EXPECT_EQ(c.Pixel(x, 40), kDvToolkitShapesBlueRgb) << x;
             // The nearest columns outside and inside both bands must stay empty, which catches a
             // stroke that is too wide or shifted.
             for (const int x : {18, 22, 67, 71})
                 EXPECT_FALSE(c.At(x, 40)) << x;
             for (const int y : {19, 20, 21, 58, 59, 60})
                 EXPECT_EQ(c.Pixel(45, y), kDvToolkitShapesBlueRgb) << y;
             EXPECT_FALSE(c.At(45, 61));
         }},
        {"DrawNestedFrames 3: right edges 19, 18, 17",
         [](Dc* dc) {
             DrawNestedFrames(dc, {0, 0, 20, 20}, kDvToolkitShapesRed, false, 3);
         },
         [](const Canvas& c) {
             // Each further frame lies one pixel inside the last, so the three together look like
             // one border of width 3 that grows inwards only.
             for (const int at : {19, 18, 17}) {
                 EXPECT_TRUE(c.At(at, 10)) << at;
                 EXPECT_TRUE(c.At(10, at)) << at;
             }
             EXPECT_FALSE(c.At(16, 10));
             EXPECT_FALSE(c.At(10, 16));
             EXPECT_FALSE(c.At(20, 10));
             // The outermost frame keeps the full height, rows 0 to 19, whatever the count.
             EXPECT_EQ(c.InColumn(19, 0, 30), 20);
         }},
        {"DrawNestedFrames keep edges, count 0 draws nothing",
         [](Dc* dc) {
             DrawNestedFrames(dc, {10, 10, 30, 30}, kDvToolkitShapesRed, true, 2);
             DrawNestedFrames(dc, {50, 50, 90, 90}, kDvToolkitShapesRed, true, 0);
         },
         [](const Canvas& c) {
             // Keeping the edges puts the outer frame on column 30, rows 10 to 30, which is 21
             // pixels; the second frame is on 29 and there is none on 28.
             EXPECT_EQ(c.InColumn(30, 0, 99), 21);
             EXPECT_TRUE(c.At(29, 20));
             EXPECT_FALSE(c.At(28, 20));
             // An area without ink answers with a null QRect. This one covers 45 to 99 both ways,
             // so it would catch any trace of the frame with count 0.
             EXPECT_EQ(c.InkBoxIn(QRect(45, 45, 55, 55)), QRect());
         }},
        {"DrawEllipseOutline widths 1, 3, 4: kept inside",
         [](Dc* dc) {
             // The three ellipses sit in separate quarters of the canvas so that each can be boxed
             // by itself.
             DrawEllipseOutline(dc, {5, 5, 45, 45}, kDvToolkitShapesBlue, false, 1, 0);
             DrawEllipseOutline(dc, {55, 5, 95, 45}, kDvToolkitShapesBlue, false, 3, 0);
             DrawEllipseOutline(dc, {5, 55, 45, 95}, kDvToolkitShapesBlue, false, 4, 1);
         },
         [](const Canvas& c) {
             // Width 1 on the rectangle; 3 and 4 shrunk by 2, so the stroke ends inside.
             const QRect one = c.InkBoxIn(QRect(0, 0, 50, 50));
             EXPECT_NEAR(one.left(), 5, 1);
             EXPECT_NEAR(one.right(), 45, 1);
             const QRect three = c.InkBoxIn(QRect(50, 0, 50, 50));
             // Shrinking moves the left side from 55 to 57, and half of the width 3 reaches back
             // 1.5 to 55.5, so the first ink is on 55 or 56. The right side ends at 94.5 in the
             // same way.
             EXPECT_GE(three.left(), 55);
             EXPECT_LE(three.left(), 56);
             EXPECT_LE(three.right(), 94);
             EXPECT_GE(three.right(), 93);
             // Dashed: the dash ends blur a pixel across the edge.
             const QRect four = c.InkBoxIn(QRect(0, 50, 50, 50));
             EXPECT_GE(four.left(), 4);
             EXPECT_LE(four.left(), 6);
             EXPECT_LE(four.bottom(), 95);
         }},
        {"FillEllipseAlpha extend",
         [](Dc* dc) {
             FillEllipseAlpha(dc, {20, 20, 80, 60}, kDvToolkitShapesGreen, true, 255);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(50, 40), qRgb(0, 255, 0));
             // A corner of the bounding rectangle lies outside the ellipse, so ink here would mean
             // that a rectangle was filled.
             EXPECT_FALSE(c.At(21, 21));
             EXPECT_NEAR(c.InkBox().right(), 80, 1);
         }},
        {"DrawRoundRectOutline radius 10, width 2",
         [](Dc* dc) {
             DrawRoundRectOutline(dc, {10, 10, 90, 70}, kDvToolkitShapesRed, 10, 2);
         },
         [](const Canvas& c) {
             // Corner pixels lie beyond the rounding: (11, 69) is about 12.7 from the arc centre
             // (20, 60), more than the radius of 10 plus half the stroke.
             EXPECT_FALSE(c.At(10, 10));
             EXPECT_FALSE(c.At(90, 70));
             EXPECT_FALSE(c.At(11, 69));
             EXPECT_TRUE(c.At(50, 10));
             EXPECT_TRUE(c.At(10, 40));
             // A stroke of even width has no middle pixel, so the right and bottom sides may fall
             // on either of two neighbouring lines.
             EXPECT_TRUE(c.At(90, 40) || c.At(89, 40));
             EXPECT_TRUE(c.At(50, 70) || c.At(50, 69));
             EXPECT_FALSE(c.At(50, 40));
         }},
        {"DrawLineSegment dotted: width 1 dotted, width 2 solid",
         [](Dc* dc) {
             DrawLineSegment(dc, {5, 20}, {95, 20}, kDvToolkitShapesBlue, false, 1, PS_DOT);
             DrawLineSegment(dc, {5, 60}, {95, 60}, kDvToolkitShapesBlue, false, 2, PS_DOT);
         },
         [](const Canvas& c) {
             const int dotted = c.InRow(20, 5, 94);
             // The line covers 90 pixels when solid; these wide limits ask only for clear gaps and
             // clear dots, not for an exact pattern.
             EXPECT_GT(dotted, 20);
             EXPECT_LT(dotted, 80);
             // Two solid rows of 90 make 180. Three rows are added up because the second row of
             // the stroke may lie above or below row 60.
             EXPECT_EQ(c.InRow(60, 5, 94) + c.InRow(61, 5, 94) + c.InRow(59, 5, 94), 180);
         }},
        {"DrawDashedLine dash-dot, width 2",
         [](Dc* dc) {
             DrawDashedLine(dc, {5, 50}, {95, 50}, kDvToolkitShapesRed, 7, 2, 3);
         },
         [](const Canvas& c) {
             const int painted = c.InRow(50, 5, 94) + c.InRow(49, 5, 94);
             // Solid, these two rows would hold 180 pixels, so staying under 170 proves gaps while
             // more than 40 proves that a line is there.
             EXPECT_GT(painted, 40);
             EXPECT_LT(painted, 170);
         }},
        {"DrawPolyline: last point left out",
         [](Dc* dc) {
             DrawPolyline(dc, {{10, 10}, {50, 10}, {50, 50}}, kDvToolkitShapesRed, 1);
             // An empty list of points has to be accepted without harm.
             DrawPolyline(dc, {}, kDvToolkitShapesRed, 1);
         },
         [](const Canvas& c) {
             // Columns 10 to 50 make 41 pixels: the corner at (50, 10) is painted because the
             // second segment starts there. Only the very last point, (50, 50), is left out.
             EXPECT_EQ(c.InRow(10, 0, 99), 41);
             EXPECT_TRUE(c.At(50, 49));
             EXPECT_FALSE(c.At(50, 50));
         }},
        {"DrawFilledEllipse 20 centred and middle on (50, 50)",
         [](Dc* dc) {
             DrawFilledEllipse(dc, {50, 50}, 20, kDvToolkitShapesGreen, kDvToolkitShapesBlue, 1, 2, 2);
         },
         [](const Canvas& c) {
             const QRect ink = c.InkBox();
             // A size of 20 is the full diameter, so the shape reaches 10 either way from 50.
             EXPECT_NEAR(ink.left(), 40, 1);
             EXPECT_NEAR(ink.right(), 60, 1);
             EXPECT_NEAR(ink.top(), 40, 1);
             EXPECT_EQ(c.Pixel(50, 50), qRgb(0, 255, 0));
         }},
        {"DrawCross size 5: g = 7",
         [](Dc* dc) {
             DrawCross(dc, {50, 50}, 5, kDvToolkitShapesRed, 1);
         },
         [](const Canvas& c) {
             const QRect ink = c.InkBox();
             EXPECT_NEAR(ink.left(), 43, 1);
             EXPECT_NEAR(ink.right(), 57, 1);
             EXPECT_NEAR(ink.top(), 43, 1);
             EXPECT_NEAR(ink.bottom(), 57, 1);
             EXPECT_TRUE(c.At(50, 50));
             // A point straight above the centre stays empty, so the arms run diagonally; an
             // upright cross would paint it.
             EXPECT_FALSE(c.At(50, 45));
         }},
        {"DrawTriangleMarker a = 10 at 90 (down) and 0 (right)",
         [](Dc* dc) {
             DrawTriangleMarker(dc, {30, 40}, 10, kDvToolkitShapesRed, kDvToolkitShapesBlue, 90);
             DrawTriangleMarker(dc, {80, 40}, 10, kDvToolkitShapesRed, kDvToolkitShapesBlue, 0);
             // A marker of size 1 is too small to draw, and the last probe of this entry expects
             // no ink around it.
             DrawTriangleMarker(dc, {50, 80}, 1, kDvToolkitShapesRed, kDvToolkitShapesBlue, 0);
         },
         [](const Canvas& c) {
             // Height 9 (sqrt(75) rounded), half 5: tip below its base, and right of it.
             const QRect down = c.InkBoxIn(QRect(0, 0, 50, 60));
             // The given point (30, 40) is the tip. The base lies 9 above it on row 31 and spans 5
             // to each side, columns 25 to 35.
             EXPECT_NEAR(down.bottom(), 40, 1);
             EXPECT_NEAR(down.top(), 31, 1);
             EXPECT_NEAR(down.left(), 25, 1);
             EXPECT_NEAR(down.right(), 35, 1);
             // A pixel well inside the marker shows the first colour, the fill; the second is the
             // outline's.
             EXPECT_EQ(c.Pixel(30, 34), kDvToolkitShapesRedRgb);
             const QRect right = c.InkBoxIn(QRect(50, 0, 50, 60));
             // Turned to 0 degrees, the tip is at column 80, the base at 71, and the half base of
             // 5 reaches up to row 35.
             EXPECT_NEAR(right.right(), 80, 1);
             EXPECT_NEAR(right.left(), 71, 1);
             EXPECT_NEAR(right.top(), 35, 1);
             EXPECT_EQ(c.InkBoxIn(QRect(40, 70, 20, 20)), QRect());
         }},
        {"DrawImageFitted 200 x 100 in 100 x 100",
         [](Dc* dc) {
             DrawImageFitted(dc, {0, 0, 100, 100}, KeyedPicture());
         },
         [](const Canvas& c) {
             // The scale is 0.5, giving 100 x 50, centred on rows 25 to 74. Rows 24 and 75 must be
             // empty; 26 and 73 are probed instead of the border rows themselves.
             EXPECT_EQ(c.InRow(24, 0, 99), 0);
             EXPECT_EQ(c.InRow(75, 0, 99), 0);
             EXPECT_EQ(c.InRow(26, 0, 99), 100);
             EXPECT_EQ(c.InRow(73, 0, 99), 100);
             EXPECT_EQ(c.Pixel(10, 50), kDvToolkitShapesBlueRgb);
             EXPECT_FALSE(c.At(50, 50)); // the magenta square shows the white beneath
         }},
        {"DrawValueLens wide: arcs meet at L and R",
         [](Dc* dc) {
             DrawValueLens(dc, {0, 0, 100, 100}, 50, 50, 60, 30, kDvToolkitShapesBlue, 1, &Tx(), &Ty());
         },
         [](const Canvas& c) {
             // The centre is (50, 50), so a width of 60 gives the ends 20 and 80 and a height of
             // 30 gives rows 35 and 65.
             EXPECT_TRUE(InkNear(c, 20, 50));
             EXPECT_TRUE(InkNear(c, 80, 50));
             EXPECT_TRUE(InkNear(c, 50, 35));
             EXPECT_TRUE(InkNear(c, 50, 65));
             EXPECT_FALSE(c.At(50, 50));
             // Straight above the left end, where a rectangle would have a side but two meeting
             // arcs have none.
             EXPECT_FALSE(c.At(20, 40));
         }},
        {"DrawValueLens tall: arcs meet at T and B",
         [](Dc* dc) {
             DrawValueLens(dc, {0, 0, 100, 100}, 50, 50, 30, 60, kDvToolkitShapesBlue, 1, &Tx(), &Ty());
         },
         [](const Canvas& c) {
             EXPECT_TRUE(InkNear(c, 50, 20));
             EXPECT_TRUE(InkNear(c, 50, 80));
             EXPECT_TRUE(InkNear(c, 35, 50));
             EXPECT_TRUE(InkNear(c, 65, 50));
             EXPECT_FALSE(c.At(50, 50));
         }},
        {"DrawValueArc lower half, DrawValueEllipse",
         [](Dc* dc) {
             // In values, top 90 and bottom 50 become rows 10 and 50, a circle about (30, 30).
             // Angles grow clockwise on the screen, so 0 to 180 passes through the bottom.
             DrawValueArc(dc, {0, 0, 100, 100}, kDvToolkitShapesRed, 1, {10, 90, 50, 50}, 0, 180, &Tx(), &Ty());
             // The empty first rectangle does not suppress the ellipse, which covers columns 60 to
             // 90 and rows 60 to 90.
             DrawValueEllipse(dc, {}, kDvToolkitShapesBlue, 1, {60, 40, 90, 10}, &Tx(), &Ty());
         },
         [](const Canvas& c) {
             EXPECT_TRUE(InkNear(c, 30, 50)); // the bottom of the arc's circle
             EXPECT_FALSE(InkNear(c, 30, 10));
             EXPECT_TRUE(InkNear(c, 75, 60));
             EXPECT_TRUE(InkNear(c, 75, 90));
         }},
        {"DrawArcArrow: head at the end, label at the start",
         [](Dc* dc) {
             DrawArcArrow(dc, {10, 10, 90, 90}, kDvToolkitShapesRed, 6, 0, 90, 2, true, QStringLiteral("12"), &DvToolkitShapesPinned());
         },
         [](const Canvas& c) { EXPECT_GT(c.Painted(), 100); }},
        {"DrawArcArrow: head at the start",
         [](Dc* dc) {
             DrawArcArrow(dc, {10, 10, 90, 90}, kDvToolkitShapesRed, 6, 0, 90, 2, false, QStringLiteral("12"), &DvToolkitShapesPinned());
         },
         [](const Canvas& c) { EXPECT_GT(c.Painted(), 100); }},
    };
}

// The size given here has to stay 100 x 100, as the coordinates in the table count on it.
TEST(DvToolkitShapesTest, ShapesDrawWhereTheirRulesSayAndLeaveTheContext) {
    RunPrimitiveTable(DvToolkitShapesTable(), "dv-toolkit-shapes.png", 100, 100);
}

TEST(DvToolkitShapesTest, ArcArrowHeadsAndLabelSitAtTheirEnds) {
    // The arc of radius 40 about (50, 50), turned back by 45 degrees: it runs on the screen from
    // -45 to +45 degrees; the head is 6 x 0.5 x 2 = 6 pixels.
    const auto arrow = [](bool atEnd, const QString& label) {
        // Every call draws on a new canvas, so two results differ only through the flag or the
        // label.
        Canvas c(100, 100);
        c.image = DvToolkitShapesDrawn([&](Dc& dc) {
            DrawArcArrow(&dc, {10, 10, 90, 90}, kDvToolkitShapesRed, 6, 0, 90, 2, atEnd, label, &DvToolkitShapesPinned());
        });
        return c;
    };
    const double r = 40;
    const double d = 45 / 57.29577951308232;
    // 40 times the cosine or sine of 45 degrees is about 28.28, which puts the end at (77, 78) and
    // the start at (77, 21).
    const QPoint end(int(49 + r * std::cos(d)), int(50 + r * std::sin(d)));
    const QPoint start(int(49 + r * std::cos(d)), int(50 - r * std::sin(d)));
    const Canvas plainEnd = arrow(true, QString());
    const Canvas plainStart = arrow(false, QString());
    // Six pixels to each side of the point, as far as the head is long.
    const QRect aroundEnd(end.x() - 6, end.y() - 6, 13, 13);
    const QRect aroundStart(start.x() - 6, start.y() - 6, 13, 13);
    // The arc's own stroke passes through this square in both pictures, so the counts are compared
    // with each other; the surplus is the head's ink.
    EXPECT_GT(DvToolkitShapesInkIn(plainEnd, aroundEnd), DvToolkitShapesInkIn(plainStart, aroundEnd) + 6);
    EXPECT_GT(DvToolkitShapesInkIn(plainStart, aroundStart), DvToolkitShapesInkIn(plainEnd, aroundStart) + 6);
    // The label stands at the start angle (0) inside the arc: right-aligned on the radius less the
    // font's visual height, centred on the centre's row.
    int visual = 0;
    // Measuring needs a live context, so it is done inside a drawing callback and the resulting
    // image is dropped.
    DvToolkitShapesDrawn([&](Dc& dc) { visual = FontVisualHeight(&dc, &DvToolkitShapesPinned()); });
    const int labelX = int(RoundHalfAway(50 + (40 - visual)));
    const Canvas labelled = arrow(true, QStringLiteral("12"));
    // Rows 35 to 64 around the centre. In these rows the arc itself stays near column 87 or
    // further right, so the box is meant to hold the label alone.
    const QRect label = labelled.InkBoxIn(QRect(20, 35, labelX - 20 + 1, 30));
    // Stops the test here if no label was found, as the edges of an empty box would mean nothing.
    ASSERT_FALSE(label.isEmpty());
    EXPECT_LE(label.right(), labelX);
    // A glyph may leave a few blank pixels at its right side, so the ink can end slightly short of
    // the alignment line.
    EXPECT_GE(label.right(), labelX - 3);
    EXPECT_NEAR(label.center().y(), 50, 3);
}

TEST(DvToolkitShapesTest, LensOfEqualSidesIsTheEllipse) {
    const QImage lens = DvToolkitShapesDrawn([](Dc& dc) {
        DrawValueLens(&dc, {0, 0, 100, 100}, 50, 50, 40, 40, kDvToolkitShapesBlue, 2, &Tx(), &Ty());
    });
    const QImage ellipse = DvToolkitShapesDrawn([](Dc& dc) {
        // Centre 50 with sides of 40 gives 30 to 70 on both axes, the same values as this
        // rectangle. Comparing two QImages compares their pixels, so the shapes must match
        // exactly.
        DrawValueEllipse(&dc, {}, kDvToolkitShapesBlue, 2, {30, 70, 70, 30}, &Tx(), &Ty());
    });
    EXPECT_EQ(lens, ellipse);
    // The clip holds for the whole call.
    Canvas clipped(100, 100);
    clipped.image = DvToolkitShapesDrawn([](Dc& dc) {
        DrawValueLens(&dc, {0, 0, 50, 100}, 50, 50, 60, 30, kDvToolkitShapesBlue, 1, &Tx(), &Ty());
    });
    // The first rectangle ends at column 50, so the right end of the lens at 80 must be missing
    // while the left end at 20 remains.
    EXPECT_EQ(clipped.InRow(50, 52, 99), 0);
    EXPECT_TRUE(InkNear(clipped, 20, 50));
}

TEST(DvToolkitShapesTest, ImagesRefuseWhatCannotBeShown) {
    Canvas canvas(100, 100);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    // Three separate reasons to refuse: a rectangle without width, a null image and a null
    // context.
    EXPECT_FALSE(DrawImageFitted(&dc, {0, 0, 0, 50}, KeyedPicture()));
    EXPECT_FALSE(DrawImageFitted(&dc, {0, 0, 50, 50}, QImage()));
    EXPECT_FALSE(DrawImageFitted(nullptr, {0, 0, 50, 50}, KeyedPicture()));
    // A tall picture in a wide rectangle takes its full height.
    EXPECT_TRUE(DrawImageFitted(&dc, {0, 0, 100, 50}, KeyedPicture().transformed(QTransform().rotate(90))));
    // The painter has to finish before the image beneath it is read.
    painter.end();
    const QRect ink = canvas.InkBox();
    EXPECT_EQ(ink.height(), 50);
    EXPECT_NEAR(ink.width(), 25, 1);
    EXPECT_NEAR(ink.center().x(), 50, 1);
}

TEST(DvToolkitShapesTest, RectanglesAlignAtAnchorsAndInOthers) {
    // The rectangle's old left and top act as the anchor. Code 1 keeps the edge there, 2 centres
    // on it, 3 ends on it, and other codes leave that axis alone. Halves are cut: width 11 centred
    // on 100 starts at 100 - 5 = 95.
    const struct {
        RECT in;
        int horizontal, vertical;
        RECT out;
    } anchors[] = {
        {{100, 20, 111, 30}, 2, 1, {95, 20, 106, 30}},
        {{100, 20, 111, 30}, 3, 3, {89, 10, 100, 20}},
        {{100, 20, 111, 31}, 1, 2, {100, 15, 111, 26}},
        {{100, 20, 111, 31}, 0, 9, {100, 20, 111, 31}},
    };
    for (const auto& c : anchors) {
        // The alignment changes its argument in place, so each case works on a copy.
        RECT r = c.in;
        AlignRectAtAnchor(r, c.horizontal, c.vertical);
        EXPECT_EQ(r, c.out) << c.horizontal << "/" << c.vertical;
    }
    // The odd size leaves an odd remainder when centring: (101 - 10) / 2 gives 45 and (51 - 10) /
    // 2 gives 20. Aligned to the far side, the start is 101 - 10 = 91 and 51 - 10 = 41.
    const RECT outer{0, 0, 101, 51};
    const struct {
        int horizontal, vertical;
        RECT out;
    } inside[] = {
        {1, 1, {0, 0, 10, 10}}, {2, 2, {45, 20, 55, 30}}, {3, 3, {91, 41, 101, 51}}, {0, 0, {7, 8, 17, 18}}};
    for (const auto& c : inside) {
        // Starts away from every aligned place, so the case with codes 0 and 0 shows that the
        // position is kept.
        RECT r{7, 8, 17, 18};
        AlignRectInRect(r, c.horizontal, c.vertical, outer);
        EXPECT_EQ(r, c.out) << c.horizontal << "/" << c.vertical;
    }
    const RECT r{3, 4, 13, 24};
    EXPECT_EQ(RectToXywh(r), QRect(3, 4, 10, 20));
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(RectTopLeft(r), (POINT{3, 4}));
    // Corners use the right and bottom values as stored, 13 and 24, without taking one off.
    EXPECT_EQ(RectTopRight(r), (POINT{13, 4}));
    EXPECT_EQ(RectBottomLeft(r), (POINT{3, 24}));
    EXPECT_EQ(RectBottomRight(r), (POINT{13, 24}));
    // The middle is halfway between the edges: (3 + 13) / 2 = 8 and (4 + 24) / 2 = 14.
    EXPECT_EQ(RectAnchorPoint(r, 2, 2), (POINT{8, 14}));
    EXPECT_EQ(RectAnchorPoint(r, 3, 3), (POINT{13, 24}));
    // Codes outside 1 to 3 fall back to the left and top edges.
    EXPECT_EQ(RectAnchorPoint(r, 7, 0), (POINT{3, 4}));
}

// The shapes passed here are otherwise drawable, so the null context is what makes each call
// answer false instead of crashing.
TEST(DvToolkitShapesTest, NullContextAnswersFalse) {
    EXPECT_FALSE(FillRectAlpha(nullptr, {0, 0, 9, 9}, kDvToolkitShapesRed, true, uint8_t(10)));
    EXPECT_FALSE(DrawRoundRectOutline(nullptr, {0, 0, 9, 9}, kDvToolkitShapesRed, 2, 1));
    EXPECT_FALSE(DrawNestedFrames(nullptr, {0, 0, 9, 9}, kDvToolkitShapesRed, true, 1));
    EXPECT_FALSE(DrawEllipseOutline(nullptr, {0, 0, 9, 9}, kDvToolkitShapesRed, true, 1, 0));
    EXPECT_FALSE(FillEllipseAlpha(nullptr, {0, 0, 9, 9}, kDvToolkitShapesRed, true, 1));
    EXPECT_FALSE(DrawDashedLine(nullptr, {0, 0}, {9, 9}, kDvToolkitShapesRed, 0, 1, 1));
    EXPECT_FALSE(DrawPolyline(nullptr, {{0, 0}, {9, 9}}, kDvToolkitShapesRed, 1));
    EXPECT_FALSE(DrawRectFrame(nullptr, {0, 0, 9, 9}, kDvToolkitShapesRed, true, 3));
}

} // namespace
