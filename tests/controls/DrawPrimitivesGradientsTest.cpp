// Gradients, hatches, colour scales, spectrogram rows, bitmaps, level bars and status boxes
// drawn into images and probed at the pixels their rules give.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>

using namespace primitivetest;

namespace {

// COLORREF keeps red in the lowest byte (0x00BBGGRR), while the QRgb values read back from an
// image keep blue there. The two forms can't be compared directly, so the checks spell their
// expected pixels with qRgb.
constexpr COLORREF kDrawPrimitivesGradientsRed = 0x0000FF;
constexpr COLORREF kDrawPrimitivesGradientsGreen = 0x00FF00;
constexpr COLORREF kDrawPrimitivesGradientsBlue = 0xFF0000;
constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kGray = 0xC0C0C0;
constexpr COLORREF kBlack = 0x000000;
constexpr int kW = 160;
constexpr int kH = 100;
// The five entries are the same red, so a lit bar reads exactly red whatever its index, and an
// unlit one reads as the grey passed beside the array.
const COLORREF kBarColors[] = {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsRed};
const QPen kDrawPrimitivesGradientsBlackPen(Qt::black, 1);

// The thresholds accept a blend close to the pure colour, since a probe just inside a gradient's
// edge is already slightly mixed. A halfway blend of about 128 fails the test for either of its
// colours.
bool Reddish(QRgb rgb) {
    return qRed(rgb) > 150 && qBlue(rgb) < 110 && qGreen(rgb) < 110;
}
bool Bluish(QRgb rgb) {
    return qBlue(rgb) > 150 && qRed(rgb) < 110 && qGreen(rgb) < 110;
}
bool Greenish(QRgb rgb) {
    return qGreen(rgb) > 150 && qRed(rgb) < 110 && qBlue(rgb) < 110;
}

// The font is made on the first call, not during static initialisation, and lives until the
// program ends, so the address of the returned reference stays valid for the table's deferred draw
// functions.
const CFont& BoxFont() {
    static const CFont font = MakePinnedFont(-12);
    return font;
}

// The box of the pixels of exactly this colour.
QRect ColourBox(const Canvas& c, QRgb rgb) {
    // Uniting a null QRect with a pixel gives that pixel's rectangle, so the first match needs no
    // special case. If nothing matches, the result stays empty, which the entry with the too tall
    // icon relies on.
    QRect box;
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x)
            if (c.Pixel(x, y) == rgb)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The bars of DrawLevelBars in (10, 10, 150, 90) with the gap 4 and the minimum 8: 23.2 wide
// from x = 14 every 27.2; the colour in each bar's bottom row.
std::vector<QRgb> BarColours(const Canvas& c) {
    // The probes sit at the bar centres, 14 + 11.6 + 27.2 i cut to whole pixels: x = 25 for the
    // first bar, 52 for the second and 134 for the last. Row 88 crosses even the shortest bar,
    // which is only 8 high above the bottom edge at 90.
    std::vector<QRgb> colours;
    for (int i = 0; i < 5; ++i)
        colours.push_back(c.Pixel(int(14 + i * 27.2 + 11.6), 88));
    return colours;
}

void DrawBars(Dc* dc, float percentage) {
    DrawLevelBars(dc, {10, 10, 150, 90}, 5, kBarColors, kGray, 8, 4, percentage);
}

// One corner arrangement of the split box: the two flags are handed to DrawIconLabelBoxSplit, and
// side is the rectangle expected for the small square box, outline included. The square lies on
// the side away from the icon.
struct Split {
    bool iconLeft, sideTop;
    QRect side;
};

// Builds the entries as a name, a function that draws and a function that probes the result. The
// functions run only after this one has returned, so whatever they point to must be static or
// captured by value.
std::vector<Primitive> Table() {
    std::vector<Primitive> table = {
        {"gradient of two colours",
         [](Dc* dc) {
             FillRectGradient(dc, {10, 10, 40, 90}, {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsBlue}, kBlack, false);
         },
         [](const Canvas& c) {
             // Row 12 is 2 of 80 rows down, so red has lost only about 2.5 %. The probes stay off
             // rows 10 and 90, where the black outline would hide the gradient.
             EXPECT_TRUE(Reddish(c.Pixel(25, 12)));
             EXPECT_TRUE(Bluish(c.Pixel(25, 88)));
             // Row 50 is halfway from 10 to 90, so half of the red is left: 255 / 2, or about 128.
             EXPECT_NEAR(qRed(c.Pixel(25, 50)), 128, 8);
             // The right and bottom coordinates belong to the outline: columns 10 and 40 and row
             // 90 are black, and column 41 is the first one left unpainted.
             EXPECT_EQ(c.Pixel(10, 50), qRgb(0, 0, 0)) << "the outline through left and right";
             EXPECT_EQ(c.Pixel(40, 50), qRgb(0, 0, 0));
             EXPECT_EQ(c.Pixel(25, 90), qRgb(0, 0, 0));
             EXPECT_FALSE(c.At(41, 50));
         }},
        {"gradient of three colours",
         [](Dc* dc) {
             FillRectGradient(dc, {10, 10, 40, 90}, {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsGreen, kDrawPrimitivesGradientsBlue}, kBlack, false);
         },
         [](const Canvas& c) {
             EXPECT_TRUE(Reddish(c.Pixel(25, 11)));
             EXPECT_TRUE(Greenish(c.Pixel(25, 50)));
             EXPECT_TRUE(Bluish(c.Pixel(25, 89)));
         }},
        {"log gradient of three colours, reversed",
         [](Dc* dc) {
             FillRectGradient(dc, {10, 10, 40, 90}, {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsGreen, kDrawPrimitivesGradientsBlue}, kBlack, true);
         },
         [](const Canvas& c) {
             EXPECT_TRUE(Bluish(c.Pixel(25, 11)));
             // Green at log10 5.5 = 0.74 of the height.
             const int y = 10 + int(std::log10(5.5) * 80);
             // log10 5.5 is about 0.7404, which puts the probe at y = 10 + 59 = 69. With evenly
             // spread stops green would be at row 50 instead.
             EXPECT_TRUE(Greenish(c.Pixel(25, y)));
             // Row 30 is a quarter of the way down, so the blend has gone 0.25 / 0.74, about a
             // third, from blue to green, and blue is still near 169. With the middle stop at 0.5
             // it would be half gone, at 128, and fail Bluish.
             EXPECT_TRUE(Bluish(c.Pixel(25, 30))) << "the first stops spread";
             EXPECT_TRUE(Reddish(c.Pixel(25, 89)));
         }},
        {"level bars at 50 %", [](Dc* dc) { DrawBars(dc, 50); },
         [](const Canvas& c) {
             const std::vector<QRgb> bars = BarColours(c);
             // Half of five bars is 2.5, and three are lit, so a bar that the percentage reaches
             // only partly counts as lit.
             EXPECT_EQ(std::count(bars.begin(), bars.begin() + 3, qRgb(255, 0, 0)), 3);
             EXPECT_EQ(std::count(bars.begin() + 3, bars.end(), qRgb(192, 192, 192)), 2);
             // Rising: the first 8 high, the last 8 + 4 x 14.4.
             EXPECT_FALSE(c.At(26, 80));
             // The first bar covers rows 82 to 90, so row 80 is above it and row 83 inside. Each
             // later bar is (80 - 8) / 5 = 14.4 higher than the one before.
             EXPECT_TRUE(c.At(26, 83));
             // The last bar is 8 + 57.6 = 65.6 high, so its top is at 90 - 65.6 = 24.4. It stays
             // below the top edge of the rectangle, at 10.
             EXPECT_TRUE(c.At(134, 24)) << "82 - 4 x 14.4 rounded";
             EXPECT_FALSE(c.At(134, 23));
             EXPECT_FALSE(c.At(12, 88)) << "the first gap";
         }},
        {"level bars at 0 %", [](Dc* dc) { DrawBars(dc, 0); },
         [](const Canvas& c) {
             for (QRgb bar : BarColours(c))
                 EXPECT_EQ(bar, qRgb(192, 192, 192));
         }},
        {"level bars at 100 %", [](Dc* dc) { DrawBars(dc, 100); },
         [](const Canvas& c) {
             for (QRgb bar : BarColours(c))
                 EXPECT_EQ(bar, qRgb(255, 0, 0));
         }},
        {"level bars: too narrow, and over 100 %",
         [](Dc* dc) {
             // Three calls that must each leave the image blank, because one check covers them
             // together: 9 pixels for five bars, a percentage above 100, which is refused and not
             // cut to 100, and no colour array.
             DrawLevelBars(dc, {10, 10, 19, 90}, 5, kBarColors, kGray, 8, 4, 50);
             DrawLevelBars(dc, {10, 10, 150, 90}, 5, kBarColors, kGray, 8, 4, 101);
             DrawLevelBars(dc, {10, 10, 150, 90}, 5, nullptr, kGray, 8, 4, 50);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"level bars without room for the gaps touch",
         [](Dc* dc) {
             // Six gaps of 4 need 24 pixels and the rectangle has only 12, so the gaps are
             // dropped. The 13 pixels from column 10 to 22 are then all painted, without a break.
             DrawLevelBars(dc, {10, 10, 22, 90}, 5, kBarColors, kGray, 8, 4, 100);
         },
         [](const Canvas& c) { EXPECT_EQ(c.InRow(89, 10, 22), 13); }},
        {"colour scale columns",
         [](Dc* dc) {
             FillColorScaleColumns(dc, {10, 10, 50, 50}, {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsBlue});
         },
         [](const Canvas& c) {
             // The first and last columns carry the pure end colours, and the ink box includes
             // column 50 and row 50. The rectangle's right and bottom edges are thus part of the
             // fill, unlike in the rows variant without a pen.
             EXPECT_EQ(c.Pixel(10, 30), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(50, 30), qRgb(0, 0, 255)) << "the right column";
             EXPECT_TRUE(c.At(30, 50)) << "the bottom row";
             EXPECT_EQ(c.InkBox(), QRect(QPoint(10, 10), QPoint(50, 50)));
         }},
        {"colour scale rows",
         [](Dc* dc) {
             FillColorScaleRows(dc, {10, 10, 50, 50}, {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsBlue}, nullptr);
             // The second scale starts at x = 60, clear of the first, so that the ink box taken
             // over the left 55 columns measures only the scale drawn without a pen.
             FillColorScaleRows(dc, {60, 10, 100, 50}, {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsBlue}, &kDrawPrimitivesGradientsBlackPen);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(30, 10), qRgb(255, 0, 0));
             EXPECT_TRUE(Bluish(c.Pixel(30, 49)));
             // Without a pen the fill ends at 49, one short of the right and bottom coordinates.
             // With a pen, the outline takes column 100 and row 50.
             EXPECT_EQ(c.InkBoxIn(QRect(0, 0, 55, 100)), QRect(QPoint(10, 10), QPoint(49, 49)))
                 << "right column and bottom row left";
             EXPECT_EQ(c.Pixel(100, 30), qRgb(0, 0, 0)) << "to the outline";
             EXPECT_EQ(c.Pixel(80, 50), qRgb(0, 0, 0));
         }},
        {"spectrogram rows",
         [](Dc* dc) {
             static std::vector<float> values;
             // Each value equals its index and the palette runs from 0 to 39, so the colour moves
             // evenly from red to blue. The draw call passes a count of 40, so only the first 40
             // elements matter even if this function runs again and appends more.
             for (int k = 0; k < 40; ++k)
                 values.push_back(float(k));
             static CColorTransform colors;
             colors.SetPalette({kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsBlue}, 0, 39);
             // The values start at x = 5 with one pixel each, so value k lands on column 5 + k.
             // The rectangle cuts this to columns 10 to 40, which show values 5 to 35, and cuts
             // rows 0 to 99 to 20 to 60.
             DrawSpectrogramRows(dc, {10, 20, 40, 60}, 0, 99, values.data(), 40, 5, &colors);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InRow(19, 0, kW - 1), 0);
             EXPECT_EQ(c.InRow(61, 0, kW - 1), 0);
             EXPECT_EQ(c.InkBox(), QRect(QPoint(10, 20), QPoint(40, 60)));
             EXPECT_TRUE(Reddish(c.Pixel(10, 20)));
             EXPECT_TRUE(Bluish(c.Pixel(40, 60)));
             // One row of values is repeated over the whole height, so every row must match row 20
             // exactly. ASSERT stops at the first difference instead of reporting thousands of
             // pixels.
             for (int y = 21; y <= 60; ++y)
                 for (int x = 0; x < kW; ++x)
                     ASSERT_EQ(c.Pixel(x, y), c.Pixel(x, 20)) << x << "," << y;
         }},
        {"spectrogram rows outside the clip",
         [](Dc* dc) {
             static const float values[] = {1, 2, 3};
             static CColorTransform colors;
             colors.SetPalette({kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsBlue}, 0, 3);
             // Each call has its own reason to paint nothing: rows starting just below the bottom
             // edge at 60, rows ending just above the top edge at 20, no colour transform, and a
             // first column of 50 beyond the right edge at 40.
             DrawSpectrogramRows(dc, {10, 20, 40, 60}, 61, 99, values, 3, 5, &colors);
             DrawSpectrogramRows(dc, {10, 20, 40, 60}, 0, 19, values, 3, 5, &colors);
             DrawSpectrogramRows(dc, {10, 20, 40, 60}, 0, 99, values, 3, 5, nullptr);
             DrawSpectrogramRows(dc, {10, 20, 40, 60}, 0, 99, values, 3, 50, &colors);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"status box with icon, title and bars",
         [](Dc* dc) {
             DrawIconLabelBox(dc, {10, 10, 150, 90}, 50, &kDrawPrimitivesGradientsBlackPen, 5, kBarColors, kGray, "Pump", &BoxFont(),
                              kBlack, 9001, false, 0);
         },
         [](const Canvas& c) {
             // The icon at (13, 13), its black made transparent, its green square inside.
             EXPECT_EQ(ColourBox(c, qRgb(0, 255, 0)), QRect(17, 17, 12, 8));
             // The background shows through where the picture is black. The green square starts 4
             // pixels into the icon, hence at 13 + 4 = 17.
             EXPECT_EQ(c.Pixel(14, 14), kWhite);
             EXPECT_EQ(c.Pixel(10, 50), qRgb(0, 0, 0)) << "outline";
             // The title centred between the icon's right (33) and the right edge.
             const QRect title = c.InkBoxIn(QRect(34, 11, 115, 20));
             EXPECT_NEAR((title.left() + title.right()) / 2, (33 + 150) / 2, 2);
             EXPECT_TRUE(c.At(120, 88)) << "bars below";
         }},
        {"status box whose icon is too tall",
         [](Dc* dc) {
             DrawIconLabelBox(dc, {10, 10, 150, 90}, 50, &kDrawPrimitivesGradientsBlackPen, 5, kBarColors, kGray, "Pump", &BoxFont(),
                              kBlack, 9002, false, 0);
         },
         [](const Canvas& c) {
             // An icon that doesn't fit is left out entirely, and its space goes back to the
             // title, whose centre moves from about 91 to 80.
             EXPECT_TRUE(ColourBox(c, qRgb(0, 255, 0)).isEmpty());
             const QRect title = c.InkBoxIn(QRect(11, 11, 138, 20));
             EXPECT_NEAR((title.left() + title.right()) / 2, (10 + 150) / 2, 2) << "the title from the left";
         }},
        {"icon text box, highlighted",
         [](Dc* dc) {
             DrawIconTextBox(dc, {10, 10, 150, 90}, 9001, "Pump", &BoxFont(), kBlack, &kDrawPrimitivesGradientsBlackPen, true,
                             kDrawPrimitivesGradientsBlue);
             // The second call repeats the box without a font, and the frame and icon checks have
             // to hold after both calls.
             DrawIconTextBox(dc, {10, 10, 150, 90}, 9001, "Pump", nullptr, kBlack, &kDrawPrimitivesGradientsBlackPen, true, kDrawPrimitivesGradientsBlue);
         },
         [](const Canvas& c) {
             // The highlight reaches outside the rectangle: columns 8 and 152 lie two pixels
             // beyond its left and right edges, so a caller needs free room around the box.
             EXPECT_EQ(c.Pixel(8, 50), qRgb(0, 0, 255)) << "the wide frame round the box";
             EXPECT_EQ(c.Pixel(152, 50), qRgb(0, 0, 255));
             EXPECT_EQ(ColourBox(c, qRgb(0, 255, 0)), QRect(17, 17, 12, 8));
             EXPECT_FALSE(c.At(120, 88)) << "no bars";
         }},
    };
    // The expected squares end in the corners of the outer box. The two on the right measure 38
    // pixels a side and the two on the left 37, so one can't be derived by mirroring the other.
    static const Split splits[] = {
        {true, true, QRect(QPoint(113, 10), QPoint(150, 47))},
        {true, false, QRect(QPoint(113, 53), QPoint(150, 90))},
        {false, true, QRect(QPoint(10, 10), QPoint(46, 46))},
        {false, false, QRect(QPoint(10, 54), QPoint(46, 90))},
    };
    for (const Split& s : splits) {
        // The table entries keep only the c_str() pointers. A deque doesn't move its elements on
        // push_back, so earlier names stay valid as more are added, and being static it outlives
        // this function. A vector could relocate the strings.
        static std::deque<std::string> names;
        names.push_back(std::string("split, side box ") + (s.iconLeft ? "right" : "left") + ", " +
                        (s.sideTop ? "top" : "bottom"));
        table.push_back({names.back().c_str(),
                         [s](Dc* dc) {
                             DrawIconLabelBoxSplit(dc, {10, 10, 150, 90}, 50, &kDrawPrimitivesGradientsBlackPen, 5, kBarColors,
                                                   kGray, "P", &BoxFont(), kBlack, 9001, kYellow, s.iconLeft,
                                                   s.sideTop, 0.3, false, 0);
                         },
                         [s](const Canvas& c) {
                             // The inside of the square side box, its outline round it.
                             EXPECT_EQ(ColourBox(c, qRgb(255, 255, 0)), s.side.adjusted(1, 1, -1, -1));
                             // The side box has a black outline of its own, so the yellow area
                             // measured above is one pixel smaller on each side than the box.
                             EXPECT_EQ(c.Pixel(s.side.left(), s.side.center().y()), qRgb(0, 0, 0));
                         }});
    }
    return table;
}

} // namespace

TEST(DrawPrimitivesGradientsTest, EachFillColoursThePixelsOfItsRuleAndTheContextIsKept) {
    // This changes a global style set, so the pen stays in place after the test ends.
    g_GraphStyleSet.penAxis.Create(QPen(Qt::black, 1));
    RunPrimitiveTable(Table(), "graphs-primitives-gradients.png", kW, kH);
}

// Compares the gradient's geometry and stops directly, without drawing. Fewer than two colours
// fall back to red over blue, even when the one given is green. The logarithmic form reverses the
// order and shifts the middle stop for three colours, but with two it gives the same stops as the
// linear form.
TEST(DrawPrimitivesGradientsTest, GradientBrushesPlaceTheirStopsAndAreMadeOnlyOnce) {
    const QRect box(0, 10, 20, 80);
    struct Case {
        const char* name;
        std::vector<COLORREF> colors;
        bool logarithmic;
        QGradientStops stops;
    } const cases[] = {
        {"empty", {}, false, {{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}},
        {"one colour", {kDrawPrimitivesGradientsGreen}, false, {{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}}},
        {"two colours", {kDrawPrimitivesGradientsGreen, kYellow}, false, {{0, QColor(0, 255, 0)}, {1, QColor(255, 255, 0)}}},
        {"three colours",
         {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsGreen, kDrawPrimitivesGradientsBlue},
         false,
         {{0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}, {1, QColor(0, 0, 255)}}},
        {"log, three colours",
         {kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsGreen, kDrawPrimitivesGradientsBlue},
         true,
         {{0, QColor(0, 0, 255)}, {std::log10(5.5), QColor(0, 255, 0)}, {1, QColor(255, 0, 0)}}},
        {"log, two colours", {kDrawPrimitivesGradientsGreen, kYellow}, true, {{0, QColor(0, 255, 0)}, {1, QColor(255, 255, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new brush is needed for each case, because the create functions leave an existing one
        // alone and would keep the previous case's stops.
        CBrush brush;
        if (c.logarithmic)
            CreateLogGradientBrush(box, c.colors, brush);
        else
            CreateLinearGradientBrush(box, c.colors, brush);
        ASSERT_FALSE(brush.IsNull());
        const auto* gradient = static_cast<const QLinearGradient*>(brush.Get().gradient());
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(gradient->start(), QPointF(0, 10)) << "the top edge";
        // The gradient ends at y + height = 90, not at QRect::bottom(), which is 89 for this box.
        EXPECT_EQ(gradient->finalStop(), QPointF(0, 90)) << "the bottom edge";
        EXPECT_EQ(gradient->spread(), QGradient::RepeatSpread);
        // The sizes must agree before the loop indexes both lists, so this is an ASSERT.
        ASSERT_EQ(gradient->stops().size(), c.stops.size());
        for (qsizetype i = 0; i < c.stops.size(); ++i) {
            EXPECT_NEAR(gradient->stops()[i].first, c.stops[i].first, 1e-9);
            EXPECT_EQ(gradient->stops()[i].second, c.stops[i].second);
        }
        // A brush already made is kept.
        CreateLinearGradientBrush(QRect(0, 0, 5, 5), {kGray, kGray}, brush);
        EXPECT_EQ(static_cast<const QLinearGradient*>(brush.Get().gradient())->finalStop(), QPointF(0, 90));
    }
}

TEST(DrawPrimitivesGradientsTest, HatchStylesRunTheirLinesTheWayTheirNamesSay) {
    // A lit pixel in the middle and how far the lit run goes down to the right (+1, +1) and
    // down to the left (-1, +1).
    auto runs = [](int style) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            painter.fillRect(image.rect(), MakeHatchBrush(style, 0xFF000000));
        }
        auto lit = [&](int x, int y) { return image.pixel(x, y) != qRgb(255, 255, 255); };
        int x = 20;
        // Row 20 is searched to the right until it meets a hatch line. Qt's patterns repeat every
        // 8 pixels, so a line turns up by about x = 27, and the diagonal walks of at most 8 steps
        // stay inside the 40 pixel image.
        while (!lit(x, 20) && x < 39)
            ++x;
        int forward = 0, backward = 0;
        while (forward < 8 && lit(x + forward + 1, 20 + forward + 1))
            ++forward;
        while (backward < 8 && lit(x - backward - 1, 20 + backward + 1))
            ++backward;
        int white = 0;
        for (int yy = 0; yy < 40; ++yy)
            for (int xx = 0; xx < 40; ++xx)
                white += !lit(xx, yy);
        return std::tuple<int, int, int>(forward, backward, white);
    };
    const auto [forward2, backward2, white2] = runs(2);
    // A run of 8 is the cap, so the line continues over a whole pattern tile. Going the other way
    // leaves the line almost at once, which tells the two diagonals apart.
    EXPECT_EQ(forward2, 8) << "forward diagonal: top left down to bottom right";
    EXPECT_LT(backward2, 2);
    // More than half of the 1600 pixels must keep the white they were filled with, so the brush
    // paints only its lines.
    EXPECT_GT(white2, 800) << "a transparent background";
    const auto [forward3, backward3, white3] = runs(3);
    EXPECT_EQ(backward3, 8) << "backward diagonal: bottom left up to top right";
    EXPECT_LT(forward3, 2);
    EXPECT_EQ(HatchStyleToQt(0), Qt::HorPattern);
    EXPECT_EQ(HatchStyleToQt(1), Qt::VerPattern);
    EXPECT_EQ(HatchStyleToQt(4), Qt::CrossPattern);
    EXPECT_EQ(HatchStyleToQt(5), Qt::DiagCrossPattern);
    EXPECT_EQ(HatchStyleToQt(6), Qt::Dense7Pattern);
    EXPECT_EQ(HatchStyleToQt(12), Qt::Dense4Pattern);
    EXPECT_EQ(HatchStyleToQt(17), Qt::Dense1Pattern);
    // Numbers outside 0 to 17 fall back to the cross pattern, on both the negative and the high
    // side.
    for (int style : {-1, 18, 52})
        EXPECT_EQ(HatchStyleToQt(style), Qt::CrossPattern);
    // Denser by percentage.
    for (int style = 6; style < 17; ++style)
        EXPECT_GE(HatchStyleToQt(style), HatchStyleToQt(style + 1));
}

TEST(DrawPrimitivesGradientsTest, SpectrogramRowsOnAnImageKeepToThePaintersClip) {
    Canvas canvas(kW, kH);
    std::vector<float> values(40, 1.0f);
    CColorTransform colors;
    colors.SetPalette({kDrawPrimitivesGradientsRed, kDrawPrimitivesGradientsBlue}, 0, 1);
    {
        QPainter painter(&canvas.image);
        painter.setClipRect(QRect(0, 0, 30, 40));
        Dc dc(painter);
        DrawSpectrogramRows(&dc, {0, 0, kW - 1, kH - 1}, 10, 80, values.data(), 40, 5, &colors);
        // Drawing must hand the painter back with the clip it came with, or later drawing by the
        // caller would be cut differently.
        EXPECT_EQ(painter.clipRegion(), QRegion(0, 0, 30, 40));
    }
    // The values would fill columns 5 to 44 and rows 10 to 80. The clip of 30 by 40 pixels ends at
    // column 29 and row 39, and cuts them there.
    EXPECT_EQ(canvas.InkBox(), QRect(QPoint(5, 10), QPoint(29, 39)));
    EXPECT_EQ(canvas.Pixel(20, 39), qRgb(0, 0, 255));

    // An image shared with a copy is drawn through the painter, and the copy keeps its pixels.
    Canvas shared(kW, kH);
    // Copying a QImage shares its pixel data until one side is modified through a detaching call.
    // Writing straight into the shared memory would colour this copy as well.
    const QImage copy = shared.image;
    {
        QPainter painter(&shared.image);
        Dc dc(painter);
        DrawSpectrogramRows(&dc, {0, 0, kW - 1, kH - 1}, 10, 20, values.data(), 40, 5, &colors);
    }
    EXPECT_EQ(shared.InkBox(), QRect(QPoint(5, 10), QPoint(44, 20)));
    EXPECT_EQ(copy.pixel(20, 15), kWhite);
}

TEST(DrawPrimitivesGradientsTest, BitmapResourcesLoadWithBlackTransparentAndAnswerTheirSize) {
    // The size starts at 5 by 5 before each query, so a result of 0 by 0 proves that the function
    // wrote it.
    QSize size(5, 5);
    EXPECT_TRUE(GetBitmapResourceSize(9001, &size));
    EXPECT_EQ(size, QSize(20, 16));
    size = QSize(5, 5);
    // A missing resource still answers true, with a zero size, while one that holds no picture
    // answers false. A caller who needs a usable bitmap has to look at the size and not just the
    // return value.
    EXPECT_TRUE(GetBitmapResourceSize(4242, &size)) << "missing";
    EXPECT_EQ(size, QSize(0, 0));
    size = QSize(5, 5);
    EXPECT_FALSE(GetBitmapResourceSize(9003, &size)) << "no picture";
    EXPECT_EQ(size, QSize(0, 0));
    const QImage icon = LoadBitmapResource(9001);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    // Only black becomes transparent: this pixel lies inside the green square and must stay fully
    // opaque, since qRgb includes an alpha of 255.
    EXPECT_EQ(icon.pixel(10, 8), qRgb(0, 255, 0));
    // When loading, both failures look alike: a null image.
    EXPECT_TRUE(LoadBitmapResource(4242).isNull());
    EXPECT_TRUE(LoadBitmapResource(9003).isNull());
}
