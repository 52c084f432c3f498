// The trend curves drawn into images and probed at computed pixels, their painter calls
// counted, each also on a null context and on contexts it must leave as they were.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesCurveSupport.h"
#include "controls/GraphStyleSet.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::ui;
using namespace curvetest;

namespace {

// z 0..100 over the columns 10..110, y 0..100 over the rows 95..5.
const CLinearTransform kDrawPrimitivesTrendsTx(0, 100, 10, 110);
// The output range runs downwards, so a row is 95 - 0.9 * y: y 50 is row 50, y 60 is row 41 and y
// 30 is row 68. Columns are z + 10. The expected pixels below come from these two sums.
const CLinearTransform kDrawPrimitivesTrendsTy(0, 100, 95, 5);
const RECT kClip{0, 0, 119, 99};
const QPen kTemplate(Qt::black, 1);
constexpr COLORREF kDrawPrimitivesTrendsBlack = 0;
// COLORREF keeps red in its low byte, the reverse of QRgb, so pixels read back are compared with
// qRgb(255, 0, 0) and not with this constant.
constexpr COLORREF kDrawPrimitivesTrendsRed = 0x0000FF;
const QRgb kRgbBlack = qRgb(0, 0, 0);

// The memset has to come first, since it would wipe whatever was set before it. Severity is then
// set to -1, because the zero it leaves is not the value that stands here for a point without a
// colour of its own.
NTrendPoint Plain(double z, double y) {
    NTrendPoint p;
    std::memset(&p, 0, sizeof p);
    p.severity = -1;
    p.SetZ(z);
    p.x = z;
    p.SetY(y);
    return p;
}
// DBL_MAX as y marks a missing value. The point keeps its z, so it still has a place between its
// neighbours.
NTrendPoint Gap(double z) {
    NTrendPoint p = Plain(z, 0);
    p.SetY(DBL_MAX);
    return p;
}
// Covers z1 to z2 and y1 to y2 in one point. With the default severity of -1 it carries no marker
// colour, so a case that wants one passes both severity and colour.
NTrendPoint Aggregate(double z1, double z2, double y1, double y2, int severity = -1, COLORREF colour = 0) {
    NTrendPoint p = Plain(z1, y1);
    p.SetPair(true);
    p.SetZPair(z1, z2);
    p.SetYPair(y1, y2);
    p.severity = severity;
    p.colour = colour;
    return p;
}

// Draws the whole series: the last index is inclusive, hence size - 1. The default radius of 4 is
// what the circle checks below count with.
void Curve(Dc* dc, const std::vector<NTrendPoint>& points, bool markers = false, bool defaultColour = false,
           int radius = 4) {
    DrawTrendCurve(dc, &kDrawPrimitivesTrendsTx, &kDrawPrimitivesTrendsTy, &kClip, points.data(), int(points.size()), &kTemplate, 0,
                   int(points.size()) - 1, radius, markers, kDrawPrimitivesTrendsBlack, false, defaultColour);
}

// The series and the table are static so that the lambdas can use them without a capture and the
// returned reference stays valid.
const std::vector<Primitive>& DrawPrimitivesTrendsCases() {
    // The points at z 10 and 30 stand alone at columns 20 and 40. Those at z 50 and 60 are
    // neighbours and give a line from column 60 to 70.
    static const std::vector<NTrendPoint> gaps = {Plain(10, 50), Gap(20),       Plain(30, 50),
                                                  Gap(40),       Plain(50, 50), Plain(60, 50)};
    // The aggregate covers columns 30 to 55, a width of 25, and rows 41 (y 60) to 68 (y 30).
    static const std::vector<NTrendPoint> box = {Plain(10, 50), Aggregate(20, 45, 30, 60, 2, kDrawPrimitivesTrendsRed), Gap(70)};
    // Columns 30 to 32, so the single bar is expected in the middle at 31.
    static const std::vector<NTrendPoint> thin = {Plain(10, 50), Aggregate(20, 22, 30, 60)};
    // Columns 30 to 42 with the bar in the middle at 36: wide enough for caps, too narrow for a
    // box.
    static const std::vector<NTrendPoint> capped = {Aggregate(20, 32, 30, 60), Gap(70)};
    // The first three points map to 20, 20.2 and 20.4, all in column 20, at rows 50, 23 and 77.
    // The next point is at column 40, row 59.
    static const std::vector<NTrendPoint> column = {Plain(10, 50), Plain(10.2, 80), Plain(10.4, 20),
                                                    Plain(30, 40)};
    // The points lie at columns 30, 50, 70 and 90, all on row 50. Just the one at column 50 has a
    // severity and a colour, so its neighbours serve as the contrast.
    static const std::vector<NTrendPoint> marked = [] {
        std::vector<NTrendPoint> v = {Plain(20, 50), Plain(40, 50), Plain(60, 50), Plain(80, 50)};
        v[1].severity = 3;
        v[1].colour = kDrawPrimitivesTrendsRed;
        return v;
    }();
    static const std::vector<Primitive> cases = {
        {"a lone point between gaps is a circle, two are a line", [](Dc* dc) { Curve(dc, gaps); },
         [](const Canvas& c) {
             for (int x : {20, 40}) {
                 // The circle's box is (x - 4, 46, x + 4, 54), right and bottom left out.
                 EXPECT_TRUE(c.At(x - 4, 50)) << x;
                 EXPECT_TRUE(c.At(x + 3, 50)) << x;
                 EXPECT_TRUE(c.At(x, 46)) << x;
                 EXPECT_FALSE(c.At(x, 50)) << "filled in the background, " << x;
             }
             // The range 60 to 70 takes in both ends, 11 columns, so a count of 10 shows that
             // column 70 is blank.
             EXPECT_EQ(c.InRow(50, 60, 70), 10) << "the two points' line, its end left out";
             EXPECT_FALSE(c.At(30, 50)) << "no line across a gap";
             EXPECT_FALSE(c.At(50, 50)) << "the line restarts after the gap";
             EXPECT_FALSE(c.At(55, 50));
         }},
        {"an aggregate over more than 19 pixels is a filled outlined box", [](Dc* dc) { Curve(dc, box); },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(40, 55), qRgb(255, 0, 0)) << "the point's marker colour";
             EXPECT_EQ(c.Pixel(30, 55), kRgbBlack);
             EXPECT_EQ(c.Pixel(55, 55), kRgbBlack) << "outlined through the right edge";
             EXPECT_EQ(c.Pixel(40, 41), kRgbBlack);
             EXPECT_EQ(c.Pixel(40, 68), kRgbBlack);
             EXPECT_FALSE(c.At(40, 40));
             // Row 50 is left out of the window, so a line running flat at the plain point's own
             // height would not pass.
             EXPECT_GE(c.InColumn(25, 51, 54), 1) << "the line from the plain point to the box";
         }},
        {"an aggregate of 2 pixels is a vertical line without caps", [](Dc* dc) { Curve(dc, thin); },
         [](const Canvas& c) {
             // All 27 rows from 41 to 67 are painted in the middle column. The blank pixels beside
             // it and at the corners, checked next, rule out caps.
             EXPECT_EQ(c.InColumn(31, 41, 67), 27);
             EXPECT_FALSE(c.At(30, 41));
             EXPECT_FALSE(c.At(32, 41));
             EXPECT_FALSE(c.At(30, 68));
         }},
        {"an aggregate of 12 pixels has caps and corner ticks", [](Dc* dc) { Curve(dc, capped); },
         [](const Canvas& c) {
             EXPECT_EQ(c.InColumn(36, 41, 67), 27);
             EXPECT_EQ(c.InRow(41, 31, 42), 12) << "the cap from xb to xa";
             // The tick at the upper left reaches row 42 but not row 44, so it is a short stub and
             // not a side of a box. The lower right one is probed at row 67, just above the bottom
             // cap.
             EXPECT_TRUE(c.At(30, 42)) << "a tick into the box";
             EXPECT_FALSE(c.At(30, 44));
             EXPECT_TRUE(c.At(42, 67));
         }},
        {"points of one column are one stroke", [](Dc* dc) { Curve(dc, column); },
         [](const Canvas& c) {
             // y 80 gives row 23 and y 20 gives row 77. The first point's row 50 lies between them
             // and does not widen the stroke.
             EXPECT_EQ(ColumnSpan(c, 20), std::pair(23, 77));
             // From (20, 77) to (40, 59) the line is near row 72.5 at column 25. A line leaving
             // from the first or second point would miss rows 71 to 74.
             EXPECT_GE(c.InColumn(25, 71, 74), 1) << "then on from the column's last y";
             // First and last painted row being equal means one pixel in column 30, so the three
             // points of column 20 do not each send out a line.
             EXPECT_EQ(ColumnSpan(c, 30).first, ColumnSpan(c, 30).second) << "one connecting line";
         }},
        {"markers in the point's colour unless the default flag",
         [](Dc* dc) { Curve(dc, marked, true, false); },
         [](const Canvas& c) {
             // Row 48 is two rows above the line on row 50 and inside the circle of radius 4, so
             // the colour can come just from the marker's fill.
             EXPECT_EQ(c.Pixel(50, 48), qRgb(255, 0, 0));
             EXPECT_FALSE(c.At(70, 48)) << "no colour of its own: the background";
             EXPECT_TRUE(c.At(66, 50));
         }},
        {"markers with the default flag", [](Dc* dc) { Curve(dc, marked, true, true); },
         [](const Canvas& c) {
             // The same pixel was red without the flag: the default flag overrides even a point
             // that has a colour of its own.
             EXPECT_FALSE(c.At(50, 48));
             EXPECT_TRUE(c.At(46, 50));
         }},
        {"line with markers, clipped, bold",
         [](Dc* dc) {
             static const RECT clip{0, 0, 60, 99};
             // The index range -2 to 10 reaches past both ends of the four points, so the call has
             // to cut it down to the points that exist.
             DrawTrendLineWithMarkers(dc, &kDrawPrimitivesTrendsTx, &kDrawPrimitivesTrendsTy, &clip, marked.data(), 4, &kTemplate, -2, 10, 3, true,
                                      kDrawPrimitivesTrendsRed, true, false);
         },
         [](const Canvas& c) {
             // Column 40 lies midway between the markers at 30 and 50, which with radius 3 reach
             // only to 33 and from 47. The pixel therefore belongs to the line.
             EXPECT_EQ(c.Pixel(40, 50), qRgb(255, 0, 0));
             EXPECT_EQ(c.InColumn(40, 45, 55), 2) << "two pixels wide when bold";
             EXPECT_FALSE(c.At(62, 50)) << "clipped";
             EXPECT_EQ(c.Pixel(50, 47), qRgb(255, 0, 0)) << "a marker filled in its colour";
             // Column 27 is 30 - 3, left of where the line starts, so nothing but the first
             // marker's outline can paint it.
             EXPECT_TRUE(c.At(27, 50)) << "a marker's outline";
         }},
        {"a missing first point and a gap after an aggregate make no circle",
         [](Dc* dc) {
             static const std::vector<NTrendPoint> points = {Gap(10), Plain(30, 50), Plain(40, 50),
                                                             Aggregate(50, 52, 40, 60), Gap(70)};
             Curve(dc, points);
         },
         [](const Canvas& c) {
             // The missing point is at column 20, and y 0 would be row 95, inside the window of
             // rows 85 to 99.
             EXPECT_EQ(c.InColumn(20, 85, 99), 0) << "nothing at the value 0 of the missing point";
             // Column 50 is counted too. A line that stopped there would leave its end pixel out
             // and give 10, so 11 shows that it goes on.
             EXPECT_EQ(c.InRow(50, 40, 50), 11) << "the line from 30 to 40 and on to the bar";
             // The bar at x 61 from 41 to 59; a circle about its continuation (61, 50) would
             // show beside it.
             int beside = 0;
             // Row 50 is skipped because the incoming line runs there, and column 61 because the
             // bar does. What remains is where a circle of radius 4 would leave ink.
             for (int y = 44; y <= 49; ++y)
                 beside += c.InRow(y, 56, 60) + c.InRow(y, 62, 66);
             EXPECT_EQ(beside, 0) << "no lone circle at the bar's continuation";
             EXPECT_EQ(c.InColumn(61, 41, 58), 18);
         }},
        {"points line",
         [](Dc* dc) {
             static const int reference = 0;
             DrawTrendPointsLine(dc, &reference, &kDrawPrimitivesTrendsTx, &kDrawPrimitivesTrendsTy, marked.data(), 4, &kTemplate, 0, 3);
         },
         [](const Canvas& c) {
             // The points run from column 30 to 90; 30 to 89 makes 60 pixels.
             EXPECT_EQ(c.InRow(50, 30, 89), 60);
             EXPECT_FALSE(c.At(90, 50)) << "the end point left out";
         }},
        {"points line, one point is a circle",
         [](Dc* dc) {
             static const int reference = 0;
             DrawTrendPointsLine(dc, &reference, &kDrawPrimitivesTrendsTx, &kDrawPrimitivesTrendsTy, marked.data(), 1, &kTemplate, 0, 0);
         },
         [](const Canvas& c) {
             // This call takes no radius. Its circle spans columns 25 to 34 about 30, one pixel
             // more on each side than the radius 4 used by Curve.
             EXPECT_TRUE(c.At(25, 50));
             EXPECT_TRUE(c.At(34, 50));
             EXPECT_FALSE(c.At(30, 50));
         }},
        {"points line with first = last, or no reference, draws nothing",
         [](Dc* dc) {
             static const int reference = 0;
             // A range of a single index paints nothing when the series has four points, while the
             // case above, with a series of one point, gives a circle.
             DrawTrendPointsLine(dc, &reference, &kDrawPrimitivesTrendsTx, &kDrawPrimitivesTrendsTy, marked.data(), 4, &kTemplate, 2, 2);
             DrawTrendPointsLine(dc, nullptr, &kDrawPrimitivesTrendsTx, &kDrawPrimitivesTrendsTy, marked.data(), 4, &kTemplate, 0, 3);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
    };
    return cases;
}

} // namespace

TEST(DrawPrimitivesTrendsTest, EachPrimitiveColoursThePixelsOfItsRuleAndLeavesTheContextAsFound) {
    // The image of 120 by 100 pixels matches kClip, whose last column is 119 and last row 99.
    RunPrimitiveTable(DrawPrimitivesTrendsCases(), "graphs-primitives-trends.png", 120, 100);
}

TEST(DrawPrimitivesTrendsTest, APenIsMadeOnlyFromATemplate) {
    QPen pen;
    EXPECT_FALSE(CreatePenFromTemplate(nullptr, &pen, kDrawPrimitivesTrendsRed, 3));
    // An assertion that stops the test, since the checks below read the pen that this call fills.
    ASSERT_TRUE(CreatePenFromTemplate(&kTemplate, &pen, kDrawPrimitivesTrendsRed, 3));
    EXPECT_EQ(pen.color(), QColor(255, 0, 0));
    EXPECT_EQ(pen.width(), 3);
    // Colour and width come from the arguments, the style from the template. The pen is reused
    // from the solid case, so the dash style must replace what it held.
    const QPen dashed(Qt::black, 1, Qt::DashLine);
    ASSERT_TRUE(CreatePenFromTemplate(&dashed, &pen, kDrawPrimitivesTrendsRed, 1));
    EXPECT_EQ(pen.style(), Qt::DashLine);
}

// 100000 points over 500 columns make 200 points a column. The sine repeats about every 628
// points, or 3.1 columns, so the curve keeps rising and falling over the whole width.
TEST(DrawPrimitivesTrendsTest, TheDrawingCallsFollowThePlotWidthNotTheSeriesLength) {
    constexpr int kPoints = 100000;
    std::vector<NTrendPoint> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.push_back(Plain(i * 100.0 / kPoints, 50 + 40 * std::sin(i * 0.01)));
    // 100 z units over 500 columns.
    const CLinearTransform tx(0, 100, 10, 510);
    const RECT clip{0, 0, 519, 99};
    const int calls = CountCalls(520, 100, [&](Dc* dc) {
        DrawTrendCurve(dc, &tx, &kDrawPrimitivesTrendsTy, &clip, points.data(), kPoints, &kTemplate, 0, kPoints - 1, 4, false,
                       kDrawPrimitivesTrendsBlack, false, false);
    });
    // Three calls a column and one more, 1501, is the ceiling, far below one call a point. The
    // floor of 250, one for every two columns, catches a curve that is hardly drawn at all.
    EXPECT_LE(calls, 3 * 500 + 1);
    EXPECT_GE(calls, 250);
}
