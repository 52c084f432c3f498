// The spectrum curves, areas and bars drawn into images and probed at computed pixels, their
// painter calls counted on a counting device, each also on a null context and on contexts in
// unusual states that it must leave as they were.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesCurveSupport.h"
#include "controls/GraphStyleSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace platform::ui;
using namespace curvetest;

namespace {

constexpr int kLines = 10000;
// 10,000 lines over the 100 columns 10..109; values 0..100 over the rows 95..5.
const CLinearTransform kTx(0, kLines - 1, 10, 109);
// Rows grow downward, so larger values get smaller rows, 0.9 of a row per unit. The expected rows
// below come from this: 0 gives 95, 10 gives 86, 30 gives 68, 50 gives 50, 70 gives 32 and 90
// gives 14.
const CLinearTransform kTy(0, 100, 95, 5);
// 100 lines, one a column.
const CLinearTransform kTx100(0, 99, 10, 109);
const QPen kBlackPen(Qt::black, 1);
// A COLORREF keeps red in its low byte and blue in its third, the reverse of a QRgb, so 0x0000FF
// is red and is compared with qRgb(255, 0, 0).
constexpr COLORREF kDrawPrimitivesCurvesRed = 0x0000FF;
constexpr COLORREF kDrawPrimitivesCurvesBlue = 0xFF0000;

// Flat at 10 with one line at 90.
std::vector<float> Peak(int count, int at) {
    std::vector<float> values(static_cast<size_t>(count), 10.0f);
    // The index is not checked, so at must lie from 0 to count - 1.
    values[size_t(at)] = 90.0f;
    return values;
}

// Sine times cosine stays within -1 and 1, so the values stay within 10 and 90 and the curve
// within rows 14 and 86, inside the image and away from clamping.
std::vector<float> Wave(int count) {
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = float(50 + 40 * std::sin(i * 0.0137) * std::cos(i * 0.0011));
    return values;
}

const std::vector<float>& PeakSeries() {
    static const std::vector<float> values = Peak(kLines, 5050);
    return values;
}

const std::vector<Primitive>& DrawPrimitivesCurvesCases() {
    // The data is static so that the captureless lambdas can use it and its pointers stay good for
    // the later runs. One nonzero byte, at the peak's own index, masks just the line whose height
    // the checks measure.
    static const std::vector<uint8_t> maskPeak = [] {
        std::vector<uint8_t> mask(kLines, 0);
        mask[5050] = 1;
        return mask;
    }();
    static const std::vector<float> wave = Wave(kLines);
    static const std::vector<float> flat100(100, 50.0f);
    static const std::vector<float> upper100(100, 70.0f);
    static const std::vector<float> lower100(100, 30.0f);
    static const std::vector<float> firstHigh = [] {
        std::vector<float> values(kLines, 10.0f);
        values[0] = 90.0f;
        return values;
    }();
    static const std::vector<float> huge = [] {
        std::vector<float> values(100, 20.0f);
        // Index 50 falls on column 60 under kTx100, which adds 10 to an index. The other lines
        // stay at 20, on row 95 - 18 = 77.
        values[50] = 1e30f;
        return values;
    }();
    static const std::vector<Primitive> cases = {
        {"10,000 lines over 100 columns",
         [](Dc* dc) {
             // The arguments after the pen are the first and last line, a value of 0.0, then the
             // mask with its length, the upper envelope with its length and the lower envelope,
             // which has no length of its own.
             DrawSpectrumCurve(dc, &kTx, &kTy, wave.data(), kLines, 1.0, &kBlackPen, 0, kLines - 1, 0.0,
                               nullptr, 0, nullptr, 0, nullptr);
         },
         [](const Canvas& c) {
             for (int x = 10; x <= 109; ++x) {
                 // Each column's stroke runs from its least to its greatest value.
                 int least = INT_MAX, greatest = INT_MIN;
                 // The expected span is worked out the slow way, by scanning the whole series for
                 // the lines that round to this column, so it does not depend on how the curve
                 // gathers its columns.
                 for (int i = 0; i < kLines; ++i)
                     if (int(std::lround(kTx.Transform(i))) == x) {
                         const int y = int(std::lround(kTy.Transform(wave[size_t(i)])));
                         least = std::min(least, y);
                         greatest = std::max(greatest, y);
                     }
                 const auto [top, bottom] = ColumnSpan(c, x);
                 // One row of difference is allowed at either end, since the drawing may round a
                 // value to the neighbouring row.
                 EXPECT_LE(std::abs(top - least), 1) << "column " << x;
                 EXPECT_LE(std::abs(bottom - greatest), 1) << "column " << x;
             }
             EXPECT_FALSE(c.At(9, 50));
             EXPECT_FALSE(c.At(110, 50));
         }},
        {"a single peak line reaches its full height",
         [](Dc* dc) {
             DrawSpectrumCurve(dc, &kTx, &kTy, PeakSeries().data(), kLines, 1.0, &kBlackPen, 0, kLines - 1,
                               0.0, nullptr, 0, nullptr, 0, nullptr);
         },
         [](const Canvas& c) {
             // The peak is one of about 101 lines on column 60, so a curve that sampled a line per
             // column could miss it. The stroke has to join 90 at row 14 with 10 at row 86, while
             // column 59 keeps to row 86.
             EXPECT_EQ(ColumnSpan(c, 60), std::pair(14, 86));
             EXPECT_EQ(ColumnSpan(c, 59), std::pair(86, 86));
             EXPECT_EQ(ColumnSpan(c, 109), std::pair(86, 86)) << "the end pixel";
         }},
        {"first > last draws nothing",
         [](Dc* dc) {
             DrawSpectrumCurve(dc, &kTx, &kTy, PeakSeries().data(), kLines, 1.0, &kBlackPen, 20, 10, 0.0,
                               nullptr, 0, nullptr, 0, nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"first < 0 starts at line 0",
         [](Dc* dc) {
             DrawSpectrumCurve(dc, &kTx, &kTy, firstHigh.data(), kLines, 1.0, &kBlackPen, -5, kLines + 10,
                               0.0, nullptr, 0, nullptr, 0, nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(ColumnSpan(c, 10), std::pair(14, 86)); }},
        {"a masked line lies at 0",
         [](Dc* dc) {
             // A masked line is drawn with the value 0, not skipped: column 60 runs from its
             // neighbours at row 86 down to row 95 instead of up to row 14.
             DrawSpectrumCurve(dc, &kTx, &kTy, PeakSeries().data(), kLines, 1.0, &kBlackPen, 0, kLines - 1,
                               0.0, maskPeak.data(), kLines, nullptr, 0, nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(ColumnSpan(c, 60), std::pair(86, 95)); }},
        {"a mask of another length is ignored",
         [](Dc* dc) {
             // The mask's length must equal the line count. One short, it is dropped entirely, and
             // the peak is back at row 14.
             DrawSpectrumCurve(dc, &kTx, &kTy, PeakSeries().data(), kLines, 1.0, &kBlackPen, 0, kLines - 1,
                               0.0, maskPeak.data(), kLines - 1, nullptr, 0, nullptr);
         },
         [](const Canvas& c) { EXPECT_EQ(ColumnSpan(c, 60), std::pair(14, 86)); }},
        {"an upper envelope alone: its line, no band",
         [](Dc* dc) {
             DrawSpectrumCurve(dc, &kTx100, &kTy, flat100.data(), 100, 1.0, &kBlackPen, 0, 99, 0.0, nullptr,
                               0, upper100.data(), 100, nullptr);
         },
         [](const Canvas& c) {
             // The envelope value 70 lies on row 32 and the curve's 50 on row 50. Row 40 between
             // them stays blank because a band needs both bounds, and row 68 is where a lower line
             // at 30 would be.
             EXPECT_EQ(c.Pixel(60, 32), ColorFromRef(g_GraphStyleSet.clrSignalMinMax).rgb());
             EXPECT_EQ(c.Pixel(60, 50), qRgb(0, 0, 0));
             EXPECT_FALSE(c.At(60, 40));
             EXPECT_FALSE(c.At(60, 68)) << "no lower line";
         }},
        {"an upper envelope of another length is ignored",
         [](Dc* dc) {
             // The same envelope as above with its length given as 99 for 100 lines, so its line
             // on row 32 has to disappear.
             DrawSpectrumCurve(dc, &kTx100, &kTy, flat100.data(), 100, 1.0, &kBlackPen, 0, 99, 0.0, nullptr,
                               0, upper100.data(), 99, nullptr);
         },
         [](const Canvas& c) { EXPECT_FALSE(c.At(60, 32)); }},
        {"both envelopes fill the band at alpha 64",
         [](Dc* dc) {
             DrawSpectrumCurve(dc, &kTx100, &kTy, flat100.data(), 100, 1.0, &kBlackPen, 0, 99, 0.0, nullptr,
                               0, upper100.data(), 100, lower100.data());
         },
         [](const Canvas& c) {
             // A red of 153 blended at alpha 64 over white: 102 * 64 / 255 is 25 in whole numbers,
             // so 230 is expected, give or take 2 for the painter's rounding.
             const int fill = 255 - (255 - 153) * 64 / 255;
             EXPECT_NEAR(qRed(c.Pixel(60, 40)), fill, 2);
             EXPECT_NEAR(qRed(c.Pixel(60, 60)), fill, 2);
             EXPECT_EQ(c.Pixel(60, 68), ColorFromRef(g_GraphStyleSet.clrSignalMinMax).rgb());
             // Pure black where the curve crosses the band shows the order: the band is filled
             // first and the curve stroked over it. The other way round, the fill would tint the
             // curve.
             EXPECT_EQ(c.Pixel(60, 50), qRgb(0, 0, 0)) << "the curve over the band";
             EXPECT_FALSE(c.At(60, 75));
         }},
        {"y beyond 32 bits goes to the top, clamped",
         [](Dc* dc) {
             DrawSpectrumCurve(dc, &kTx100, &kTy, huge.data(), 100, 1.0, &kBlackPen, 0, 99, 0.0, nullptr, 0,
                               nullptr, 0, nullptr);
         },
         [](const Canvas& c) {
             // 1e30 maps to a row far outside the range of int, and converting such a value in C++
             // is undefined, so it has to be clamped first. Columns 30 and 90 show that the
             // neighbours keep their row 77.
             EXPECT_EQ(ColumnSpan(c, 60).first, 0);
             EXPECT_TRUE(c.At(30, 77));
             EXPECT_TRUE(c.At(90, 77));
         }},
        {"column polyline",
         [](Dc* dc) {
             // The vector is built anew in each run because the call empties it. With a null
             // context the points are left in place, which the check after the call covers as
             // well.
             std::vector<POINT> points = {{10, 50}, {10, 20}, {10, 60}, {20, 40}, {30, 40}};
             DrawColumnPolyline(dc, points, kDrawPrimitivesCurvesRed);
             EXPECT_EQ(points.empty(), dc != nullptr);
         },
         [](const Canvas& c) {
             // Three points share column 10, at rows 50, 20 and 60, and become one stroke over
             // their whole extent, 20 to 60, not merely from the first to the last.
             EXPECT_EQ(ColumnSpan(c, 10), std::pair(20, 60));
             EXPECT_EQ(c.Pixel(10, 20), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(30, 40), qRgb(255, 0, 0)) << "the end pixel";
             EXPECT_EQ(c.InRow(40, 20, 30), 11);
         }},
        {"area closes one below the baseline",
         [](Dc* dc) {
             FillSpectrumArea(dc, &kTx100, &kTy, flat100.data(), 100, 0, 99, 1.0, 0.0, &kBlackPen, kDrawPrimitivesCurvesRed,
                              kDrawPrimitivesCurvesBlue, false, false, nullptr, 0, 0.0);
         },
         [](const Canvas& c) {
             // The baseline value 0 is row 95, and the outline closes one row lower, at 96. The
             // fill is red between the black outline rows 50 and 96, with nothing outside them.
             EXPECT_EQ(c.Pixel(60, 70), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(60, 96), qRgb(0, 0, 0));
             EXPECT_FALSE(c.At(60, 97));
             EXPECT_EQ(c.Pixel(60, 50), qRgb(0, 0, 0));
             EXPECT_FALSE(c.At(60, 49));
         }},
        {"area on the exact baseline, alternative colour, a masked line",
         [](Dc* dc) {
             static const std::vector<uint8_t> mask = [] {
                 std::vector<uint8_t> m(100, 0);
                 // Indexes 40 to 59 are columns 50 to 69, so column 60 is masked while the probes
                 // at 10 and 30 are not.
                 for (int i = 40; i < 60; ++i)
                     m[size_t(i)] = 1;
                 return m;
             }();
             // The limits -3 and 200 overshoot the 100 lines at both ends and are cut to them. On
             // the exact baseline the area ends at row 95, not 96, and the second colour, blue,
             // replaces red.
             FillSpectrumArea(dc, &kTx100, &kTy, flat100.data(), 100, -3, 200, 1.0, 0.0, &kBlackPen, kDrawPrimitivesCurvesRed,
                              kDrawPrimitivesCurvesBlue, true, true, mask.data(), 100, 0.0);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(30, 70), qRgb(0, 0, 255));
             EXPECT_TRUE(c.At(30, 95));
             EXPECT_FALSE(c.At(30, 96));
             EXPECT_FALSE(c.At(60, 70)) << "masked lines sit on the baseline";
             EXPECT_TRUE(c.At(10, 70)) << "the first line at 10";
         }},
        {"range bars: at the baseline 3 pixels high",
         [](Dc* dc) {
             static const CLinearTransform tx(0, 100, 0, 100);
             // The second field is the bar's value and the last two are its x ends. The three bars
             // cover a value on the baseline, an ordinary one from row 50, and one whose ends
             // coincide at 70.
             static const RangeBarRecord bars[] = {{0, 0.0, 20, 30}, {0, 50.0, 40, 50}, {0, 30.0, 70, 70}};
             const RECT plot{0, 0, 119, 99};
             // The last index 5 exceeds the three records, so the range is cut to the count.
             DrawRangeBars(dc, &plot, &tx, &kTy, bars, 3, 0, 5, &kBlackPen, kDrawPrimitivesCurvesRed, kDrawPrimitivesCurvesBlue, false);
         },
         [](const Canvas& c) {
             // A value of 0 would leave a bar with no height, so it gets rows 93 to 95 to stay
             // visible. It is 11 columns wide because both ends, 20 and 30, are drawn.
             EXPECT_EQ(ColumnSpan(c, 25), std::pair(93, 95));
             EXPECT_EQ(c.InRow(94, 0, 35), 11);
             EXPECT_EQ(ColumnSpan(c, 45), std::pair(50, 95));
             EXPECT_EQ(c.Pixel(45, 70), qRgb(255, 0, 0));
             EXPECT_EQ(c.Pixel(40, 70), qRgb(0, 0, 0));
             EXPECT_EQ(ColumnSpan(c, 70), std::pair(68, 95)) << "one x: a vertical line";
         }},
        {"centred bars 10 wide at 4 pixels per 0.2",
         [](Dc* dc) {
             static const CLinearTransform tx(0, 1, 0, 20);
             // The value comes first here and the x second: 3.0 at 20 pixels a unit is column 60,
             // and the 10 columns around it are 55 to 64.
             static const CenteredBarRecord bars[] = {{50.0, 3.0}};
             DrawCenteredBars(dc, &tx, &kTy, bars, 1, 0, 0, &kBlackPen, kDrawPrimitivesCurvesRed, kDrawPrimitivesCurvesBlue, false);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InRow(70, 0, 119), 10);
             EXPECT_TRUE(c.At(55, 70));
             EXPECT_TRUE(c.At(64, 70));
             EXPECT_EQ(ColumnSpan(c, 60), std::pair(50, 95));
         }},
        {"centred bars 30 wide at 100 pixels per 0.2",
         [](Dc* dc) {
             static const CLinearTransform tx(0, 1, 0, 500);
             // 0.2 now spans 100 pixels, yet the bar is only 30 wide, so its width does not simply
             // grow with the scale. Its centre is 0.1 * 500 = column 50.
             static const CenteredBarRecord bars[] = {{50.0, 0.1}};
             DrawCenteredBars(dc, &tx, &kTy, bars, 1, 0, 0, &kBlackPen, kDrawPrimitivesCurvesRed, kDrawPrimitivesCurvesBlue, true);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.InRow(70, 0, 119), 30);
             EXPECT_EQ(c.Pixel(50, 70), qRgb(0, 0, 255));
         }},
        {"centred bars with a band",
         [](Dc* dc) {
             static const CLinearTransform tx(0, 1, 0, 20);
             // The fields are x, value, lower and upper bound. The first bar stands on column 40
             // with its top at row 59 and its band between rows 23 and 68; the second has the
             // lower bound -1, which counts as none.
             static const CenteredBandRecord bars[] = {{2.0f, 40.0f, 30.0f, 80.0f},
                                                       {4.0f, 40.0f, -1.0f, 80.0f}};
             DrawCenteredBarsWithRange(dc, &tx, &kTy, bars, 2, 0, 1, &kBlackPen, kDrawPrimitivesCurvesRed, kDrawPrimitivesCurvesBlue, false);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(40, 80), qRgb(255, 0, 0));
             EXPECT_EQ(ColumnSpan(c, 40).first, 23) << "the band box from ty(80)";
             // Column 35 is the band box's left edge, 5 left of the centre, in the full band
             // colour. The fill is probed at row 40, above the bar's top at 59, where it lies on
             // white.
             EXPECT_EQ(c.Pixel(35, 40), ColorFromRef(g_GraphStyleSet.clrSignalMinMax).rgb());
             EXPECT_NEAR(qRed(c.Pixel(40, 40)), 255 - (255 - 153) * 64 / 255, 2);
             EXPECT_EQ(ColumnSpan(c, 80).first, 59) << "no band without both bounds";
         }},
        {"area with a gradient, blue at the top to red at the bottom",
         [](Dc* dc) {
             static const std::vector<COLORREF> colours = {kDrawPrimitivesCurvesBlue, kDrawPrimitivesCurvesRed};
             const RECT plot{10, 5, 109, 95};
             static const std::vector<float> high(100, 90.0f);
             FillSpectrumAreaGradient(dc, &plot, &kTx100, &kTy, high.data(), 100, 0, 99, 1.0, 0.0, false,
                                      &colours, false, 0.0);
         },
         [](const Canvas& c) {
             // The colours are compared by which channel is stronger rather than by exact value,
             // as a row's mix depends on the interpolation. The first colour of the list belongs
             // to the top.
             const QRgb high = c.Pixel(60, 16);
             const QRgb low = c.Pixel(60, 94);
             EXPECT_GT(qBlue(high), qRed(high));
             EXPECT_GT(qRed(low), qBlue(low));
             EXPECT_TRUE(c.At(60, 95)) << "down to the baseline one below ty(0)";
             EXPECT_FALSE(c.At(60, 97));
             EXPECT_FALSE(c.At(60, 12));
         }},
        {"centred bars with a gradient",
         [](Dc* dc) {
             static const CLinearTransform tx(0, 1, 0, 20);
             static const std::vector<COLORREF> colours = {kDrawPrimitivesCurvesBlue, kDrawPrimitivesCurvesRed};
             // In this record the x comes first and the value second, unlike the plain centred
             // bar: x 3 is column 60, so the outline's left edge is column 55, and 90 is row 14.
             static const GradientBarRecord bars[] = {{3.0f, 90.0f}};
             const RECT plot{10, 5, 109, 95};
             DrawCenteredBarsGradient(dc, &plot, &tx, &kTy, bars, 1, 0, 0, 0, &colours, false);
         },
         [](const Canvas& c) {
             EXPECT_EQ(c.Pixel(55, 70), qRgb(0, 0, 0)) << "the outline";
             // The gradient is probed at rows 16 and 93, a little inside the outline at rows 14
             // and 96, whose black would hide the mix.
             EXPECT_GT(qBlue(c.Pixel(60, 16)), qRed(c.Pixel(60, 16)));
             EXPECT_GT(qRed(c.Pixel(60, 93)), qBlue(c.Pixel(60, 93)));
             EXPECT_EQ(ColumnSpan(c, 60), std::pair(14, 96)) << "from ty(90) to the baseline ty(0) + 1";
         }},
        {"phase range lines include the last index",
         [](Dc* dc) {
             static const CLinearTransform tx(0, 4, 20, 100);
             // Index i takes the values at 2 * i and 2 * i + 1 and stands on column 20 + 20 * i.
             // The last pair, 40 and 80, thus gives column 100 from row 59 up to row 23.
             static const float pairs[] = {10, 20, 30, 60, 50, 60, 20, 90, 40, 80};
             const RECT plot{0, 0, 119, 99};
             // The clip state is read before drawing because some contexts may arrive already
             // clipped and must keep their clip; just those without one are checked for a
             // leftover. The test on dc covers the null run.
             const bool clipped = dc && dc->Painter().hasClipping();
             DrawPhaseRangeLines(dc, &plot, &tx, &kTy, pairs, 5, 1.0, &kBlackPen, 0, 4);
             if (dc && !clipped) {
                 EXPECT_FALSE(dc->Painter().hasClipping()) << "no clip region left";
             }
         },
         [](const Canvas& c) {
             EXPECT_EQ(ColumnSpan(c, 100), std::pair(23, 59))
                 << "ty(80) to ty(40), the strokes' rows included";
             // The short stroke covers columns 98 to 102: from 100 - 2 up to, but not including,
             // 100 + 3.
             EXPECT_EQ(c.InRow(23, 95, 105), 5) << "a stroke from x - 2 to x + 3, its end left out";
             EXPECT_EQ(ColumnSpan(c, 20), std::pair(77, 86));
         }},
    };
    return cases;
}

} // namespace

TEST(DrawPrimitivesCurvesTest, EachPrimitiveColoursThePixelsOfItsRuleAndLeavesTheContextAsFound) {
    RunPrimitiveTable(DrawPrimitivesCurvesCases(), "graphs-primitives-curves.png", 120, 100);
}

TEST(DrawPrimitivesCurvesTest, TheDrawingCallsFollowThePlotWidthNotTheSeriesLength) {
    // Ten times the lines of the image cases over the same 100 columns, about 1,010 on each. A
    // call per line would come to roughly 100,000 and break the bound at once.
    const int lines = 100000;
    const std::vector<float> wave = Wave(lines);
    const CLinearTransform tx(0, lines - 1, 10, 109);
    const int calls = CountCalls(120, 100, [&](Dc* dc) {
        DrawSpectrumCurve(dc, &tx, &kTy, wave.data(), lines, 1.0, &kBlackPen, 0, lines - 1, 0.0, nullptr, 0,
                          nullptr, 0, nullptr);
    });
    // The bound allows three calls a column and one more, 301 in all. The lower bound keeps the
    // test from passing when next to nothing is drawn.
    EXPECT_LE(calls, 3 * 100 + 1);
    EXPECT_GE(calls, 50) << "about one stroke a column";
    // The area is one call of column spans and one of its outline.
    EXPECT_EQ(CountCalls(120, 100,
                         [&](Dc* dc) {
                             // The count is exact here: column spans sent one by one would add
                             // about a hundred calls, so they have to go to the painter as a
                             // single batch.
                             FillSpectrumArea(dc, &tx, &kTy, wave.data(), lines, 0, lines - 1, 1.0, 0.0,
                                              &kBlackPen, kDrawPrimitivesCurvesRed, kDrawPrimitivesCurvesBlue, false, false, nullptr, 0, 0.0);
                         }),
              2);
}
