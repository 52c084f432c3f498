// Markers and smoothed shapes drawn into images and probed at the pixels their geometry
// gives, with a tolerance of one pixel across smoothed edges.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "controls/TrendPoint.h"
#include "core/gui/FontUtils.h"
#include "model/gui/AreaGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

using namespace primitivetest;

namespace {

constexpr COLORREF kDrawPrimitivesMarkersBlack = 0x000000;
constexpr COLORREF kDrawPrimitivesMarkersRed = 0x0000FF;
constexpr COLORREF kDrawPrimitivesMarkersBlue = 0xFF0000;
constexpr int kSize = 100;

// The ink's edges each within a pixel of the box's.
void ExpectInkNear(const Canvas& c, const QRect& box) {
    const QRect ink = c.InkBox();
    EXPECT_NEAR(ink.left(), box.left(), 1) << "left";
    EXPECT_NEAR(ink.top(), box.top(), 1) << "top";
    EXPECT_NEAR(ink.right(), box.right(), 1) << "right";
    EXPECT_NEAR(ink.bottom(), box.bottom(), 1) << "bottom";
}

bool DrawPrimitivesMarkersReddish(QRgb rgb) {
    return qRed(rgb) > 150 && qBlue(rgb) < 120 && qGreen(rgb) < 120;
}
bool DrawPrimitivesMarkersBluish(QRgb rgb) {
    return qBlue(rgb) > 150 && qRed(rgb) < 120 && qGreen(rgb) < 120;
}

const CLinearTransform& Identity() {
    // Both ranges are 0 to 100, so a data value is also its pixel position and the rows below can
    // give their points in pixels.
    static const CLinearTransform t(0, 100, 0, 100);
    return t;
}

// The order is x, z, y, not x, y, z. In the rows below z is the position across and y the one
// down, while x picks the circles' colour: Point(10, 70, 70) is drawn in blue around (70, 70).
NTrendPoint Point(double x, double z, double y) {
    NTrendPoint p{};
    p.SetX(x);
    p.SetZ(z);
    p.SetY(y);
    return p;
}

CFont MakeFont(int height = -12) {
    return MakePinnedFont(height);
}

// The member filled is a point inside the shape where the fill colour must show. The null point {}
// means that no fill is probed for this marker; the check tells it by isNull(), so (0, 0) itself
// can't serve as a probe.
struct Marker {
    int code;
    QRect box; // the geometry of size 5 at (30, 30)
    QPoint filled;
};

std::vector<Primitive> DrawPrimitivesMarkersTable() {
    std::vector<Primitive> table;
    // Size 5 at (30, 30): half 2, the cross's arms 3 (2.5 rounded away from zero).
    static const Marker markers[] = {
        {1, QRect(QPoint(27, 27), QPoint(33, 33)), {}},
        {2, QRect(28, 28, 6, 6), {}},
        {4, QRect(28, 28, 6, 6), {30, 30}},
        {5, QRect(QPoint(25, 25), QPoint(35, 30)), {30, 27}},
        {6, QRect(QPoint(25, 30), QPoint(35, 35)), {30, 33}},
        {7, QRect(QPoint(30, 25), QPoint(35, 35)), {33, 30}},
        {8, QRect(QPoint(25, 25), QPoint(30, 35)), {27, 30}},
        {9, QRect(QPoint(25, 25), QPoint(35, 35)), {}},
        {10, QRect(QPoint(25, 25), QPoint(35, 30)), {}},
        {11, QRect(QPoint(30, 25), QPoint(45, 35)), {}},
        {12, QRect(QPoint(15, 25), QPoint(30, 35)), {}},
        {13, QRect(28, 28, 6, 6), {30, 30}},
    };
    for (const Marker& m : markers) {
        // The rows take pointers from c_str(). A deque does not move its elements on push_back,
        // and being static it outlives this function, so the pointers stay valid; a vector that
        // grew could leave them dangling.
        static std::deque<std::string> names;
        names.push_back("marker " + std::to_string(m.code));
        table.push_back({names.back().c_str(),
                         [code = m.code](Dc* dc) {
                             DrawMarkerShape(dc, code, {30, 30}, 5, kDrawPrimitivesMarkersBlack, kDrawPrimitivesMarkersRed, 1.0f);
                         },
                         [m](const Canvas& c) {
                             ExpectInkNear(c, m.box);
                             if (!m.filled.isNull()) {
                                 EXPECT_TRUE(DrawPrimitivesMarkersReddish(c.Pixel(m.filled.x(), m.filled.y())));
                             }
                         }});
    }
    table.push_back({"marker 13 of size 5 starts at (x - 2, y - 2)",
                     [](Dc* dc) {
                         DrawMarkerShape(dc, 13, {30, 30}, 5, kDrawPrimitivesMarkersRed, kDrawPrimitivesMarkersRed, 1.0f);
                     },
                     [](const Canvas& c) {
                         // At size 5 the half is 5 / 2 = 2, which puts the left and top points at
                         // 28. The pixels at 26 lie two further out, beyond the reach of
                         // smoothing.
                         EXPECT_TRUE(c.At(28, 30));
                         EXPECT_TRUE(c.At(30, 28));
                         EXPECT_FALSE(c.At(26, 30));
                         EXPECT_FALSE(c.At(30, 26));
                     }});
    table.push_back({"markers 0, 3 and 14 draw nothing",
                     [](Dc* dc) {
                         // 0 and -1 lie below the first code, 14 above the last, and 3 is a gap
                         // within the range. One count of zero covers all four calls.
                         for (int code : {0, 3, 14, -1})
                             DrawMarkerShape(dc, code, {30, 30}, 5, kDrawPrimitivesMarkersBlack, kDrawPrimitivesMarkersRed, 1.0f);
                     },
                     [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }});
    table.push_back({"marker 5 in one colour has no outline",
                     [](Dc* dc) {
                         // With both colours equal the outline is left out. In the second call it
                         // is centred on the top edge: width 3 around y = 20 covers 18.5 to 21.5,
                         // so row 18 is half covered and row 19 is wholly black.
                         DrawMarkerShape(dc, 5, {30, 30}, 10, kDrawPrimitivesMarkersRed, kDrawPrimitivesMarkersRed, 3.0f);
                         DrawMarkerShape(dc, 5, {70, 30}, 10, kDrawPrimitivesMarkersBlack, kDrawPrimitivesMarkersRed, 3.0f);
                     },
                     [](const Canvas& c) {
                         // The wide outline lies over the top edge, y = 20, of the second only.
                         EXPECT_FALSE(c.At(30, 18));
                         EXPECT_TRUE(c.At(70, 18));
                         EXPECT_EQ(c.Pixel(70, 19), qRgb(0, 0, 0));
                     }});
    table.push_back({"circle in the rectangle's square",
                     [](Dc* dc) {
                         // The rectangle is 40 wide and 70 high. The circle takes the shorter side
                         // and stays at the upper left corner: (20, 20) to (60, 60), with its
                         // centre at (40, 40).
                         DrawFilledCircleInRect(dc, {20, 20, 60, 90}, kDrawPrimitivesMarkersBlack, kDrawPrimitivesMarkersRed);
                     },
                     [](const Canvas& c) {
                         ExpectInkNear(c, QRect(QPoint(20, 20), QPoint(60, 60)));
                         EXPECT_TRUE(DrawPrimitivesMarkersReddish(c.Pixel(40, 40)));
                     }});
    table.push_back({"arrow, 0.5 rad and 8",
                     [](Dc* dc) {
                         const QPen pen(Qt::black, 1);
                         DrawArrow(dc, 0.5f, 8, {10, 50}, {90, 50}, &pen);
                         DrawArrow(dc, 0.5f, 8, {10, 80}, {90, 80}, nullptr);
                     },
                     [](const Canvas& c) {
                         // The head is 8 / tan 0.5 = 14.6 long: its base at x = 75.4, 8 wide.
                         EXPECT_EQ(c.InColumn(70, 40, 60), 1);
                         // The head narrows toward its tip. At x = 77 it still has 13 of its 14.6
                         // pixels to go, so it is about 8 x 13 / 14.6 = 7 high there, within the
                         // limits of 6 and 9.
                         EXPECT_GE(c.InColumn(77, 40, 60), 6);
                         EXPECT_LE(c.InColumn(77, 40, 60), 9);
                         EXPECT_EQ(c.InColumn(74, 40, 60), 1) << "nothing before the base";
                         EXPECT_TRUE(c.At(90, 50)) << "the end pixel";
                         EXPECT_EQ(c.InRow(80, 0, 99), 0) << "no pen, nothing";
                     }});
    table.push_back({"pie of a quarter and three quarters",
                     [](Dc* dc) {
                         // A slice's colour has red above blue, so 0xFFFF0000 is red, the reverse
                         // of the COLORREF constants at the top. Using one order for the other
                         // would swap the colours of the slices.
                         const std::vector<PieSlice> slices{{0.25f, 0xFFFF0000}, {0.75f, 0xFF0000FF}};
                         DrawPieChart(dc, {10, 0, 90, 100}, &slices);
                     },
                     [](const Canvas& c) {
                         // The square (10, 10)-(90, 90): the first slice from twelve o'clock
                         // counter-clockwise, the upper-left quarter.
                         EXPECT_TRUE(DrawPrimitivesMarkersReddish(c.Pixel(35, 35)));
                         EXPECT_TRUE(DrawPrimitivesMarkersBluish(c.Pixel(65, 35)));
                         EXPECT_TRUE(DrawPrimitivesMarkersBluish(c.Pixel(35, 65)));
                         EXPECT_TRUE(DrawPrimitivesMarkersBluish(c.Pixel(65, 65)));
                         // The pie's one-pixel offset turns with the flipped axis.
                         ExpectInkNear(c, QRect(QPoint(10, 10), QPoint(90, 90)));
                     }});
    table.push_back({"pie of one whole slice",
                     [](Dc* dc) {
                         const std::vector<PieSlice> slices{{0.0f, 0xFF0000FF}, {1.0f, 0xFFFF0000}};
                         DrawPieChart(dc, {10, 10, 90, 90}, &slices);
                     },
                     [](const Canvas& c) {
                         for (QPoint p : {QPoint(30, 30), QPoint(70, 30), QPoint(30, 70), QPoint(70, 70)})
                             EXPECT_TRUE(DrawPrimitivesMarkersReddish(c.Pixel(p.x(), p.y())));
                     }});
    table.push_back({"pie of no shares",
                     [](Dc* dc) {
                         // A total of zero, an empty list and a null list all go to one canvas.
                         // The checks then ask for a bare outline: ink at the left rim, a blank
                         // centre and no red anywhere.
                         const std::vector<PieSlice> slices{{0.0f, 0xFFFF0000}};
                         DrawPieChart(dc, {10, 10, 90, 90}, &slices);
                         const std::vector<PieSlice> none;
                         DrawPieChart(dc, {10, 10, 90, 90}, &none);
                         DrawPieChart(dc, {10, 10, 90, 90}, nullptr);
                     },
                     [](const Canvas& c) {
                         EXPECT_FALSE(c.At(50, 50));
                         EXPECT_GT(c.InRow(49, 5, 15), 0) << "the outline";
                         int red = 0;
                         for (int y = 0; y < kSize; ++y)
                             for (int x = 0; x < kSize; ++x)
                                 red += DrawPrimitivesMarkersReddish(c.Pixel(x, y));
                         EXPECT_EQ(red, 0);
                     }});
    table.push_back(
        {"scaled ellipse, clipped",
         [](Dc* dc) {
             const RECT clip{0, 0, 50, 100};
             // The second and third calls lack a transform or the clip and must add nothing. Were
             // the third one drawn, its ink would run on to x = 90 instead of ending at 49, the
             // last column before the clip's right edge.
             DrawScaledEllipse(dc, kDrawPrimitivesMarkersBlack, 1.0f, {10, 10, 90, 90}, &Identity(), &Identity(), &clip);
             DrawScaledEllipse(dc, kDrawPrimitivesMarkersBlack, 1.0f, {10, 10, 90, 90}, &Identity(), nullptr, &clip);
             DrawScaledEllipse(dc, kDrawPrimitivesMarkersBlack, 1.0f, {10, 10, 90, 90}, &Identity(), &Identity(), nullptr);
         },
         [](const Canvas& c) { ExpectInkNear(c, QRect(QPoint(10, 10), QPoint(49, 90))); }});
    table.push_back(
        {"scaled arc 0 over 90: clockwise, three to six o'clock",
         [](Dc* dc) {
             const RECT clip{0, 0, 100, 100};
             DrawScaledArc(dc, kDrawPrimitivesMarkersBlack, 1.0f, {10, 10, 90, 90}, 0, 90, &Identity(), &Identity(), &clip);
         },
         [](const Canvas& c) { ExpectInkNear(c, QRect(QPoint(50, 50), QPoint(90, 90))); }});
    table.push_back(
        {"scaled arc, clipped",
         [](Dc* dc) {
             // Unclipped, the arc of radius 40 would cross row 75 near x = 81 and row 85 near x =
             // 69. The clip's bottom at 70 must keep both rows blank.
             const RECT clip{0, 0, 100, 70};
             DrawScaledArc(dc, kDrawPrimitivesMarkersBlack, 1.0f, {10, 10, 90, 90}, 0, 90, &Identity(), &Identity(), &clip);
         },
         [](const Canvas& c) { EXPECT_EQ(c.InRow(75, 0, 99) + c.InRow(85, 0, 99), 0); }});
    table.push_back({"arc with label and arrow at the end",
                     [](Dc* dc) {
                         DrawArcWithLabel(dc, {0, 0, 100, 100}, {20, 20, 80, 80}, kDrawPrimitivesMarkersRed, 0, 90, 0, "A");
                     },
                     [](const Canvas& c) {
                         // The label right of the arc's middle at 45 degrees: (50 + 26, 50 + 26).
                         EXPECT_GT(c.InRow(80, 76, 99), 0);
                         EXPECT_EQ(c.InRow(30, 0, 99), 0) << "nothing in the upper half";
                     }});
    table.push_back(
        {"direction ticks away from the centre",
         [](Dc* dc) {
             static const NTrendPoint points[] = {Point(0, 70, 50), Point(0, 50, 30), Point(0, 20, 80)};
             // Index 7 has no point in the array and index 2 lies past the last index, 1, given in
             // the call; neither may add any ink.
             const std::vector<int> indexes{0, 1, 2, 7};
             DrawDirectionTicks(dc, &Identity(), &Identity(), points, 3, 0, 1, &indexes, 50, 50);
         },
         [](const Canvas& c) {
             // 15 pixels each, flat-capped: 70 to 84 and 30 up to 15.
             EXPECT_EQ(c.InRow(50, 60, 99), 15);
             EXPECT_TRUE(c.At(70, 50));
             // Going up from y = 30 the tick covers rows 15 to 29, while the one to the right
             // covers columns 70 to 84. Flat caps keep both at 15 pixels; caps that reached beyond
             // the ends would make them longer.
             EXPECT_EQ(c.InColumn(50, 0, 45), 15);
             EXPECT_EQ(c.InkBox(), QRect(QPoint(50, 15), QPoint(84, 50)))
                 << "the third point lies beyond last";
         }});
    table.push_back(
        {"circles at trend points, coloured by x",
         [](Dc* dc) {
             static CColorTransform colors;
             colors.SetPalette({kDrawPrimitivesMarkersRed, kDrawPrimitivesMarkersBlue}, 0, 10);
             static const NTrendPoint points[] = {Point(0, 30, 30), Point(10, 70, 70), Point(10, 88, 30)};
             DrawTrendPointCircles(dc, &Identity(), &Identity(), &colors, points, 3, 1, 10, {0, 0, 90, 100});
         },
         [](const Canvas& c) {
             // The rings are 10 across, so their leftmost pixels are at 30 - 5 = 25 and 70 - 5 =
             // 65.
             EXPECT_TRUE(DrawPrimitivesMarkersReddish(c.Pixel(25, 30)));
             EXPECT_TRUE(DrawPrimitivesMarkersBluish(c.Pixel(65, 70)));
             EXPECT_FALSE(c.At(30, 30)) << "hollow";
             // The clip takes the rectangle's last column, 90, in.
             EXPECT_EQ(c.InkBox(), QRect(QPoint(25, 25), QPoint(90, 74))) << "clipped after 90";
         }});
    table.push_back({"smoothed circles: at least 2 across",
                     [](Dc* dc) {
                         static CColorTransform colors;
                         colors.SetPalette({kDrawPrimitivesMarkersRed, kDrawPrimitivesMarkersBlue}, 0, 10);
                         static const NTrendPoint points[] = {Point(0, 30, 30), Point(10, 70, 70)};
                         DrawTrendPointCirclesSmooth(dc, &Identity(), &Identity(), &colors, points, 1, 1, 0,
                                                     {0, 0, 100, 100});
                         // Here points + 1 hands over the second point as an array of one, since a
                         // call has a single diameter for all its points.
                         DrawTrendPointCirclesSmooth(dc, &Identity(), &Identity(), &colors, points + 1, 1, 1,
                                                     12, {0, 0, 100, 100});
                     },
                     [](const Canvas& c) {
                         // Diameter 0 is drawn as 2 across: a ring of (29, 29, 2, 2) with its pen.
                         const QRect small = c.InkBoxIn(QRect(0, 0, 45, 45));
                         // A ring 2 across with a pen 1 wide takes 3 pixels, and smoothing may
                         // touch one more.
                         EXPECT_GE(small.width(), 3);
                         EXPECT_LE(small.width(), 4);
                         EXPECT_NEAR(small.center().x(), 30, 1);
                         EXPECT_TRUE(DrawPrimitivesMarkersBluish(c.Pixel(64, 70)));
                     }});
    return table;
}

} // namespace

TEST(DrawPrimitivesMarkersTest, EachShapeLightsThePixelsOfItsGeometryAndTheContextIsKept) {
    // The axis font in the global style set is replaced before the rows are built and drawn. The
    // old font object is deleted before the new one is assigned, and the new one stays in place
    // after the test.
    g_GraphStyleSet.fntAxis.DeleteObject();
    g_GraphStyleSet.fntAxis = MakeFont();
    RunPrimitiveTable(DrawPrimitivesMarkersTable(), "graphs-primitives-markers.png", kSize, kSize);
}

TEST(DrawPrimitivesMarkersTest, GdiPlusAnglesTurnIntoQtSixteenthsOfTheSameDirection) {
    // GDI+ counts degrees clockwise and Qt sixteenths of a degree counter-clockwise, so each angle
    // is multiplied by -16: 90 gives -1440 and -45 gives 720. 0.03 gives -0.48, which ends up as
    // 0.
    struct Case {
        double start, sweep;
        int qtStart, qtSpan;
    } const cases[] = {{0, 90, 0, -1440}, {30, -45, -480, 720}, {-90, 360, 1440, -5760}, {0.03, 0, 0, 0}};
    for (const Case& c : cases) {
        const QtArcAngles a = QtArcFromGdiPlus(c.start, c.sweep);
        EXPECT_EQ(a.start, c.qtStart);
        EXPECT_EQ(a.span, c.qtSpan);
    }
    // GDI+ 90 degrees from +x clockwise is six o'clock on the screen: the point a QPainter arc
    // of the turned angles ends on.
    QImage image(100, 100, QImage::Format_RGB32);
    // A new QImage has undefined pixels. Without this fill the count of pixels that are not white
    // would mean nothing.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        const QtArcAngles a = QtArcFromGdiPlus(90, 1);
        painter.drawArc(QRect(10, 10, 80, 80), a.start, a.span);
    }
    int below = 0;
    for (int x = 40; x <= 60; ++x)
        below += image.pixel(x, 90) != qRgb(255, 255, 255);
    EXPECT_GT(below, 0);
}

TEST(DrawPrimitivesMarkersTest, TextAlongALineOnlyTurnsWhenItCanAndStaysInTheArea) {
    const CFont font = MakeFont();
    Canvas canvas(200, 100);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    CAreaGraph area;
    area.Layout(QRect(0, 0, 200, 100), painter, QStringLiteral("000"), false, 1, QString());
    // The text is expected to be centred away from the line's middle by this amount, the distance
    // between the right edges of two rectangles of the area's layout.
    const int shift = area.GetGraphUnitRect().right() - area.GetGraphRect().right();
    const QString text = QStringLiteral("Route");
    // A line that runs to the left counts as angle 0 and is refused. The same level line drawn to
    // the right, from 50 to 150, counts as 180 and is accepted further down.
    EXPECT_FALSE(DrawTextAlongLine(&dc, text, {100, 50}, {50, 50}, &area, &font, kDrawPrimitivesMarkersBlack)) << "angle 0";
    EXPECT_FALSE(DrawTextAlongLine(&dc, text, {50, 50}, {50, 50}, &area, &font, kDrawPrimitivesMarkersBlack)) << "no length";
    EXPECT_FALSE(DrawTextAlongLine(&dc, text, {50, 50}, {150, 50}, nullptr, &font, kDrawPrimitivesMarkersBlack));
    EXPECT_FALSE(DrawTextAlongLine(&dc, text, {50, 50}, {150, 50}, &area, nullptr, kDrawPrimitivesMarkersBlack));
    // This check has to stand before the first successful call, whose ink would hide anything that
    // the four refused calls had drawn.
    EXPECT_EQ(canvas.Painted(), 0);
    // Angle 180: upside down, the text and its underline above the line, centred on it.
    EXPECT_TRUE(DrawTextAlongLine(&dc, text, {50, 50}, {150, 50}, &area, &font, kDrawPrimitivesMarkersBlack));
    const QRect ink = canvas.InkBox();
    EXPECT_LE(ink.bottom(), 50);
    EXPECT_GE(ink.top(), 50 - QFontMetrics(font.GetQFont()).height() - 5);
    EXPECT_NEAR((ink.left() + ink.right()) / 2, 100 + shift, 6);
    // The underline's arrow head points toward the from point, here on the left.
    const int underline = 50 - QFontMetrics(font.GetQFont()).height() - 2;
    int row = -1;
    // The first row from the top with more than 20 painted pixels is taken as the underline, and
    // the loop stops there. If there is none, row stays at -1, far from the expected height.
    for (int y = 0; y < 100 && row < 0; ++y)
        row = canvas.InRow(y, 0, 199) > 20 ? y : -1;
    EXPECT_NEAR(row, underline, 2);
    // Beyond the area's edge nothing is drawn, yet the label was laid out.
    Canvas outside(200, 100);
    QPainter outsidePainter(&outside.image);
    Dc outsideDc(outsidePainter);
    EXPECT_TRUE(DrawTextAlongLine(&outsideDc, text, {50, 5}, {150, 5}, &area, &font, kDrawPrimitivesMarkersBlack));
    EXPECT_EQ(outside.Painted(), 0);
    painter.end();
    canvas.image.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/graphs-primitives-markers-along-line.png"));
}

TEST(DrawPrimitivesMarkersTest, GdiShapesStayUnsmoothedAndGdiPlusClipsStayWithinTheContextsClip) {
    Canvas canvas(kSize, kSize);
    {
        QPainter painter(&canvas.image);
        // Smoothing is switched on in the painter beforehand, so the arrow comes out unsmoothed
        // only if DrawArrow turns it off for itself.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setClipRect(QRect(0, 0, 100, 30));
        Dc dc(painter);
        const QPen pen(Qt::black, 1);
        // The line drops 2 rows over 80 columns. Smoothing would leave grey pixels along such a
        // slope, while on a level line it could go unnoticed.
        DrawArrow(&dc, 0.5f, 8, {10, 15}, {90, 17}, &pen);
        const RECT clip{0, 0, 50, 100};
        DrawScaledEllipse(&dc, kDrawPrimitivesMarkersBlack, 1.0f, {10, 10, 90, 90}, &Identity(), &Identity(), &clip);
    }
    int grey = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QRgb p = canvas.Pixel(x, y);
            // Columns beyond 55 hold the arrow alone, because the ellipse's clip ends at 50. Its
            // smoothed edge would otherwise be counted as grey too.
            grey += x > 55 && p != kWhite && p != qRgb(0, 0, 0);
        }
    EXPECT_EQ(grey, 0) << "the arrow's line and head are not smoothed";
    // The ellipse's own clip reaches down to 100, the painter's to 30. If the first replaced the
    // second instead of being intersected with it, the ellipse would show in the rows from 30 on.
    EXPECT_EQ(canvas.InkBoxIn(QRect(0, 30, kSize, 70)), QRect()) << "the context's clip holds";
    // Below the arrow's head the ellipse would stand near x = 80: its own clip ends at 50.
    EXPECT_EQ(canvas.InkBoxIn(QRect(50, 24, 50, 6)), QRect()) << "the ellipse's own clip holds";
    // At y = 24 the ellipse stands about 30 either side of x = 50, near 20 and near 80. Ink in the
    // left half proves that it was drawn at all, so the blank right half is the work of the clip.
    EXPECT_FALSE(canvas.InkBoxIn(QRect(0, 24, 50, 6)).isEmpty());
}
