// The viewer toolkit's sampled series, record trends and legend box, drawn into images.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "DvToolkitTestSupport.h"
#include "controls/AxisTransform.h"
#include "controls/DvLegendData.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "model/tree/MeasValue.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <set>

using namespace primitivetest;
using namespace dvtoolkittest;

namespace {

constexpr COLORREF kDvToolkitSeriesBlue = 0xFF0000;
constexpr COLORREF kDvToolkitSeriesRed = 0x0000FF;
constexpr COLORREF kDvToolkitSeriesYellow = 0x00FFFF;
// Colours go in as COLORREF, with red in the lowest byte, but pixels are read back as QRgb, with
// red above green and blue. Hence 0xFF0000 above and qRgb(0, 0, 255) here are the same blue, and
// the two forms must not be compared directly.
const QRgb kBlueRgb = qRgb(0, 0, 255);
const QRgb kYellowRgb = qRgb(255, 255, 0);

const CFont& DvToolkitSeriesPinned() {
    static const CFont font = MakePinnedFont(-12);
    return font;
}

// Maps 0..100 to pixels 0..100, so in tests that use it values can be read as pixels. As y is not
// turned over, a larger value lies lower in the image.
const CLinearTransform& DvToolkitSeriesIdentity() {
    static const CLinearTransform t(0, 100, 0, 100);
    return t;
}

QImage DvToolkitSeriesDrawn(const std::function<void(Dc&)>& draw, int width = 100, int height = 100) {
    return DrawnImage(draw, width, height);
}

MeasValue DvToolkitSeriesRecord(double ms, double main, double second, bool valid) {
    MeasValue r{};
    r.valueType = 3;
    r.value1 = main;
    r.value2 = second;
    r.speed = DBL_MAX;
    SetRecordTimeMs(r, ms);
    SetMeasValueValid(r, valid);
    return r;
}

// With the identity transform sample i lands at x0 + i * dx across and y[i] down. The default clip
// covers the whole 100 by 100 image, its right and bottom being the last pixels and not one past
// them.
void Series(Dc& dc, const std::vector<double>& y, double dx, double x0, const RECT& clip = {0, 0, 99, 99}) {
    DrawSampledSeries(&dc, clip, &DvToolkitSeriesIdentity(), &DvToolkitSeriesIdentity(), kDvToolkitSeriesBlue, 1, y.data(), int(y.size()), dx, x0);
}

TEST(DvToolkitSeriesTest, SampledSeriesDrawsOneStrokePerColumnItLeaves) {
    // One sample: one pixel.
    const Canvas one = AsCanvas(DvToolkitSeriesDrawn([](Dc& dc) { Series(dc, {40}, 1, 30); }));
    EXPECT_EQ(one.Painted(), 1);
    EXPECT_EQ(one.Pixel(30, 40), kBlueRgb);

    // Ten samples on column 20 (20 .. 20.45), then one on column 21 (20.5 rounds away).
    const std::vector<double> column{30, 90, 10, 50, 60, 40, 70, 20, 80, 55};
    std::vector<double> withNext = column;
    withNext.push_back(35);
    const Canvas spread = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) { Series(dc, withNext, 0.05, 20); }));
    // The column's values run from 10 to 90, both ends included, which makes 81 pixels; the pixels
    // at 9 and 91 next to them stay blank.
    EXPECT_EQ(spread.InColumn(20, 0, 99), 81); // lowest to highest and back to the last
    EXPECT_FALSE(spread.At(20, 9));
    EXPECT_FALSE(spread.At(20, 91));
    EXPECT_TRUE(spread.At(21, 35)); // the line to the next sample and its pixel
    EXPECT_EQ(spread.InColumn(22, 0, 99), 0);

    // The same column with nothing after it: its spread is not drawn, only the line from the
    // first value to the last and the last pixel.
    const Canvas open = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) { Series(dc, column, 0.05, 20); }));
    // The first value is 30 and the last 55, so 55 - 30 + 1 = 26 pixels remain, and the extremes
    // 10 and 90 do not appear. The spread is drawn when a sample on another column follows.
    EXPECT_EQ(open.InColumn(20, 0, 99), 26);
    EXPECT_EQ(open.InkBox(), QRect(20, 30, 1, 26));

    // No samples, no step: nothing.
    EXPECT_EQ(AsCanvas(DvToolkitSeriesDrawn([](Dc& dc) { Series(dc, {}, 1, 0); })).Painted(), 0);
    // A step of 0 would put all samples on one spot and a negative one would run backwards; both
    // are refused although there are samples.
    EXPECT_EQ(AsCanvas(DvToolkitSeriesDrawn([](Dc& dc) { Series(dc, {10, 20, 30}, 0, 10); })).Painted(), 0);
    EXPECT_EQ(AsCanvas(DvToolkitSeriesDrawn([](Dc& dc) { Series(dc, {10, 20, 30}, -1, 10); })).Painted(), 0);
}

TEST(DvToolkitSeriesTest, SampledSeriesKeepsToItsClip) {
    std::vector<double> wave;
    for (int i = 0; i < 200; ++i)
        wave.push_back(50 + 45 * std::sin(i * 0.1));
    // The wave spans x from 0 to 99.5 and y from 5 to 95, so it goes past the clip on all four
    // sides and each of the edge checks below has something to hold back.
    const Canvas clipped = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) { Series(dc, wave, 0.5, 0, {20, 20, 60, 60}); }));
    const QRect ink = clipped.InkBox();
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.right(), 60);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LE(ink.bottom(), 60);
    // A lower bound is needed as well, since a series that was clipped away completely would also
    // stay inside.
    EXPECT_GT(clipped.Painted(), 40);

    // A value whose pixel lies beyond the int range is drawn towards the top without end: the
    // stroke reaches the clip's edge, and the call comes back at once.
    QElapsedTimer timer;
    timer.start();
    // The samples lie at x 20, 30 and 40. The way to the middle one is so long that its 10 pixels
    // sideways do not show within the clip: one stroke rises at 20 from 50 to the edge at 10, the
    // other comes down at 40 to 60.
    const Canvas far = AsCanvas(DvToolkitSeriesDrawn([](Dc& dc) { Series(dc, {50, 1e300, 60}, 10, 20, {10, 10, 90, 90}); }));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(InkNear(far, 20, 10));
    EXPECT_TRUE(InkNear(far, 20, 40));
    EXPECT_TRUE(InkNear(far, 40, 10));
    EXPECT_TRUE(far.At(40, 60));
    EXPECT_EQ(far.InkBox().top(), 10);
}

TEST(DvToolkitSeriesTest, RecordLinesTakeTheAskedValue) {
    // These map times 0, 1000 and 2000 to x 10, 50 and 90. Values 0, 20, 40, 50 and 70 land at y
    // 90, 74, 58, 50 and 34, which are the pixels checked below.
    const CLinearTransform tx(0, 2000, 10, 90);
    const CLinearTransform ty(0, 100, 90, 10);
    // No records: the background is still filled and framed, one pixel wider and higher.
    const Canvas empty = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
        DrawMeasValueLine(&dc, {10, 10, 60, 60}, &tx, &ty, kDvToolkitSeriesBlue, kDvToolkitSeriesYellow, {}, 1, true, false);
    }));
    EXPECT_EQ(empty.Pixel(10, 30), kBlueRgb);
    EXPECT_EQ(empty.Pixel(60, 30), kBlueRgb);
    EXPECT_EQ(empty.Pixel(35, 60), kBlueRgb);
    EXPECT_EQ(empty.Pixel(35, 35), kYellowRgb);
    EXPECT_FALSE(empty.At(61, 30));
    // A pen width of 0 suppresses the whole call, the filled background included, even though the
    // background flag is set.
    EXPECT_EQ(AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
                  DrawMeasValueLine(&dc, {10, 10, 60, 60}, &tx, &ty, kDvToolkitSeriesBlue, kDvToolkitSeriesYellow, {}, 0, true, false);
              })).Painted(),
              0);

    // The main value is 50 throughout while the second one varies, and the middle record is
    // invalid. A line that took the wrong value could therefore not stay flat.
    const std::vector<MeasValue> records{DvToolkitSeriesRecord(0, 50, 20, true), DvToolkitSeriesRecord(1000, 50, 70, false),
                                         DvToolkitSeriesRecord(2000, 50, 40, true)};
    const Canvas main = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
        DrawMeasValueLine(&dc, {0, 0, 99, 99}, &tx, &ty, kDvToolkitSeriesBlue, kDvToolkitSeriesYellow, records, 1, false, false);
    }));
    // The ink is one pixel high, so the invalid record keeps its main value of 50 on this line. It
    // covers x from 10 to 89, as the end point at 90 is not drawn.
    EXPECT_EQ(main.InkBox(), QRect(10, 50, 80, 1)); // the main values, last point left out
    const Canvas second = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
        DrawMeasValueLine(&dc, {0, 0, 99, 99}, &tx, &ty, kDvToolkitSeriesBlue, kDvToolkitSeriesYellow, records, 1, false, true);
    }));
    // The second values 20 and 40 give y 74 and 58. The invalid record does not appear at its
    // stored 70, which would be y 34, but drops to zero at y 90. The last check looks at 89
    // because the end point itself is left out.
    EXPECT_TRUE(InkNear(second, 10, 74));
    EXPECT_TRUE(InkNear(second, 50, 90)); // the invalid record at 0
    EXPECT_FALSE(InkNear(second, 50, 34));
    EXPECT_TRUE(InkNear(second, 89, 58));

    // Crosses on the zero line at the invalid ones among the last N.
    const std::vector<MeasValue> invalid{DvToolkitSeriesRecord(0, 50, 0, false), DvToolkitSeriesRecord(1000, 50, 0, false),
                                         DvToolkitSeriesRecord(2000, 50, 0, false)};
    const struct {
        // The count runs from the newest record backwards: 2 skips the oldest at x 10, 0 leaves
        // nothing, and 5 is more than there are and simply takes all three.
        int lastN;
        bool at10, at50, at90;
    } cases[] = {{5, true, true, true}, {2, false, true, true}, {0, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastN);
        const Canvas crosses = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
            DrawInvalidValueCrosses(&dc, {0, 0, 99, 99}, &tx, &ty, kDvToolkitSeriesRed, invalid, 3, 1, c.lastN, true);
        }));
        EXPECT_EQ(crosses.At(10, 90), c.at10);
        EXPECT_EQ(crosses.At(50, 90), c.at50);
        EXPECT_EQ(crosses.At(90, 90), c.at90);
        if (c.at50) {
            // The arms run diagonally, so their ends lie 4 pixels away both ways from the centre
            // at (50, 90). The pixel straight above the centre stays blank, which tells this shape
            // from an upright cross.
            EXPECT_TRUE(InkNear(crosses, 54, 86)); // g = int(sqrt(2) x 3) = 4
            EXPECT_FALSE(crosses.At(50, 86));
        }
    }
    // With the last flag false no cross is drawn, although all three records are invalid and
    // within the count.
    EXPECT_EQ(AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
                  DrawInvalidValueCrosses(&dc, {0, 0, 99, 99}, &tx, &ty, kDvToolkitSeriesRed, invalid, 3, 1, 5, false);
              })).Painted(),
              0);
}

TEST(DvToolkitSeriesTest, ValueDotIsSixTenthsOfTheVisualHeight) {
    const CFont big = MakePinnedFont(-30);
    int visual = 0;
    const Canvas dot = AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
        // The font can be measured only through a context, so the height is taken inside the
        // drawing and used by the checks after it.
        visual = FontVisualHeight(&dc, &big);
        DrawMeasValueDot(&dc, &big, {0, 0, 99, 99}, &DvToolkitSeriesIdentity(), &DvToolkitSeriesIdentity(), kDvToolkitSeriesBlue, DvToolkitSeriesRecord(50, 40, 0, true),
                         1);
    }));
    // The diameter is cut, not rounded: a visual height of 18 would give int(10.8) = 10. The
    // outline adds about a pixel, so the ink may be d + 1 wide, give or take one.
    const int d = int(0.6 * visual);
    const QRect ink = dot.InkBox();
    EXPECT_NEAR(ink.width(), d + 1, 1);
    EXPECT_NEAR(ink.height(), d + 1, 1);
    EXPECT_NEAR(ink.center().x(), 50, 1);
    EXPECT_NEAR(ink.center().y(), 40, 1);
    EXPECT_EQ(dot.Pixel(50, 40), kBlueRgb);
    // Nothing without a font or for a pen width below 1.
    EXPECT_EQ(AsCanvas(DvToolkitSeriesDrawn([&](Dc& dc) {
                  DrawMeasValueDot(&dc, nullptr, {0, 0, 99, 99}, &DvToolkitSeriesIdentity(), &DvToolkitSeriesIdentity(), kDvToolkitSeriesBlue,
                                   DvToolkitSeriesRecord(50, 40, 0, true), 1);
                  DrawMeasValueDot(&dc, &big, {0, 0, 99, 99}, &DvToolkitSeriesIdentity(), &DvToolkitSeriesIdentity(), kDvToolkitSeriesBlue,
                                   DvToolkitSeriesRecord(50, 40, 0, true), 0);
              })).Painted(),
              0);
}

// The widest text of each of the three columns and the font's visual height h. The legend tests
// express the box they expect in these four numbers, so they hold for whatever widths the font
// has.
struct LegendProbe {
    int w1 = 0, w2 = 0, w3 = 0, h = 0;
};

LegendProbe Measure(const DVLegendData& legend) {
    LegendProbe p;
    // The copied lists hold what the legend has at this moment, so the legend has to be complete
    // before it is measured; later changes would make the expected box wrong.
    DvToolkitSeriesDrawn([&](Dc& dc) {
        QStringList names, seconds, thirds;
        legend.CopyNames(names);
        legend.CopySeconds(seconds);
        legend.CopyThirds(thirds);
        p.w1 = MaxTextWidth(&dc, &DvToolkitSeriesPinned(), names);
        p.w2 = MaxTextWidth(&dc, &DvToolkitSeriesPinned(), seconds);
        p.w3 = MaxTextWidth(&dc, &DvToolkitSeriesPinned(), thirds);
        p.h = FontVisualHeight(&dc, &DvToolkitSeriesPinned());
    });
    return p;
}

Canvas LegendOf(const DVLegendData& legend, bool offset = false) {
    return AsCanvas(DvToolkitSeriesDrawn(
        [&](Dc& dc) {
            // The corner at (5, 5) is the origin of the expected boxes below, and the frame is one
            // pixel wide. The image is larger than in the other tests so that three columns find
            // room.
            DrawLegend(&dc, &DvToolkitSeriesPinned(), {5, 5}, {}, legend, kDvToolkitSeriesYellow, kDvToolkitSeriesBlue, 1, offset);
        },
        300, 140));
}

const QStringList kNames{QStringLiteral("Motor"), QStringLiteral("Pump side"), QStringLiteral("Fan")};

TEST(DvToolkitSeriesTest, LegendBoxIsSizedByItsColumns) {
    DVLegendData names;
    names.SetColumns2(kNames, {QStringLiteral("1.5"), QStringLiteral("2.25"), QStringLiteral("3")});
    names.SetColors({kDvToolkitSeriesRed});
    DVLegendData plain;
    plain.SetColumns3({QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")});
    // The shorter call has to drop the third column set just before. If the old text still
    // counted, the box would be wider by that column and one more h.
    plain.SetColumns2(kNames, kNames); // three names, two columns; the old third column has one text

    const LegendProbe p = Measure(names);
    const Canvas two = LegendOf(names);
    // The width is both columns plus h at the left, between them and at the right. The height is
    // (2n + 1)h, so three rows give 7h: a line and a gap for each, and one more gap to close.
    EXPECT_EQ(two.InkBox(), QRect(5, 5, p.w1 + p.w2 + 3 * p.h, 7 * p.h));
    EXPECT_EQ(two.Pixel(5, 5 + 3 * p.h), kBlueRgb);
    // The box starts at 5, so its last column is 5 + width - 1; the pixel there, halfway down the
    // box, has to belong to the frame.
    EXPECT_EQ(two.Pixel(5 + p.w1 + p.w2 + 3 * p.h - 1, 5 + 3 * p.h), kBlueRgb);
    EXPECT_EQ(two.Pixel(6, 6), kYellowRgb);
    // The second column starts w1 + h right of the names.
    const int secondLeft = 5 + p.h + p.w1 + p.h;
    EXPECT_GE(two.InkBoxIn(QRect(secondLeft - 1, 5 + p.h, 40, 2 * p.h)).left(), secondLeft - 1);

    DVLegendData three;
    three.SetColumns3(kNames, kNames, kNames);
    const LegendProbe p3 = Measure(three);
    // A third column adds its own width and one more gap, which makes 4h in all, while the height
    // still depends on the number of names alone.
    EXPECT_EQ(LegendOf(three).InkBox(), QRect(5, 5, p3.w1 + p3.w2 + p3.w3 + 4 * p3.h, 7 * p3.h));

    const LegendProbe pp = Measure(plain);
    EXPECT_FALSE(plain.HasThirdColumn());
    EXPECT_EQ(LegendOf(plain).InkBox(), QRect(5, 5, pp.w1 + pp.w2 + 3 * pp.h, 7 * pp.h));
    // Without a second column: (w1 + 2h) x (2n + 1)h. The record makes names without second
    // texts only as a single name.
    DVLegendData nameOnly;
    nameOnly.SetColumns2(kNames, kNames);
    // Setting a single name replaces the three rows, so n is 1 and the box is (2 * 1 + 1)h = 3h
    // high. No second column is left, and its gap goes with it.
    nameOnly.SetSingleName(QStringLiteral("Motor"));
    nameOnly.SetColumns2(kNames, {QStringLiteral("a"), QStringLiteral("b")}); // refused: counts differ
    const LegendProbe pn = Measure(nameOnly);
    EXPECT_EQ(LegendOf(nameOnly).InkBox(), QRect(5, 5, pn.w1 + 2 * pn.h, 3 * pn.h));
    // With the offset the box moves by h each way.
    EXPECT_EQ(LegendOf(nameOnly, true).InkBox(), QRect(5 + pn.h, 5 + pn.h, pn.w1 + 2 * pn.h, 3 * pn.h));
    // Nothing for a legend without names.
    EXPECT_EQ(LegendOf(DVLegendData()).Painted(), 0);
}

// The colours of the text pixels in the row's band.
std::set<QRgb> RowColours(const Canvas& c, int h, int row, int left, int right) {
    std::set<QRgb> colours;
    // Rows lie 2h apart, the first starting h below the box's top edge. With h = 8, row 1 starts
    // at 5 + 8 + 16 = 29, and the loop reads 25 to 40, half an h more above and below for letters
    // that reach past the visual height.
    const int top = 5 + h + 2 * h * row;
    for (int y = top - h / 2; y < top + 3 * h / 2; ++y)
        for (int x = left; x < right; ++x) {
            const QRgb p = c.Pixel(x, y);
            // Fill and frame are left out by their exact colours. Text in the same pure blue as
            // the frame is dropped with them, so a blue row cannot be recognised through this
            // function.
            if (p != kYellowRgb && p != kBlueRgb)
                colours.insert(p);
        }
    return colours;
}

TEST(DvToolkitSeriesTest, LegendRowsTakeTheirColoursAndStrikeOut) {
    DVLegendData legend;
    // The flags come first and strike out the middle row, "Pump side". The second texts are empty,
    // which leaves the names as the only ink besides the frame.
    legend.SetColumns2AndFlags({false, true, false}, kNames, {QString(), QString(), QString()});
    const LegendProbe p = Measure(legend);
    // No colours: every row black (blended with the yellow where the font is smoothed).
    const Canvas black = LegendOf(legend);
    for (int row = 0; row < 3; ++row) {
        const std::set<QRgb> colours = RowColours(black, p.h, row, 6, 5 + p.w1 + 2 * p.h - 1);
        EXPECT_TRUE(colours.count(qRgb(0, 0, 0))) << row;
        // Black mixed with yellow keeps red and green equal at any share, for example 127, 127, 0
        // at one half. Red or blue text would break this.
        for (const QRgb c : colours)
            EXPECT_EQ(qRed(c), qGreen(c)) << row;
    }
    // The struck row's ink has a line across the gaps between its letters.
    DVLegendData unstruck;
    unstruck.SetColumns2(kNames, {QString(), QString(), QString()});
    const Canvas plain = LegendOf(unstruck);
    // The most text pixels (neither fill nor frame) in one pixel row of the name.
    const auto longestRun = [&](const Canvas& c, int row) {
        const int top = 5 + p.h + 2 * p.h * row;
        int longest = 0;
        for (int y = top - p.h / 2; y < top + 3 * p.h / 2; ++y) {
            int n = 0;
            // The columns cover the name alone and do not reach the frame, so comparing with the
            // fill colour is enough to find text pixels.
            for (int x = 5 + p.h; x < 5 + p.h + p.w1; ++x)
                n += c.Pixel(x, y) != kYellowRgb;
            longest = std::max(longest, n);
        }
        return longest;
    };
    const int pumpWidth = TextExtentIn(DvToolkitSeriesPinned(), kNames[1]).width();
    // A strike line fills nearly the full width of the name, 3 pixels being allowed for its ends.
    // The same row without the flag and the first row of the struck legend both fall short, so the
    // line belongs to its row.
    EXPECT_GE(longestRun(black, 1), pumpWidth - 3);
    EXPECT_LT(longestRun(plain, 1), pumpWidth - 3);
    EXPECT_LT(longestRun(black, 0), TextExtentIn(DvToolkitSeriesPinned(), kNames[0]).width() - 3);

    // One colour serves every row; a list gives each its own.
    legend.SetColors({kDvToolkitSeriesRed, kDvToolkitSeriesBlue, kDvToolkitSeriesRed});
    const Canvas coloured = LegendOf(legend);
    // Looks for at least one pixel in the pure text colour with no green in it. Smoothed edges
    // carry some of the yellow fill, so they do not count.
    const auto hasColour = [](const std::set<QRgb>& colours, int r, int b) {
        for (const QRgb c : colours)
            if (qRed(c) == r && qBlue(c) == b && qGreen(c) == 0)
                return true;
        return false;
    };
    // Rows 0 and 2 are the red ones. The blue row between them is not asked for, because its
    // colour is filtered out together with the frame's.
    EXPECT_TRUE(hasColour(RowColours(coloured, p.h, 0, 6, 5 + p.w1 + 2 * p.h - 1), 255, 0));
    EXPECT_TRUE(hasColour(RowColours(coloured, p.h, 2, 6, 5 + p.w1 + 2 * p.h - 1), 255, 0));

    // The text legend: one row in the text colour.
    const Canvas text = AsCanvas(DvToolkitSeriesDrawn(
        [&](Dc& dc) {
            DrawTextLegend(&dc, &DvToolkitSeriesPinned(), {5, 5}, {}, QStringLiteral("Motor"), kDvToolkitSeriesRed, kDvToolkitSeriesYellow, kDvToolkitSeriesBlue, 1,
                           false);
        },
        200, 140));
    const int w = TextExtentIn(DvToolkitSeriesPinned(), QStringLiteral("Motor")).width();
    int motorWidth = 0;
    // The box is sized by the width measured in a context, so the expected width is taken the same
    // way, in a drawing that is thrown away.
    DvToolkitSeriesDrawn([&](Dc& dc) { motorWidth = MeasureTextWidth(&dc, &DvToolkitSeriesPinned(), QStringLiteral("Motor"), 0); });
    // A text legend has the size of a legend with a single name and no second column: the text
    // plus 2h wide and 3h high.
    EXPECT_EQ(text.InkBox(), QRect(5, 5, motorWidth + 2 * p.h, 3 * p.h));
    EXPECT_GT(w, 0);
    EXPECT_TRUE(hasColour(RowColours(text, p.h, 0, 6, 5 + motorWidth + 2 * p.h - 1), 255, 0));
}

TEST(DvToolkitSeriesTest, SeriesAndLegendsDrawAndLeaveTheContext) {
    static std::vector<double> wave;
    for (int i = 0; i < 500; ++i)
        wave.push_back(40 + 30 * std::sin(i * 0.05));
    static const std::vector<MeasValue> records{DvToolkitSeriesRecord(10, 20, 10, true), DvToolkitSeriesRecord(50, 60, 0, false),
                                                DvToolkitSeriesRecord(90, 30, 5, true)};
    std::vector<Primitive> table = {
        {"DrawSampledSeries 500 samples on 100 columns",
         [](Dc* dc) {
             // 500 samples at a step of 0.2 cover 100 columns with five samples each, so this goes
             // through the joining of samples that share a column.
             DrawSampledSeries(dc, {5, 5, 95, 75}, &DvToolkitSeriesIdentity(), &DvToolkitSeriesIdentity(), kDvToolkitSeriesBlue, 1, wave.data(),
                               int(wave.size()), 0.2, 0);
         },
         [](const Canvas& c) {
             // Column 5, the left edge of the clip, is reached by sample 25, as 25 * 0.2 = 5. Its
             // value is 40 + 30 * sin(1.25), about 68.5, which rounds to pixel 68.
             EXPECT_TRUE(InkNear(c, 0 + 5, RoundToInt(40 + 30 * std::sin(25 * 0.05))));
             EXPECT_LE(c.InkBox().bottom(), 75);
         }},
        {"DrawMeasValueLine, dot and invalid crosses",
         [](Dc* dc) {
             // The range starts at -10 so that the zero line lies inside the clip: 0 maps to 75 -
             // 70 * 10 / 110, rounded to 69. The last record's 30 maps to 50 in the same way.
             static const CLinearTransform up(-10, 100, 75, 5);
             // The trend has to come first because it fills the background, which would cover
             // crosses and a dot drawn before it.
             DrawMeasValueLine(dc, {5, 5, 95, 75}, &DvToolkitSeriesIdentity(), &up, kDvToolkitSeriesBlue, kDvToolkitSeriesYellow, records, 2, true, false);
             DrawInvalidValueCrosses(dc, {5, 5, 95, 75}, &DvToolkitSeriesIdentity(), &up, kDvToolkitSeriesRed, records, 3, 1, 3, true);
             DrawMeasValueDot(dc, &DvToolkitSeriesPinned(), {5, 5, 95, 75}, &DvToolkitSeriesIdentity(), &up, kDvToolkitSeriesRed, records.back(), 1);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(30, 20), kYellowRgb);
             EXPECT_EQ(QColor(c.Pixel(50, RoundToInt(75 - 70 * 10 / 110.0))).red(),
                       255); // the cross on the zero line
             EXPECT_EQ(QColor(c.Pixel(90, RoundToInt(75 - 70 * 40 / 110.0))).red(), 255); // the dot
         }},
    };
    RunPrimitiveTable(table, "dv-toolkit-series.png", 100, 80);
    std::vector<Primitive> legends = {
        {"DrawLegend three rows, struck middle",
         [](Dc* dc) {
             DVLegendData legend;
             legend.SetColumns2AndFlags({false, true, false},
                                        {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")},
                                        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
             legend.SetColors({kDvToolkitSeriesRed, kDvToolkitSeriesBlue});
             // The offset is switched on here, so the box starts h further right and down than the
             // given corner.
             DrawLegend(dc, &DvToolkitSeriesPinned(), {5, 5}, {}, legend, kDvToolkitSeriesYellow, kDvToolkitSeriesBlue, 2, true);
         },
         [](const Canvas& c) { EXPECT_FALSE(c.InkBox().isEmpty()); }},
        {"DrawTextLegend",
         [](Dc* dc) {
             DrawTextLegend(dc, &DvToolkitSeriesPinned(), {10, 10}, {}, QStringLiteral("Motor"), kDvToolkitSeriesRed, kDvToolkitSeriesYellow, kDvToolkitSeriesBlue, 1,
                            false);
         },
         [](const Canvas& c) { EXPECT_EQ(c.InkBox().topLeft(), QPoint(10, 10)); }},
    };
    RunPrimitiveTable(legends, "dv-toolkit-legend.png", 100, 80);
}

} // namespace
