// The line, rectangle and fill primitives drawn into images and probed pixel by pixel, each
// also on a null context and on contexts in unusual states that it must leave as they were.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/DcGuards.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <climits>
#include <functional>

using namespace platform::ui;

using namespace primitivetest;

namespace {

// COLORREF keeps red in the low byte and blue in the third, so 0x0000FF is red and 0xFF0000 is
// blue. The checks compare with qRgb, which takes red first, and so expect qRgb(0, 0, 255) where
// this blue was drawn.
constexpr COLORREF kDrawPrimitivesLinesRed = 0x0000FF;
constexpr COLORREF kDrawPrimitivesLinesBlue = 0xFF0000;
constexpr COLORREF kDrawPrimitivesLinesBlack = 0x000000;
constexpr COLORREF kDrawPrimitivesLinesYellow = 0x00FFFF;

const QPen kThinBlack(Qt::black, 1);
const QPen kThinRed(Qt::red, 1);
const QBrush kRedBrush(Qt::red);
// A right triangle whose slanted side runs along x + y = 50. (15, 15) with the sum 30 lies inside
// and (30, 30) with the sum 60 outside; the polygon rows probe both.
const POINT kTriangle[] = {{10, 10}, {40, 10}, {10, 40}};

CAreaGraph PlainArea() {
    CAreaGraph area;
    // A QRect is a corner and a size: this one covers x 5 to 34 and y 5 to 24, which makes (34,
    // 24) its last pixel, the one the area frame row probes.
    area.LayoutPlain(QRect(5, 5, 30, 20), false);
    return area;
}

// Each row has a name, a step that draws and a check that reads the canvas afterwards. Being
// static, the area can be used in the lambdas without a capture, and its address stays valid after
// this function returns.
const std::vector<Primitive>& Primitives() {
    static const CAreaGraph area = PlainArea();
    static const std::vector<Primitive> table = {
        {"line with end pixel (10,10)-(20,10)",
         [](Dc* dc) {
             DrawLineWithEndPixel(dc, {10, 10}, {20, 10}, &kThinRed);
         },
         [](const Canvas& c) {
             // x runs from 10 to 20 with both ends painted, 20 - 10 + 1 = 11. The same count for
             // the canvas and for the row means that there is no stray pixel elsewhere.
             EXPECT_EQ(c.Painted(), 11);
             EXPECT_EQ(c.InRow(10, 10, 20), 11);
             EXPECT_EQ(c.Pixel(20, 10), qRgb(255, 0, 0)) << "the end pixel in the pen's colour";
         }},
        {"line with end pixel, steep and upwards",
         [](Dc* dc) {
             DrawLineWithEndPixel(dc, {30, 50}, {36, 20}, &kThinRed);
         },
         [](const Canvas& c) {
             // The line climbs 30 rows while it moves 6 columns, so it has one pixel per row: 50 -
             // 20 + 1 = 31.
             EXPECT_EQ(c.Painted(), 31);
             EXPECT_TRUE(c.At(30, 50));
             EXPECT_TRUE(c.At(36, 20));
         }},
        {"line with end pixel, null pen: the current one",
         [](Dc* dc) {
             // Without a pen this function falls back on the pen selected in the context, black
             // here. The vertical and horizontal line functions draw nothing in that case.
             DrawLineWithEndPixel(dc, {10, 10}, {10, 20}, nullptr);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InColumn(10, 10, 20), 11);
             EXPECT_EQ(c.Pixel(10, 20), qRgb(0, 0, 0));
         }},
        {"line with the current pen",
         [](Dc* dc) {
             DrawLineWithCurrentPen(dc, {20, 5}, {5, 5});
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Painted(), 16);
             EXPECT_EQ(c.Pixel(5, 5), qRgb(0, 0, 0));
         }},
        {"line with colour",
         [](Dc* dc) {
             DrawLineWithColor(dc, {10, 10}, {20, 15}, kDrawPrimitivesLinesBlue);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Painted(), 11);
             EXPECT_EQ(c.Pixel(20, 15), qRgb(0, 0, 255));
             EXPECT_EQ(c.Pixel(10, 10), qRgb(0, 0, 255));
         }},
        {"vertical line",
         [](Dc* dc) {
             DrawVerticalLine(dc, {5, 5, 20, 30}, 8, &kThinBlack);
         },
         [](const Canvas& c) {
             // The RECT's top and bottom are both painted: 30 - 5 + 1 = 26 pixels, in the column
             // that is given apart from the RECT.
             EXPECT_EQ(c.Painted(), 26);
             EXPECT_EQ(c.InColumn(8, 5, 30), 26);
         }},
        {"vertical line, null pen",
         [](Dc* dc) {
             DrawVerticalLine(dc, {5, 5, 20, 30}, 8, nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"horizontal line",
         [](Dc* dc) {
             DrawHorizontalLine(dc, {5, 5, 20, 30}, 12, &kThinBlack);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Painted(), 16);
             EXPECT_EQ(c.InRow(12, 5, 20), 16);
         }},
        {"horizontal line, null pen",
         [](Dc* dc) {
             DrawHorizontalLine(dc, {5, 5, 20, 30}, 12, nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"depth corner lines",
         [](Dc* dc) {
             DrawDepthCornerLines(dc, {10, 10, 40, 40}, {20, 30}, &kThinRed);
         },
         [](const Canvas& c) {
             // 11 + 21 + 21 pixels, the point shared by all three.
             EXPECT_EQ(c.Painted(), 51);
             // The three lines meet at (20, 30). The sum 53 counts that pixel three times, so 2
             // come off and 51 remain. The 11-pixel line is the diagonal to the lower left corner,
             // 10 across and 10 down.
             EXPECT_TRUE(c.At(10, 40));
             EXPECT_EQ(c.InColumn(20, 10, 30), 21);
             EXPECT_EQ(c.InRow(30, 20, 40), 21);
             EXPECT_FALSE(c.At(41, 30));
         }},
        {"depth corner lines, null pen",
         [](Dc* dc) {
             DrawDepthCornerLines(dc, {10, 10, 40, 40}, {20, 30}, nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"angle arc of +90 degrees, radius 9.5",
         [](Dc* dc) {
             DrawAngleArc(dc, {30, 30}, 90.0, 9.5, &kThinRed);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InRow(30, 30, 39), 10) << "the line from the centre";
             EXPECT_TRUE(c.At(30, 20)) << "radius 10, counter-clockwise: up";
             // At 45 degrees a radius of 10 gives 7.07 both ways, so the arc passes through (30 +
             // 7, 30 - 7).
             EXPECT_TRUE(c.At(37, 23));
             EXPECT_FALSE(c.At(30, 40));
             EXPECT_FALSE(c.At(41, 30));
             // Qt's arc may fall one pixel short of GDI's at its start.
             EXPECT_TRUE(QRect(30, 20, 11, 11).contains(c.InkBox()));
             EXPECT_GE(c.InkBox().width(), 10);
         }},
        {"angle arc of -180 degrees",
         [](Dc* dc) {
             DrawAngleArc(dc, {30, 30}, -180.0, 10.0, &kThinRed);
         },
         [](const Canvas& c) {
             EXPECT_TRUE(c.At(30, 40)) << "clockwise: down";
             EXPECT_FALSE(c.At(30, 20));
             EXPECT_TRUE(QRect(20, 30, 21, 11).contains(c.InkBox()));
             EXPECT_GE(c.InkBox().width(), 20);
         }},
        {"rectangle outline (0,0,9,9)",
         [](Dc* dc) {
             DrawRectOutline(dc, {0, 0, 9, 9}, &kThinBlack);
         },
         [](const Canvas& c) {
             // Four sides of 10 pixels share their corners: 4 x 10 - 4 = 36. The RECT names its
             // edge pixels 0 and 9, while the QRect in the next check gives a size of 10.
             EXPECT_EQ(c.Painted(), 36);
             EXPECT_EQ(c.InkBox(), QRect(0, 0, 10, 10));
         }},
        {"rectangle fill (0,0,9,9)",
         [](Dc* dc) {
             // The right and bottom edges are filled too, 10 x 10 = 100 pixels. FillRectAlpha
             // leaves both out and paints 9 x 9 = 81 for the same RECT, so one can't replace the
             // other without adjusting the RECT.
             FillRectWithColor(dc, {0, 0, 9, 9}, kDrawPrimitivesLinesRed);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 100); }},
        {"rectangle with pen and brush",
         [](Dc* dc) {
             DrawRectWithPenAndBrush(dc, {2, 2, 6, 6}, &kThinBlack, &kRedBrush);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Painted(), 25);
             EXPECT_EQ(c.Pixel(4, 4), qRgb(255, 0, 0));
         }},
        {"area frame", [](Dc* dc) { DrawAreaFrame(dc, &area, kDrawPrimitivesLinesRed); },
         [](const Canvas& c) {
             EXPECT_EQ(c.InkBox(), QRect(5, 5, 30, 20)) << "on the area's own edge pixels";
             // Two full rows of 30 and two columns of 20 less their corners, 18 each: 96 in all.
             EXPECT_EQ(c.Painted(), 2 * 30 + 2 * 18);
             EXPECT_EQ(c.Pixel(34, 24), qRgb(255, 0, 0));
         }},
        {"area frame without an area", [](Dc* dc) { DrawAreaFrame(dc, nullptr, kDrawPrimitivesLinesRed); },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"filled rectangle with border",
         [](Dc* dc) {
             DrawFilledRectWithBorder(dc, {2, 2, 6, 6}, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesYellow);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Painted(), 25);
             EXPECT_EQ(c.Pixel(2, 2), qRgb(0, 0, 0));
             EXPECT_EQ(c.Pixel(6, 6), qRgb(0, 0, 0));
             EXPECT_EQ(c.Pixel(4, 4), qRgb(255, 255, 0));
         }},
        {"filled rectangle with pen",
         [](Dc* dc) {
             DrawFilledRectWithPen(dc, {10, 10, 14, 12}, &kThinRed, kDrawPrimitivesLinesBlue);
         },
         [](const Canvas& c) {
             // 5 columns by 3 rows make 15. The pen takes the rim of 12, and the fill shows in the
             // 3 pixels from (11, 11) to (13, 11).
             EXPECT_EQ(c.Painted(), 15);
             EXPECT_EQ(c.Pixel(14, 12), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(12, 11), qRgb(0, 0, 255));
         }},
        {"filled rectangle with a null pen",
         [](Dc* dc) {
             // A missing pen stops the fill as well, though a fill colour is given.
             DrawFilledRectWithPen(dc, {10, 10, 14, 12}, nullptr, kDrawPrimitivesLinesBlue);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"alpha fill (0,0,9,9)",
         [](Dc* dc) {
             FillRectAlpha(dc, {0, 0, 9, 9}, kDrawPrimitivesLinesRed, 128);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Painted(), 81);
             EXPECT_EQ(c.InkBox(), QRect(0, 0, 9, 9));
             const QColor blended = QColor(c.Pixel(4, 4));
             EXPECT_EQ(blended.red(), 255);
             // 255 x (255 - 128) / 255 = 127 for green, while red is full in both colours and
             // stays at 255. The tolerance of 1 leaves room for rounding.
             EXPECT_NEAR(blended.green(), 127, 1);
         }},
        {"alpha fill, rectangle last",
         [](Dc* dc) {
             // This overload takes the RECT last, and right and bottom are left out again: x 20 to
             // 24 and y 20 to 21, 5 x 2 = 10 pixels.
             FillRectAlpha(dc, kDrawPrimitivesLinesBlue, 255, {20, 20, 25, 22});
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Painted(), 10);
             EXPECT_EQ(c.Pixel(24, 21), qRgb(0, 0, 255));
         }},
        {"shadowed box (10,10,20,18)",
         [](Dc* dc) {
             DrawShadowedBox(dc, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesYellow, {10, 10, 20, 18});
         },
         [](const Canvas& c) {
             // The shadow is black at alpha 60 over white.
             const QRgb shadow = qRgb(195, 195, 195);
             // 255 x (255 - 60) / 255 = 195 in all three channels. The box ends at (20, 18) and
             // the shadow at (21, 19), so a strip one pixel wide shows at the right and at the
             // bottom.
             EXPECT_EQ(c.Pixel(21, 19), shadow);
             EXPECT_EQ(c.Pixel(21, 12), shadow);
             EXPECT_EQ(c.Pixel(12, 19), shadow);
             EXPECT_FALSE(c.At(21, 11)) << "the shadow starts 2 down";
             EXPECT_FALSE(c.At(11, 19)) << "and 2 right";
             EXPECT_FALSE(c.At(22, 19));
             EXPECT_FALSE(c.At(21, 20));
             EXPECT_EQ(c.Pixel(15, 14), qRgb(255, 255, 0));
             EXPECT_EQ(c.Pixel(10, 10), qRgb(0, 0, 0));
             EXPECT_EQ(c.Pixel(20, 18), qRgb(0, 0, 0)) << "the outline through right and bottom";
             EXPECT_EQ(c.InkBox(), QRect(10, 10, 12, 10));
         }},
        {"selection box without a frame",
         [](Dc* dc) {
             // A later row shows that a null in either companion's place suppresses the whole box,
             // so both pointers must be set here even though no frame is given.
             static const int companion = 0;
             DrawSelectionBox(dc, &companion, &companion, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesBlue, QRect(10, 10, 20, 15), nullptr);
         },
         [](const Canvas& c) {
             // The QRect covers x 10 to 29 and y 10 to 24, but the outline lies on left + width =
             // 30 and top + height = 25, so the ink is 21 by 16.
             EXPECT_EQ(c.InkBox(), QRect(10, 10, 21, 16)) << "no leader lines";
             EXPECT_EQ(c.Painted(), 21 * 16);
             EXPECT_EQ(c.Pixel(20, 17), qRgb(235, 235, 255)) << "blue at alpha 20";
             EXPECT_EQ(c.Pixel(30, 25), qRgb(0, 0, 0));
         }},
        {"selection box with a frame",
         [](Dc* dc) {
             static const int companion = 0;
             const RECT frame{2, 2, 55, 50};
             // The box's far edges are x = 20 + 20 = 40 and y = 10 + 15 = 25. The leader lines
             // continue its edges, hence the rows 10 and 25 and the columns 20 and 40 in the
             // check.
             DrawSelectionBox(dc, &companion, &companion, kDrawPrimitivesLinesRed, kDrawPrimitivesLinesBlue, QRect(20, 10, 20, 15), &frame);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(30, 17), qRgb(235, 235, 255));
             // Dash-dot leader lines from the frame's left edge and down to its bottom.
             for (const auto& [count, name] :
                  {std::pair{c.InRow(10, 2, 19), "top left"}, std::pair{c.InRow(25, 2, 19), "bottom left"},
                   std::pair{c.InColumn(20, 26, 50), "left down"},
                   std::pair{c.InColumn(40, 26, 50), "right down"}}) {
                 SCOPED_TRACE(name);
                 EXPECT_GT(count, 5);
                 EXPECT_LT(count, 23) << "dashed";
             }
             EXPECT_EQ(c.Pixel(2, 10), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(40, 50), qRgb(255, 0, 0)) << "the end pixel";
             EXPECT_FALSE(c.At(40, 51));
             EXPECT_FALSE(c.At(1, 10));
         }},
        {"selection box with one companion missing",
         [](Dc* dc) {
             static const int companion = 0;
             // Each companion is left out once. Both calls draw on the same canvas, so a single
             // count of zero covers the two.
             DrawSelectionBox(dc, &companion, nullptr, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesBlue, QRect(10, 10, 20, 15), nullptr);
             DrawSelectionBox(dc, nullptr, &companion, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesBlue, QRect(10, 10, 20, 15), nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"translucent polygon", [](Dc* dc) { DrawTranslucentPolygon(dc, kTriangle, 3, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesRed); },
         [](const Canvas& c) {
             // Red at alpha 100 over white: 255 x 155 / 255.
             EXPECT_EQ(c.Pixel(15, 15), qRgb(255, 155, 155));
             EXPECT_EQ(c.Pixel(10, 10), qRgb(0, 0, 0));
             EXPECT_EQ(c.Pixel(25, 10), qRgb(0, 0, 0));
             EXPECT_FALSE(c.At(30, 30));
             EXPECT_EQ(c.InkBox(), QRect(10, 10, 31, 31));
         }},
        {"translucent polygon without points",
         [](Dc* dc) {
             // A null array with a count of 3 and a real array with a count of 0 are both accepted
             // and draw nothing.
             DrawTranslucentPolygon(dc, nullptr, 3, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesRed);
             DrawTranslucentPolygon(dc, kTriangle, 0, kDrawPrimitivesLinesBlack, kDrawPrimitivesLinesRed);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"alpha polygon, smoothed",
         [](Dc* dc) {
             FillPolygonAlpha(dc, {{10, 10}, {40, 10}, {10, 40}}, kDrawPrimitivesLinesBlue, 128);
         },
         [](const Canvas& c) {
             EXPECT_EQ(QColor(c.Pixel(15, 15)).blue(), 255);
             EXPECT_NEAR(QColor(c.Pixel(15, 15)).red(), 127, 1);
             // The slanted edge cuts the pixels below it in half.
             int partial = 0;
             // The loop follows the pixels with x + y = 49, which the side x + y = 50 crosses from
             // corner to corner. Half cover at alpha 128 leaves red near 255 - 64 = 191, between
             // the two limits; without smoothing it would be about 127 or 255.
             for (int x = 11; x < 39; ++x) {
                 const int red = QColor(c.Pixel(x, 49 - x)).red();
                 partial += red > 130 && red < 250;
             }
             EXPECT_GT(partial, 5);
             EXPECT_FALSE(c.At(30, 30));
         }},
        {"alpha polygon without points", [](Dc* dc) { FillPolygonAlpha(dc, {}, kDrawPrimitivesLinesBlue, 128); },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"circle with pen and brush",
         [](Dc* dc) {
             DrawCircleWithPenAndBrush(dc, {30, 30}, 10, &kThinBlack, &kRedBrush);
         },
         [](const Canvas& c) {
             // The circle spans 30 - 10 = 20 to 30 + 10 = 40. Without the last column and row the
             // ink ends at 39, which is 20 pixels each way.
             EXPECT_EQ(c.InkBox(), QRect(20, 20, 20, 20)) << "right and bottom left out";
             EXPECT_EQ(c.Pixel(30, 30), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(20, 30), qRgb(0, 0, 0));
             EXPECT_FALSE(c.At(21, 21));
         }},
        {"circle without a brush",
         [](Dc* dc) {
             // Pen and brush are both required: leaving out either one suppresses the whole
             // circle, outline included.
             DrawCircleWithPenAndBrush(dc, {30, 30}, 10, &kThinBlack, nullptr);
             DrawCircleWithPenAndBrush(dc, {30, 30}, 10, nullptr, &kRedBrush);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
    };
    return table;
}

} // namespace

TEST(DrawPrimitivesLinesTest, EachPrimitiveColoursThePixelsOfItsRuleAndLeavesTheContext) {
    RunPrimitiveTable(Primitives(), "graphs-primitives-lines.png");
}

TEST(DrawPrimitivesLinesTest, TheOlderPrimitivesLeaveTheContextAsTheyFoundIt) {
    for (const Prepared& state : PreparedStates()) {
        SCOPED_TRACE(state.name);
        // The older primitives of the module keep to it too.
        Canvas canvas;
        QPainter painter(&canvas.image);
        Dc dc(painter);
        state.Apply(painter, dc);
        // The clip is read after Apply, which may have changed it, so that Check compares with the
        // state the primitives were given. Read earlier, it could describe another clip.
        const QRegion clip = painter.clipRegion();
        DrawSmoothLine(&dc, {2, 20}, {25, 20}, kDrawPrimitivesLinesRed, 2.0f);
        DrawFilledCircle(&dc, kDrawPrimitivesLinesRed, kDrawPrimitivesLinesRed, {10, 8}, 4, 1);
        FillRectColor(&dc, {0, 0, 10, 10}, kDrawPrimitivesLinesRed, true);
        DrawRectFrame(&dc, {0, 0, 10, 10}, kDrawPrimitivesLinesRed, false, 2);
        state.Check(painter, dc, clip);
    }
}

TEST(DrawPrimitivesLinesTest, CreatedPensFollowTheWindowsStylesAndStayThinUnderATransform) {
    // Each case holds the Windows style and width passed in, then what the QPen must report. Width
    // 0 becomes 1, pens of width 0 or 1 are cosmetic, and those of 2 and 3 are not. PS_INSIDEFRAME
    // turns into a plain solid line.
    struct Case {
        int32_t style;
        int32_t width;
        Qt::PenStyle qtStyle;
        int qtWidth;
        bool cosmetic;
    };
    for (const Case c :
         {Case{PS_SOLID, 0, Qt::SolidLine, 1, true}, Case{PS_DASH, 1, Qt::DashLine, 1, true},
          Case{PS_DOT, 2, Qt::DotLine, 2, false}, Case{PS_DASHDOT, 1, Qt::DashDotLine, 1, true},
          Case{PS_DASHDOTDOT, 1, Qt::DashDotDotLine, 1, true}, Case{PS_NULL, 1, Qt::NoPen, 1, true},
          Case{PS_INSIDEFRAME, 3, Qt::SolidLine, 3, false}}) {
        SCOPED_TRACE(c.style);
        // The three bytes differ, so a mix-up of channels shows: 0x11 in the low byte is red, 0x22
        // green and 0x33 blue.
        const QPen pen = MakeGdiPen(c.style, c.width, 0x00332211);
        EXPECT_EQ(pen.style(), c.qtStyle);
        EXPECT_EQ(pen.width(), c.qtWidth);
        EXPECT_EQ(pen.isCosmetic(), c.cosmetic);
        EXPECT_EQ(pen.color(), QColor(0x11, 0x22, 0x33));
    }

    // Three times the size: the line and its end pixel stay one device pixel thick.
    Canvas canvas;
    {
        QPainter painter(&canvas.image);
        painter.setWorldTransform(QTransform::fromScale(3, 3));
        Dc dc(painter);
        DrawLineWithColor(&dc, {2, 2}, {10, 2}, kDrawPrimitivesLinesRed);
    }
    // Scaled by 3, x runs from 6 to 30, 25 pixels, all in row 6. A pen that grew with the
    // transform would be 3 rows thick here.
    EXPECT_EQ(canvas.InkBox(), QRect(6, 6, 25, 1));
    EXPECT_EQ(canvas.Pixel(30, 6), qRgb(255, 0, 0));
}

TEST(DrawPrimitivesLinesTest, HalfOfTruncatesTowardZero) {
    static_assert(HalfOf(7) == 3);
    // Odd negative values tell truncation from rounding down: -3 gives -1 here, while an
    // arithmetic right shift would give -2. INT_MAX and INT_MIN show that nothing overflows on the
    // way to the half.
    for (const auto& [value, half] : {std::pair{-3, -1},
                                      {7, 3},
                                      {-4, -2},
                                      {0, 0},
                                      {1, 0},
                                      {-1, 0},
                                      {INT_MAX, INT_MAX / 2},
                                      {INT_MIN, INT_MIN / 2}})
        EXPECT_EQ(HalfOf(value), half) << value;
}
