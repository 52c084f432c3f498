// The marks, level lines and annotations drawn into images and probed at positions computed
// from the transforms and the pinned font's measures; each also on a null context and on
// contexts it must leave as they were.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesCurveSupport.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "core/gui/FontUtils.h"
#include "platform/LogFont.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace curvetest;

namespace {

// Maps 0..100 onto columns 0..100, so a value given as x is also the column to probe: the marker
// at 60 is looked for in column 60.
const CLinearTransform kIdentity(0, 100, 0, 100);
// Values 0..100 over the rows 95..5.
const CLinearTransform kDrawPrimitivesMarksTy(0, 100, 95, 5);
const QPen kDrawPrimitivesMarksBlackPen(Qt::black, 1);
const QPen kBluePen(QColor(0, 0, 255), 1);
// A COLORREF keeps red in its lowest byte, so 0x0000FF is red here and is compared with qRgb(255,
// 0, 0) in the checks.
constexpr COLORREF kDrawPrimitivesMarksRed = 0x0000FF;
constexpr COLORREF kDrawPrimitivesMarksGreen = 0x00FF00;
constexpr COLORREF kWhiteRef = 0xFFFFFF;
const int kReference = 0;

// The static font is built on the first call and lives on, so the address handed to the primitives
// stays valid in every case. Expected text positions are measured with this same font.
const CFont& SmallFont() {
    static const CFont font = MakePinnedFont(-10);
    return font;
}

// Measures on an image of its own, not on the canvas under test, so it can be called while
// drawing, on a null context or in a check without leaving a pixel.
QSize DrawPrimitivesMarksTextSize(const QString& text) {
    return TextExtentIn(SmallFont(), text);
}

// True if at least one pixel of the rectangle is not white. QRect's right and bottom are the last
// pixels inside, so both loops include them. The rectangle is first cut to the image, because
// QImage::pixel gives no usable result outside it; a rectangle wholly outside yields false.
bool DrawPrimitivesMarksInkIn(const Canvas& c, const QRect& r) {
    for (int y = std::max(0, r.top()); y <= std::min(c.image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(c.image.width() - 1, r.right()); ++x)
            if (c.At(x, y))
                return true;
    return false;
}

// Two lines and one refused index; three zones, one refused.
class Levels : public ILevelList {
public:
    // Counts the refused index too: a caller has to go on after a false from index 1, or the line
    // at 70 would be missing.
    int GetCount() const override { return 3; }
    // Leaves value and colour untouched when it refuses. On the rows of kDrawPrimitivesMarksTy the
    // limit 20 lies at 95 - 0.2 * 90 = 77 and 70 at 95 - 0.7 * 90 = 32, the rows the limit line
    // case probes.
    bool GetLimit(int i, double& value, COLORREF& colour) const override {
        if (i == 1)
            return false;
        value = i == 0 ? 20 : 70;
        colour = i == 0 ? kDrawPrimitivesMarksRed : kDrawPrimitivesMarksGreen;
        return true;
    }
    int GetZoneCount() const override { return 4; }
    bool GetSeverityZone(int i, SeverityZone& zone) const override {
        // The first two numbers are the range of values. Against a scale of 0..100, 120..150 lies
        // wholly above; 80..130 is cut to 80..100, rows 23 up to 5; 10..30 covers rows 86 up to
        // 68. The row of zeros only keeps the indices aligned, since index 2 is refused before the
        // table is read.
        static const SeverityZone zones[] = {{120, 150, 1, 1, int(kDrawPrimitivesMarksGreen)},
                                             {80, 130, 2, 2, int(kDrawPrimitivesMarksRed)},
                                             {0, 0, 0, 0, 0},
                                             {10, 30, 3, 3, int(kDrawPrimitivesMarksGreen)}};
        if (i == 2)
            return false;
        zone = zones[i];
        return true;
    }
};

// Numbers the stem from 0: Texts(3, "T") gives T0, T1 and T2. The index in the text shows which
// mark a label belongs to.
std::vector<QString> Texts(int n, const char* stem) {
    std::vector<QString> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(QString::fromLatin1(stem) + QString::number(i));
    return texts;
}

// Builds the table once. RunPrimitiveTable calls each draw function on a plain context, on null
// and on two prepared states, but runs the pixel checks only after the plain one. The shared data
// is static so that the lambdas can use it without a capture and at any later call.
const std::vector<Primitive>& DrawPrimitivesMarksCases() {
    static const Levels levels;
    // Six marks 20 columns apart, matching the six texts and six flags passed with them.
    static const std::vector<int32_t> marksX = {10, 30, 50, 70, 90, 110};
    static const std::vector<bool> noFlags(6, false);
    // Flags 1 and 3 are set, which belong to the marks in columns 30 and 70.
    static const std::vector<bool> someFlags = {false, true, false, true, false, false};
    static const std::vector<Primitive> cases = {
        {"limit lines, a refused index skipped",
         [](Dc* dc) {
             const RECT plot{10, 5, 110, 95};
             DrawLimitLines(dc, &kDrawPrimitivesMarksTy, &plot, &levels, &kReference);
             DrawLimitLines(dc, &kDrawPrimitivesMarksTy, &plot, &levels, nullptr);
         },
         [](const Canvas& c) {
             // The line includes both edges of the plot: columns 10 to 110 are 101 pixels.
             EXPECT_EQ(c.InRow(77, 0, 119), 101);
             EXPECT_EQ(c.Pixel(110, 77), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(50, 32), qRgb(0, 255, 0));
             // Two lines of 101 pixels and nothing else, so neither the refused index nor the
             // second call, with a null reference, colours a further pixel.
             EXPECT_EQ(c.Painted(), 202);
         }},
        {"limit bands: one above the scale skipped, one cut at the top",
         [](Dc* dc) {
             static const CScale scale(0, 100);
             const RECT plot{10, 5, 110, 95};
             DrawLimitBands(dc, &kIdentity, &kDrawPrimitivesMarksTy, &plot, &levels, &scale);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(50, 5), qRgb(255, 0, 0)) << "cut at the scale's top, ty(100)";
             // Row 22 is the last one of the band 80..100; its lower limit, ty(80) = 23, is
             // already outside.
             EXPECT_EQ(c.Pixel(50, 22), qRgb(255, 0, 0));
             EXPECT_FALSE(c.At(50, 23));
             EXPECT_FALSE(c.At(50, 4));
             EXPECT_EQ(c.Pixel(50, 80), qRgb(0, 255, 0)) << "the zone 10..30";
             EXPECT_FALSE(c.At(110, 80)) << "right - left pixels wide";
         }},
        {"value marker inside the plot",
         [](Dc* dc) {
             const RECT plot{10, 5, 110, 95};
             DrawValueMarker(dc, &plot, &kIdentity, 60, kDrawPrimitivesMarksRed, kWhiteRef, QStringLiteral("Mark"), &SmallFont(),
                             nullptr);
         },
         [](const Canvas& c) {
             const int h = DrawPrimitivesMarksTextSize(QStringLiteral("Mark")).height();
             // The triangle and text are placed by the text height, cut to whole pixels. With a
             // height of 12, d is 30, the line is probed from row 40 and the text is expected in
             // rows 13 to 24.
             const int d = int(2.5 * h);
             // InColumn counts both end rows, so a line without gaps from the start row to 94 has
             // 95 minus the start row pixels: 55 for a start at 40.
             EXPECT_EQ(c.InColumn(60, 5 + d + 5, 94), 95 - (5 + d + 5)) << "the line below the triangle";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(50, 5 + d - 10 - h, 20, h))) << "the text above it";
         }},
        {"value marker below a zero-span scale: left arrow and date",
         [](Dc* dc) {
             // The scale begins and ends at 50, so it has no span to divide by, and the value 10
             // lies below it.
             static const CScale scale(50, 50);
             const RECT plot{10, 5, 110, 95};
             DrawValueMarker(dc, &plot, &kIdentity, 10, kDrawPrimitivesMarksRed, kWhiteRef, QStringLiteral("Mark"), &SmallFont(),
                             &scale);
         },
         [](const Canvas& c) {
             const int h = DrawPrimitivesMarksTextSize(QStringLiteral("Mark")).height();
             // The lower edge of the text box. With a text height of 12 it is 5 + 30 - 10 = 25,
             // and the date's, 1.1 heights further down, is 38.
             const int base = 5 + int(2.5 * h) - 10;
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(12, base - h + 2, 20, h - 2))) << "the text at the left edge";
             const int dateBase = base + int(1.1 * h);
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(12, dateBase - h + 2, 40, h - 2))) << "the date below it";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(12, dateBase + 6, 8, 8))) << "the left arrow";
             // Columns 9 to 118 include column 10, where the value would be mapped, so a marker
             // line drawn there would be found. The part of the rectangle below the image is cut
             // off by the helper.
             EXPECT_FALSE(DrawPrimitivesMarksInkIn(c, QRect(9, dateBase + 20, 110, 70))) << "no marker line";
         }},
        {"time marks in a low rectangle: unlabelled full lines",
         [](Dc* dc) {
             DrawTimeMarks(dc, {0, 10, 119, 40}, marksX, 100, Texts(6, "T"), someFlags, &SmallFont(),
                           &kDrawPrimitivesMarksBlackPen, &kBluePen, kDrawPrimitivesMarksRed, kDrawPrimitivesMarksGreen);
         },
         [](const Canvas& c) {
             // The rectangle's bottom is exclusive: rows 10 to 39 are 30 pixels.
             EXPECT_EQ(c.InColumn(10, 0, 99), 30);
             EXPECT_EQ(c.Pixel(30, 20), qRgb(0, 0, 255)) << "the flag's pen";
             // Six lines of 30 pixels account for all the ink, which leaves no room for a label.
             EXPECT_EQ(c.Painted(), 6 * 30);
         }},
        {"time marks labelled",
         [](Dc* dc) {
             DrawTimeMarks(dc, {0, 0, 119, 99}, marksX, 100, Texts(6, "T"), someFlags, &SmallFont(),
                           &kDrawPrimitivesMarksBlackPen, &kBluePen, kDrawPrimitivesMarksRed, kDrawPrimitivesMarksGreen);
         },
         [](const Canvas& c) {
             const int h = DrawPrimitivesMarksTextSize(QStringLiteral("T5")).height();
             // The line starts two text heights down and ends at row 98. With a height of 12 that
             // is rows 24 to 98, 75 pixels.
             EXPECT_EQ(c.InColumn(50, 2 * h, 99), 99 - 2 * h) << "the bottom left out";
             // The label box ends half a text height above the line and is centred on the mark.
             // For a height of 12 it covers rows 6 to 17.
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(44, 2 * h - h / 2 - h, 12, h))) << "its text above";
             EXPECT_FALSE(c.At(50, 2 * h - 1));
         }},
        {"time marks, sparse: first and last labelled",
         [](Dc* dc) {
             // Marks only 6 columns apart, so neighbouring labels would run into each other.
             static const std::vector<int32_t> dense = {10, 16, 22, 28, 34, 40, 46, 52,
                                                        58, 64, 70, 76, 82, 88, 94, 100};
             static const std::vector<bool> flags(dense.size(), false);
             DrawTimeMarksSparse(dc, {0, 0, 119, 99}, dense, 100, Texts(int(dense.size()), "I"), flags,
                                 &SmallFont(), &kDrawPrimitivesMarksBlackPen, &kBluePen, kDrawPrimitivesMarksRed, kDrawPrimitivesMarksGreen);
         },
         [](const Canvas& c) {
             // The last label also sets the box width for the first one, I0; both are centred on
             // their marks, so the wider box holds either.
             const QSize s = DrawPrimitivesMarksTextSize(QStringLiteral("I15"));
             const int top = 2 * s.height() - s.height() / 2 - s.height();
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(10 - s.width() / 2, top, s.width(), s.height()))) << "the first";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(100 - s.width() / 2, top, s.width(), s.height()))) << "the last";
             // Columns 16 to 21 begin at the second mark, so a label centred on it would leave ink
             // here.
             EXPECT_FALSE(DrawPrimitivesMarksInkIn(c, QRect(16, top, 6, s.height()))) << "a mark too close is not labelled";
         }},
        {"range annotation kind 4 near the right edge: text left of the range",
         [](Dc* dc) {
             DrawRangeAnnotation(dc, &kIdentity, &kDrawPrimitivesMarksTy, {0, 0, 119, 99}, 80, 110, 50, QString(), &SmallFont(),
                                 &kDrawPrimitivesMarksBlackPen, 0, kWhiteRef, 4, 0);
         },
         [](const Canvas& c) {
             // The level 50 maps to row 95 - 45 = 50. Only the columns strictly between the ends
             // 80 and 110 are counted, which makes 29.
             EXPECT_EQ(c.InRow(50, 81, 109), 29) << "the level line";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(20, 44, 48, 12))) << "the text left of the range";
             // The strip right of the range stays empty, so the text was moved to the left and not
             // drawn on both sides.
             EXPECT_FALSE(DrawPrimitivesMarksInkIn(c, QRect(112, 40, 7, 20)));
         }},
        {"range annotation kind 4 in a narrow rectangle: above and below the centre",
         [](Dc* dc) {
             DrawRangeAnnotation(dc, &kIdentity, &kDrawPrimitivesMarksTy, {0, 0, 50, 99}, 10, 40, 50, QString(), &SmallFont(),
                                 &kDrawPrimitivesMarksBlackPen, 0, kWhiteRef, 4, 0);
         },
         [](const Canvas& c) {
             // The range 10..40 has its centre at column 25 and its level at row 50; the two boxes
             // lie around that column, one above and one below the level.
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(20, 30, 10, 12))) << "the triangle above";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(20, 58, 10, 12))) << "the triangle below";
         }},
        {"range annotation kind 1 with its fill, arrows and values",
         [](Dc* dc) {
             DrawRangeAnnotation(dc, &kIdentity, &kDrawPrimitivesMarksTy, {0, 0, 119, 99}, 40, 80, 50, QString(), &SmallFont(),
                                 &kDrawPrimitivesMarksBlackPen, 0, kWhiteRef, 1, 0);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InColumn(40, 51, 94), 44) << "the extension line";
             EXPECT_TRUE(c.At(36, 46)) << "an arrow stroke";
             const QRgb fill = c.Pixel(60, 70);
             // A channel of 153 blended over white at alpha 30 gives 255 - 102 * 30 / 255 = 243;
             // the tolerance of 2 allows for rounding in the blend.
             EXPECT_NEAR(qRed(fill), 255 - (255 - 153) * 30 / 255, 2) << "the fill at alpha 30";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(0, 38, 30, 12))) << "the from value";
         }},
        {"range annotation kind 2 and 3 fills beside the range",
         [](Dc* dc) {
             DrawRangeAnnotation(dc, &kIdentity, &kDrawPrimitivesMarksTy, {0, 0, 119, 99}, 40, 80, 50, QString(), &SmallFont(),
                                 &kDrawPrimitivesMarksBlackPen, 0, kWhiteRef, 2, 0);
             DrawRangeAnnotation(dc, &kIdentity, &kDrawPrimitivesMarksTy, {0, 0, 119, 99}, 40, 80, 50, QString(), &SmallFont(),
                                 &kDrawPrimitivesMarksBlackPen, 0, kWhiteRef, 3, 0);
             // Kinds 2, 3 and 5 share one canvas. The check at column 60 shows that none of them
             // colours the middle of the range at row 70, where kind 1 has its fill.
             DrawRangeAnnotation(dc, &kIdentity, &kDrawPrimitivesMarksTy, {0, 0, 119, 99}, 40, 80, 50, QString(), &SmallFont(),
                                 &kDrawPrimitivesMarksBlackPen, 0, kWhiteRef, 5, 0);
         },
         [](const Canvas& c) {
             EXPECT_LT(qRed(c.Pixel(35, 70)), 255) << "kind 2 left of from";
             EXPECT_LT(qRed(c.Pixel(85, 70)), 255) << "kind 3 right of to";
             EXPECT_FALSE(c.At(60, 70));
         }},
        {"band label with two entries stacked above the band",
         [](Dc* dc) {
             static const std::vector<LegendEntry> entries = {{QStringLiteral("One"), kDrawPrimitivesMarksRed},
                                                              {QStringLiteral("Two"), kDrawPrimitivesMarksGreen}};
             DrawBandLabel(dc, {20, 70, 100, 95}, QStringLiteral("Band"), &SmallFont(), 0, &kDrawPrimitivesMarksBlackPen,
                           0xCCCCCC, kWhiteRef, true, &entries);
         },
         [](const Canvas& c) {
             const int h = DrawPrimitivesMarksTextSize(QStringLiteral("Band")).height();
             // Three text rows, two entries and the title, stand above the band with a gap of 4
             // pixels. With a text height of 12 the block starts at row 70 - 36 - 4 = 30.
             const int y = 70 - 3 * h - 4;
             // The marker's side is 0.7 of the text height, cut to whole pixels: 8 for a height of
             // 12. The probes aim near its middle so that its edges do not matter.
             const int m = int(0.7 * h);
             EXPECT_EQ(c.Pixel(24 + m / 2, y + m / 2 + 2), qRgb(255, 0, 0)) << "the first entry's marker";
             EXPECT_EQ(c.Pixel(24 + m / 2, y + h + m / 2 + 2), qRgb(0, 255, 0))
                 << "the second's, a row below";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(24, y + 2 * h, 30, h))) << "the title under them";
             EXPECT_EQ(c.Pixel(60, 80), qRgb(204, 204, 204));
             // The frame includes the right and bottom edges of the rectangle, so its corner pixel
             // is black.
             EXPECT_EQ(c.Pixel(100, 95), qRgb(0, 0, 0));
         }},
        {"legend label above a point",
         [](Dc* dc) {
             static const std::vector<LegendEntry> entries = {{QStringLiteral("Alpha"), kDrawPrimitivesMarksRed}};
             DrawLegendLabel(dc, {20, 80}, QStringLiteral("Title"), &SmallFont(), 0, kWhiteRef, &entries);
         },
         [](const Canvas& c) {
             const int h = DrawPrimitivesMarksTextSize(QStringLiteral("Title")).height();
             const int m = int(0.7 * h);
             // One entry row and the title row end one marker size above the point: with a text
             // height of 12 they start at row 80 - 24 - 8 = 48.
             const int y = 80 - 2 * h - m;
             EXPECT_EQ(c.Pixel(20 + m / 2, y + m / 2 + 2), qRgb(255, 0, 0));
             // The entry's text starts 1.5 marker sizes right of the point. Past the width of "
             // Alp" and 2 spare pixels the row must be blank, which it would not be if "Alpha"
             // were written in full.
             EXPECT_FALSE(
                 DrawPrimitivesMarksInkIn(c, QRect(int(1.5 * m + 20) + DrawPrimitivesMarksTextSize(QStringLiteral(" Alp")).width() + 2, y, 30, h)))
                 << "three characters only";
         }},
        {"a legend label the plot would cut at its top or its right is left out whole",
         [](Dc* dc) {
             static const std::vector<LegendEntry> entries = {
                 {QStringLiteral("Alpha"), kDrawPrimitivesMarksRed}};
             static const std::vector<LegendEntry> none;
             const int h = DrawPrimitivesMarksTextSize(QStringLiteral("Title")).height();
             const int m = int(0.7 * h);
             // The plot's top is one pixel below the label's top, 80 - m - 2 * h, so the label
             // misses fitting by a single row.
             const RECT top{0, 80 - m - 2 * h + 1, 119, 99};
             DrawLegendLabel(dc, {20, 80}, QStringLiteral("Title"), &SmallFont(), 0, kWhiteRef, &entries,
                             &top);
             const int w = DrawPrimitivesMarksTextSize(QStringLiteral("BPFO")).width();
             // The label would end at 100 + w, one pixel beyond this right edge. Without entries
             // it has just the title row.
             const RECT right{0, 0, 100 + w - 1, 99};
             DrawLegendLabel(dc, {100, 60}, QStringLiteral("BPFO"), &SmallFont(), 0, kWhiteRef, &none,
                             &right);
         },
         [](const Canvas& c) {
             // Covers the whole 120 x 100 canvas, so one pixel from either label fails the case.
             EXPECT_FALSE(DrawPrimitivesMarksInkIn(c, QRect(0, 0, 120, 100))) << "no fragment";
         }},
        {"a legend label that the plot holds is drawn",
         [](Dc* dc) {
             static const std::vector<LegendEntry> none;
             const QSize size = DrawPrimitivesMarksTextSize(QStringLiteral("BPFO"));
             const int m = int(0.7 * size.height());
             // The plot is exactly the label's own box, so touching all four edges still counts as
             // fitting. With the case before, this pins the limit to the pixel at the top and the
             // right.
             const RECT exact{20, 60 - m - size.height(), 20 + size.width(), 60 - m};
             DrawLegendLabel(dc, {20, 60}, QStringLiteral("BPFO"), &SmallFont(), 0, kWhiteRef, &none, &exact);
         },
         [](const Canvas& c) {
             const QSize size = DrawPrimitivesMarksTextSize(QStringLiteral("BPFO"));
             const int m = int(0.7 * size.height());
             EXPECT_TRUE(
                 DrawPrimitivesMarksInkIn(c, QRect(20, 60 - m - size.height(), size.width(), size.height())));
         }},
        {"event marks: a triangle with its text and a line; unequal counts draw nothing",
         [](Dc* dc) {
             // The set flag gives the mark at 30 a triangle with text, the unset one gives the
             // mark at 80 a line.
             static const std::vector<int32_t> xs = {30, 80};
             static const std::vector<int32_t> ys = {90, 90};
             static const std::vector<bool> flags = {true, false};
             DrawEventMarks(dc, {0, 0, 119, 99}, xs, ys, Texts(2, "E"), flags, &SmallFont(), &kDrawPrimitivesMarksBlackPen,
                            &kReference, 0, kDrawPrimitivesMarksRed);
             // One text for two marks: the primitive must draw nothing, not only the marks that
             // have a text. The empty strip around column 20 checks this.
             DrawEventMarks(dc, {0, 0, 119, 99}, {20, 40}, ys, Texts(1, "E"), {true, true}, &SmallFont(),
                            &kDrawPrimitivesMarksBlackPen, &kReference, 0, kDrawPrimitivesMarksRed);
         },
         [](const Canvas& c) {
             const int h = DrawPrimitivesMarksTextSize(QStringLiteral("E1")).height();
             // The line's length follows the text height as for the time marks: 75 pixels for a
             // height of 12.
             EXPECT_EQ(c.InColumn(80, 0, 99), 99 - 2 * h);
             EXPECT_EQ(c.Pixel(30, 90 - h + 1), qRgb(255, 0, 0)) << "the triangle's fill";
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(30, 40, 12, 45))) << "the text upwards";
             EXPECT_FALSE(DrawPrimitivesMarksInkIn(c, QRect(15, 0, 10, 99)));
         }},
        {"hatched band with its fills, side lines and title",
         [](Dc* dc) {
             static const std::vector<BandFill> fills = {{{0, 90, 20, 99}, kDrawPrimitivesMarksGreen}};
             const RECT band{30, 50, 90, 70};
             const RECT reference{0, 10, 119, 99};
             // The hatch colour 0xFFFF0000 is in alpha, red, green, blue order and comes out red;
             // the other colours passed here are COLORREF values with red in the lowest byte.
             DrawHatchedBand(dc, &fills, &band, &SmallFont(), 0, &kDrawPrimitivesMarksBlackPen, true, 4, 0xFFFF0000, &reference,
                             QStringLiteral("Hatch"), kWhiteRef);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(10, 95), qRgb(0, 255, 0));
             // Counts pure red pixels over the 59 inner columns of one row. More than 3 shows that
             // a hatch is there, fewer than 50 that gaps are left between its strokes.
             int hatched = 0;
             for (int x = 31; x < 90; ++x)
                 hatched += c.Pixel(x, 60) == qRgb(255, 0, 0);
             EXPECT_GT(hatched, 3) << "a cross hatch in the colour";
             EXPECT_LT(hatched, 50) << "on a transparent background";
             // The side line runs from the reference's top, 10, past the band's own top at 50 down
             // to 70; rows 11 to 70 are 60 pixels without a gap.
             EXPECT_EQ(c.InColumn(30, 11, 70), 60) << "up to the reference's top";
             EXPECT_EQ(c.InRow(50, 30, 89), 60);
             EXPECT_TRUE(DrawPrimitivesMarksInkIn(c, QRect(34, 30, 30, 16))) << "the title";
         }},
    };
    return cases;
}

} // namespace

// Runs the whole table. The font has to be set first because it is global state that the level
// drawing reads and no case passes in.
TEST(DrawPrimitivesMarksTest, EachPrimitiveColoursThePixelsOfItsRuleAndLeavesTheContextAsFound) {
    // The level texts are written in the graph font.
    if (g_GraphStyleSet.fntAxis.IsNull()) {
        // Only a font that is still null is filled in, with the same description as SmallFont, so
        // one set earlier in the process is kept.
        LOGFONTW lf{};
        SmallFont().GetLogFont(lf);
        g_GraphStyleSet.fntAxis.CreateFontIndirect(lf);
    }
    // The cases place their rectangles up to column 119 and row 99, so the canvas must be 120 x
    // 100 and not the default 60 x 60.
    RunPrimitiveTable(DrawPrimitivesMarksCases(), "graphs-primitives-marks.png", 120, 100);
}
