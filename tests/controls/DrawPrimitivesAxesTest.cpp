// The axis lines, ticks, tick texts and grids drawn into images and probed at positions
// computed from the notes and the pinned font's measures; each also on a null context and on
// contexts it must leave as they were.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesCurveSupport.h"
#include "core/gui/FontUtils.h"
#include "model/gui/AreaGraph.h"
#include "platform/LogFont.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace curvetest;

namespace {

// Both pens are one pixel wide, so an unbroken stroke's pixel count equals its length in columns
// or rows, and the checks below can ask for exact numbers.
const QPen kAxisPen(Qt::black, 1);
const QPen kGridPen(QColor(0, 0, 255), 1);

// The font is built once and handed out by reference, so its address stays good for the drawing
// calls, and the expected sizes come from the very font that draws the texts.
const CFont& PinnedFont() {
    static const CFont font = MakePinnedFont(-12);
    return font;
}

QSize TextSize(const QString& text) {
    return TextExtentIn(PinnedFont(), text);
}

// Positions are plain pixel coordinates, columns for an x axis and rows for a y axis: a note at 30
// is probed at column or row 30 with no transform between.
AxisNoteList Notes(std::initializer_list<std::pair<int, const char*>> notes) {
    AxisNoteList list;
    for (const auto& [position, text] : notes) {
        AxisNote note;
        note.position = position;
        note.text = QString::fromLatin1(text);
        list.Append(note);
    }
    return list;
}

// The x axis of the cases: on row 60 from 10 to 110.
const RECT kXAxis{10, 10, 110, 60};

// QRect's right() and bottom() are the last column and row inside it, so the inclusive loops cover
// exactly width by height pixels; an empty rectangle gives false.
bool InkIn(const Canvas& c, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (c.At(x, y))
                return true;
    return false;
}

CAreaGraph ThreeAxisArea() {
    // The painter is declared after the image and so is destroyed before it, as Qt needs; the
    // layout is returned by value once both are done with.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    // Small enough for three columns beside a plot wider than them.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(8);
    CAreaGraph area;
    area.LayoutColumns(&painter, &font, QRect(0, 0, 120, 100), 2, false, false, 3);
    return area;
}

const std::vector<Primitive>& Cases() {
    // The notes and the area are static because the lambdas below capture nothing, and they stand
    // before the table that refers to them. A drawing lambda also runs with a null dc, so it must
    // not dereference it.
    static const AxisNoteList three = Notes({{30, "10"}, {60, "20"}, {90, "30"}});
    static const CAreaGraph area = ThreeAxisArea();
    static const std::vector<Primitive> cases = {
        {"x axis with three notes",
         [](Dc* dc) { DrawXAxisWithLabels(dc, kXAxis, three, &PinnedFont(), &kAxisPen, 10, 110, true); },
         [](const Canvas& c) {
             // The expected rows follow from the text height. Were it 14, the tick would fill rows
             // 61 to 67, row 69 would be blank and the text box would start at 60 + int(10.5) =
             // 70.
             const QSize s = TextSize(QStringLiteral("10"));
             EXPECT_EQ(c.InRow(60, 0, 119), 101) << "the axis line, end pixel included";
             for (int x : {30, 60, 90}) {
                 EXPECT_EQ(c.InColumn(x, 61, 61 + s.height() / 2 - 1), s.height() / 2) << "the tick at " << x;
                 EXPECT_FALSE(c.At(x, 61 + s.height() / 2 + 1));
                 const int top = 60 + int(0.75 * s.height());
                 EXPECT_TRUE(InkIn(c, QRect(x - s.width() / 2, top, s.width(), s.height())))
                     << "the text at " << x;
                 // A strip three columns wide, one column clear of the text box, stays blank; a
                 // text placed too far left would run into it.
                 EXPECT_FALSE(InkIn(c, QRect(x - s.width() / 2 - 4, top, 3, s.height())));
             }
         }},
        {"one x note crossing the start limit: the axis line only",
         [](Dc* dc) {
             // The text is centred on its note, so at 12 anything more than a few pixels wide
             // starts left of the limit 10. The note is dropped whole, tick included, which leaves
             // a box one row high.
             static const AxisNoteList one = Notes({{12, "100"}});
             DrawXAxisWithLabels(dc, kXAxis, one, &PinnedFont(), &kAxisPen, 10, 110, true);
         },
         [](const Canvas& c) { EXPECT_EQ(c.InkBox(), QRect(10, 60, 101, 1)); }},
        {"no note beyond the start limit: from the first",
         [](Dc* dc) { DrawXAxisWithLabels(dc, kXAxis, three, &PinnedFont(), &kAxisPen, 100, 200, true); },
         [](const Canvas& c) {
             // With the start limit at 100 none of the notes at 30, 60 and 90 qualifies, and
             // drawing falls back to the first note instead of leaving the axis bare.
             EXPECT_TRUE(c.At(30, 62));
             EXPECT_TRUE(c.At(90, 62));
         }},
        {"x notes past the end limit are left out",
         [](Dc* dc) { DrawXAxisWithLabels(dc, kXAxis, three, &PinnedFont(), &kAxisPen, 10, 80, true); },
         [](const Canvas& c) {
             // Row 62 lies below the axis line on row 60, so ink there comes from a tick; row 60
             // itself is inked at 90 whether or not the note is drawn.
             EXPECT_TRUE(c.At(60, 62));
             EXPECT_FALSE(c.At(90, 62));
         }},
        {"y axis, an empty text sized as M",
         [](Dc* dc) {
             static const AxisNoteList notes = Notes({{30, "5"}, {50, ""}, {70, "1"}});
             DrawYAxisWithLabels(dc, {50, 10, 110, 90}, notes, &PinnedFont(), &kAxisPen, 0, 100, true);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InColumn(50, 0, 99), 81) << "the axis line";
             // An empty text has no height of its own to derive a tick from, so the height of "M"
             // stands in. The tick takes the h / 2 columns from 50 - h / 2 to 49, left of the axis
             // line.
             const int h = TextSize(QStringLiteral("M")).height();
             EXPECT_EQ(c.InRow(50, 0, 49), h / 2) << "the empty note's tick";
             EXPECT_TRUE(c.At(50 - h / 2, 50));
             const QSize five = TextSize(QStringLiteral("5"));
             // The text ends three quarters of its height left of the axis: with a height of 14
             // that is 50 - 10 = column 40, clear of the tick's 7 columns.
             const int right = 50 - int(0.75 * five.height());
             EXPECT_TRUE(
                 InkIn(c, QRect(right - five.width(), 30 - five.height() / 2, five.width(), five.height())));
             EXPECT_FALSE(InkIn(c, QRect(0, 30 - h, right - five.width() - 1, 2 * h)));
         }},
        {"area y axis 1 of three: separator at its right edge",
         [](Dc* dc) {
             static const AxisNoteList notes = Notes({{30, "5"}, {60, "1"}});
             DrawAreaYAxisWithLabels(dc, &area, notes, &PinnedFont(), &kAxisPen, 1);
         },
         [](const Canvas& c) {
             const QRect axis = area.GetAxisRect(1, false);
             const QRect plot = area.GetGraphRect();
             // x() + width() is the column just past the rectangle, one more than QRect::right()
             // returns, and that is where the separator is expected.
             const int right = axis.x() + axis.width();
             // The separator and the axis line are told apart by column alone, so the case stops
             // here if they would coincide or change sides.
             ASSERT_LT(right, plot.x()) << axis.x() << " " << axis.width() << " plot " << plot.x() << " band "
                                        << area.GetAxisYRect().x() << " " << area.GetAxisYRect().width();
             EXPECT_TRUE(c.At(right, axis.y() + axis.height() / 2)) << "the separator";
             EXPECT_TRUE(c.At(plot.x(), plot.y() + plot.height() / 2)) << "the axis line";
             EXPECT_TRUE(c.At(right - 1, 30)) << "a tick left of the separator";
             // The box spans rows 25 to 34 around the note at 30 and leaves out the border columns
             // of axis 0, so ink in it would come from a tick or text that left column 1.
             const QRect other = area.GetAxisRect(0, false);
             EXPECT_FALSE(InkIn(c, QRect(other.x() + 1, 25, other.width() - 2, 10)))
                 << "clipped to its column";
         }},
        {"grids",
         [](Dc* dc) {
             DrawXGridLines(dc, {10, 10, 110, 60}, three, &kGridPen);
             DrawYGridLines(dc, {10, 10, 110, 90}, three, &kGridPen);
         },
         [](const Canvas& c) {
             // Bottom and right edges are drawn: rows 10 to 60 make 51 pixels, columns 10 to 110
             // make 101. Row 90 lies below the x grid's rectangle, so its ink is the y grid's
             // alone.
             EXPECT_EQ(c.InColumn(60, 10, 60), 51);
             EXPECT_EQ(c.InRow(90, 10, 110), 101);
             EXPECT_EQ(c.Pixel(110, 90), qRgb(0, 0, 255)) << "the end pixel";
         }},
        {"skewed grids",
         [](Dc* dc) {
             static const AxisNoteList notes = Notes({{30, ""}, {50, ""}});
             // The depth point (30, 70) is 20 right of and 20 above the bottom left corner (10,
             // 90), and that is the shift. The x line at 30 slants from (30, 90) to (50, 70), then
             // rises to row 10; the y line at 30 slants from (10, 30) to (30, 10), then runs
             // right.
             DrawSkewedXGridLines(dc, {10, 10, 100, 90}, notes, {30, 70}, &kGridPen);
             DrawSkewedYGridLines(dc, {10, 10, 100, 90}, notes, {30, 70}, &kGridPen);
         },
         [](const Canvas& c) {
             EXPECT_TRUE(c.At(30, 90));
             EXPECT_TRUE(c.At(50, 70)) << "shifted by the depth";
             EXPECT_EQ(c.InColumn(50, 10, 69), 60) << "then up to the top";
             EXPECT_TRUE(c.At(30, 10));
             EXPECT_EQ(c.InRow(10, 30, 100), 71 - 0) << "y line 30 shifted by -20 to the right edge";
         }},
        {"skewed x grid with the depth point right of the rectangle draws nothing",
         [](Dc* dc) {
             DrawSkewedXGridLines(dc, {10, 10, 100, 90}, three, {101, 50}, &kGridPen);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"index ticks, two in one column give one",
         [](Dc* dc) {
             static const CLinearTransform tx(0, 100, 10, 110);
             // An index times 0.1 plus 10 is its column: 200 and 201 both round to 30, 500 gives
             // 60, 900 gives 100. 2000 exceeds the last index 1000, so the ink box ends at column
             // 100, 71 columns from 30.
             static const std::vector<int> indexes = {200, 201, 500, 900, 2000};
             DrawIndexTicks(dc, {10, 20, 110, 90}, &tx, &tx, &indexes, 0.1, 0, 1000, 0.0);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InColumn(30, 0, 99), 15);
             EXPECT_EQ(c.InColumn(60, 0, 99), 15);
             EXPECT_EQ(c.InkBox(), QRect(30, 20, 71, 15)) << "nothing beyond the last index";
         }},
        {"ring grid with labels",
         [](Dc* dc) {
             // Five pixels a unit with the centre at (60, 60), so a ring spacing of 4 puts ring 1
             // at radius 20: its top is (60, 40) and its right end (80, 60), the points the label
             // boxes are measured from.
             static const CLinearTransform tx(-10, 10, 10, 110);
             static const CLinearTransform ty(-10, 10, 110, 10);
             const RECT plot{10, 0, 110, 100};
             DrawRingGrid(dc, &plot, &tx, &ty, 0, 0, &kGridPen, 4, 1, 3, &PinnedFont(), 0);
         },
         [](const Canvas& c) {
             EXPECT_TRUE(c.At(60, 20)) << "the cross";
             EXPECT_TRUE(c.At(80, 60)) << "ring 1";
             EXPECT_TRUE(InkIn(c, QRect(64, 40 - 14, 20, 13))) << "a value above ring 1's top";
             EXPECT_TRUE(InkIn(c, QRect(84, 60 - 14, 20, 13))) << "a value right of ring 1";
         }},
        {"ring grid too tight for labels",
         [](Dc* dc) {
             // Half a pixel a unit makes the spacing 10.5 only 5.25 pixels, so ring 1 crosses row
             // 60 at 65.25 and either neighbouring column is accepted. The blank box's nearest
             // corner is about 20.8 pixels from the centre, beyond three spacings.
             static const CLinearTransform t(-100, 100, 10, 110);
             const RECT plot{10, 0, 110, 100};
             DrawRingGrid(dc, &plot, &t, &t, 0, 0, &kGridPen, 10.5, 1, 3, &PinnedFont(), 0);
         },
         [](const Canvas& c) {
             EXPECT_FALSE(InkIn(c, QRect(72, 33, 24, 11))) << "no value beside ring 1";
             EXPECT_TRUE(c.At(66, 60) || c.At(65, 60)) << "ring 1";
         }},
    };
    return cases;
}

} // namespace

TEST(DrawPrimitivesAxesTest, EachPrimitiveColoursThePixelsOfItsRuleAndLeavesTheContextAsFound) {
    RunPrimitiveTable(Cases(), "graphs-primitives-axes.png", 120, 100);
}

// Two strokes on the same column look like one in an image, so this rule is checked by counting
// painter calls instead.
TEST(DrawPrimitivesAxesTest, TwoIndexesInOneColumnMakeOneStroke) {
    const CLinearTransform tx(0, 100, 10, 110);
    const std::vector<int> sameColumn = {200, 201};
    const std::vector<int> twoColumns = {200, 300};
    const auto calls = [&](const std::vector<int>& indexes) {
        return CountCalls(120, 100, [&](Dc* dc) {
            DrawIndexTicks(dc, {10, 20, 110, 90}, &tx, &tx, &indexes, 0.1, 0, 1000, 0.0);
        });
    };
    EXPECT_EQ(calls(sameColumn), 1);
    // 300 maps to column 40, apart from 200 at column 30. The two strokes arrive as two calls,
    // which shows that the single call above is not merely several lines sent as one batch.
    EXPECT_EQ(calls(twoColumns), 2);
}
