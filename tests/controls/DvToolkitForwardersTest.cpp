// The names other parts of the program give the viewer toolkit's operations: each one, on the
// same inputs, does exactly what the operation does.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "DvToolkitTestSupport.h"
#include "controls/AxisTransform.h"
#include "controls/DvLegendData.h"
#include "controls/Scale.h"
#include "core/gui/FontUtils.h"
#include "model/tree/MeasValue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace primitivetest;
using namespace dvtoolkittest;

namespace {

constexpr COLORREF kDvToolkitForwardersBlue = 0xFF0000;
constexpr COLORREF kDvToolkitForwardersRed = 0x0000FF;
constexpr COLORREF kDvToolkitForwardersYellow = 0x00FFFF;

// The font is made at the first call and not during static initialisation, and it is one object
// for the whole run, so its address can be passed around as a plain pointer.
const CFont& DvToolkitForwardersPinned() {
    static const CFont font = MakePinnedFont(-12);
    return font;
}

// Adapts operations that take a context pointer to the helper that hands out a reference. Each
// call gets an image of its own of 120 by 100 pixels, so two results can be compared without
// traces of each other.
QImage DvToolkitForwardersDrawn(const std::function<void(Dc*)>& draw) {
    return DrawnImage([&draw](Dc& dc) { draw(&dc); }, 120, 100);
}

// Measuring needs a live context, so the function runs inside a drawing whose image is thrown
// away. T cannot be deduced from a lambda, which is why callers write it out, as in Measured<int>.
template <class T> T Measured(const std::function<T(Dc*)>& measure) {
    T result{};
    DvToolkitForwardersDrawn([&](Dc* dc) { result = measure(dc); });
    return result;
}

std::vector<std::pair<QString, double>> Ticks(const std::vector<AxisTick>& ticks) {
    std::vector<std::pair<QString, double>> out;
    // Pixel and value are folded into one number so that ticks compare as plain pairs: pixel 60
    // with value 50 becomes 60000050. This stays unambiguous for values well below a million, and
    // the scales here end at 100.
    for (const AxisTick& t : ticks)
        out.emplace_back(t.label, double(t.pixel) * 1e6 + t.value);
    return out;
}

MeasValue Record(double ms, double value, bool valid) {
    MeasValue r{};
    r.valueType = 3;
    r.value1 = value;
    // The second value differs from the first, so two functions that read different values of a
    // record give different pictures.
    r.value2 = value / 2;
    SetRecordTimeMs(r, ms);
    SetMeasValueValid(r, valid);
    return r;
}

TEST(DvToolkitForwardersTest, OtherNamesDrawAndMeasureAsTheOperations) {
    const CFont* f = &DvToolkitForwardersPinned();
    const CLinearTransform tx(0, 100, 10, 110);
    // The pixel ends are swapped because pixels count downwards: value 0 lies at 90, value 50 at
    // 50 and value 100 at 10.
    const CLinearTransform ty(0, 100, 90, 10);
    const RECT r{10, 10, 90, 70};
    // The pixels are written by hand but agree with the transforms: value 50 maps to 10 + 50 = 60
    // across and, in the next list, to 90 - 40 = 50 down.
    const std::vector<AxisTick> xTicks{{QStringLiteral("0"), 0, 10}, {QStringLiteral("50"), 50, 60}};
    const std::vector<AxisTick> yTicks{{QStringLiteral("0"), 0, 90}, {QStringLiteral("50"), 50, 50}};
    const std::vector<AxisMarker> markers{{30, kDvToolkitForwardersRed, QString()}, {60, kDvToolkitForwardersBlue, QString()}};
    // The record in the middle has to stay invalid, otherwise the rows that draw marks for invalid
    // values would leave the image blank and fail the comparison with an empty one.
    const std::vector<MeasValue> records{Record(0, 10, true), Record(40, 70, false), Record(90, 40, true)};
    const std::vector<double> samples{10, 80, 30, 60, 20};
    DVLegendData legend;
    legend.SetColumns2({QStringLiteral("a"), QStringLiteral("bc")},
                       {QStringLiteral("1"), QStringLiteral("2")});
    legend.SetColors({kDvToolkitForwardersRed, kDvToolkitForwardersBlue});

    const struct {
        const char* name;
        // Both functions of a row get the same inputs, and a difference in the argument lists
        // below is a difference between the two signatures. They capture the locals by reference
        // and so must not outlive this test.
        std::function<void(Dc*)> other, own;
    } drawings[] = {
        {"FillRoundRectAlpha", [&](Dc* d) { FillRoundRectAlpha(d, r, kDvToolkitForwardersRed, 6, 200); },
         [&](Dc* d) { FillRoundRect(d, r, kDvToolkitForwardersRed, 6, 200); }},
        {"FillRoundedRect", [&](Dc* d) { FillRoundedRect(d, r, kDvToolkitForwardersRed, 6, 200); },
         [&](Dc* d) { FillRoundRect(d, r, kDvToolkitForwardersRed, 6, 200); }},
        {"FillEllipse", [&](Dc* d) { FillEllipse(d, r, kDvToolkitForwardersRed, true, 90); },
         [&](Dc* d) { FillEllipseAlpha(d, r, kDvToolkitForwardersRed, true, 90); }},
        {"DrawRectOutlines", [&](Dc* d) { DrawRectOutlines(d, r, kDvToolkitForwardersRed, true, 3); },
         [&](Dc* d) { DrawNestedFrames(d, r, kDvToolkitForwardersRed, true, 3); }},
        {"DrawRoundRectFrame", [&](Dc* d) { DrawRoundRectFrame(d, r, kDvToolkitForwardersRed, 7, 2); },
         [&](Dc* d) { DrawRoundRectOutline(d, r, kDvToolkitForwardersRed, 7, 2); }},
        {"DrawEllipse", [&](Dc* d) { DrawEllipse(d, r, kDvToolkitForwardersRed, false, 3, 1); },
         [&](Dc* d) { DrawEllipseOutline(d, r, kDvToolkitForwardersRed, false, 3, 1); }},
        {"DrawLineStyled",
         [&](Dc* d) {
             DrawLineStyled(d, {5, 5}, {100, 60}, kDvToolkitForwardersRed, true, 1, PS_DOT);
         },
         [&](Dc* d) {
             DrawLineSegment(d, {5, 5}, {100, 60}, kDvToolkitForwardersRed, true, 1, PS_DOT);
         }},
        {"DrawLineSolid",
         [&](Dc* d) {
             DrawLineSolid(d, {5, 5}, {100, 60}, kDvToolkitForwardersRed, true, 2);
         },
         [&](Dc* d) {
             // The solid form has no style argument; it equals the general one with PS_SOLID and
             // the same width of 2.
             DrawLineSegment(d, {5, 5}, {100, 60}, kDvToolkitForwardersRed, true, 2, PS_SOLID);
         }},
        {"DrawLineSmooth",
         [&](Dc* d) {
             DrawLineSmooth(d, {5, 5}, {100, 60}, kDvToolkitForwardersRed, 2, 3);
         },
         [&](Dc* d) {
             // The general form takes one more number, and 0 in that place gives what the smooth
             // form draws. The 2 and the 3 follow in the same order.
             DrawDashedLine(d, {5, 5}, {100, 60}, kDvToolkitForwardersRed, 0, 2, 3);
         }},
        {"DrawPointMarker",
         [&](Dc* d) {
             // Two different colours are passed, so a forwarder that exchanged them would give
             // another picture.
             DrawPointMarker(d, {50, 50}, 12, kDvToolkitForwardersRed, kDvToolkitForwardersBlue, 2, 2, 3);
         },
         [&](Dc* d) {
             DrawFilledEllipse(d, {50, 50}, 12, kDvToolkitForwardersRed, kDvToolkitForwardersBlue, 2, 2, 3);
         }},
        {"DrawCrossMarker",
         [&](Dc* d) {
             DrawCrossMarker(d, {50, 50}, 6, kDvToolkitForwardersRed, 2);
         },
         [&](Dc* d) {
             DrawCross(d, {50, 50}, 6, kDvToolkitForwardersRed, 2);
         }},
        {"DrawBoxedLabel",
         [&](Dc* d) {
             DrawBoxedLabel(d, QStringLiteral("Lbl"), {50, 40}, kDvToolkitForwardersBlue, kDvToolkitForwardersYellow, f);
         },
         [&](Dc* d) {
             DrawTextBox(d, QStringLiteral("Lbl"), {50, 40}, kDvToolkitForwardersBlue, kDvToolkitForwardersYellow, f);
         }},
        {"DrawTextCentredInRect",
         [&](Dc* d) { DrawTextCentredInRect(d, QStringLiteral("one two three"), r, kDvToolkitForwardersBlue, f, 3); },
         [&](Dc* d) { DrawTextCentredWrapped(d, QStringLiteral("one two three"), r, kDvToolkitForwardersBlue, f, 3); }},
        {"DrawTextInBox",
         [&](Dc* d) {
             // The three equal numbers cannot reveal an exchange among themselves; the row shows
             // that the flag, the font and the null pointer arrive as in the direct call.
             DrawTextInBox(d, QStringLiteral("one two three"), r, kDvToolkitForwardersBlue, f, 3, 3, 3, true, nullptr);
         },
         [&](Dc* d) {
             DrawTextInRect(d, QStringLiteral("one two three"), r, kDvToolkitForwardersBlue, f, 3, 3, 3, true, nullptr);
         }},
        {"DrawSourceBadgeText",
         [&](Dc* d) {
             DrawSourceBadgeText(d, f, 0.6, {50, 50}, kDvToolkitForwardersBlue, 2, 3, 1);
         },
         [&](Dc* d) {
             DrawSourceMark(d, f, 0.6, {50, 50}, kDvToolkitForwardersBlue, 2, 3, 1);
         }},
        {"DrawBearingShape", [&](Dc* d) { DrawBearingShape(d, r, 50, 50, 60, 30, kDvToolkitForwardersBlue, 1, &tx, &ty); },
         [&](Dc* d) { DrawValueLens(d, r, 50, 50, 60, 30, kDvToolkitForwardersBlue, 1, &tx, &ty); }},
        {"DrawRotationArrow",
         [&](Dc* d) { DrawRotationArrow(d, r, kDvToolkitForwardersBlue, 8, 30, 120, 2, true, QStringLiteral("rpm"), f); },
         [&](Dc* d) { DrawArcArrow(d, r, kDvToolkitForwardersBlue, 8, 30, 120, 2, true, QStringLiteral("rpm"), f); }},
        {"DrawLegendBox",
         [&](Dc* d) {
             DrawLegendBox(d, f, {5, 5}, r, legend, kDvToolkitForwardersYellow, kDvToolkitForwardersBlue, 2, true);
         },
         [&](Dc* d) {
             DrawLegend(d, f, {5, 5}, r, legend, kDvToolkitForwardersYellow, kDvToolkitForwardersBlue, 2, true);
         }},
        {"DrawLegendEntry",
         [&](Dc* d) {
             DrawLegendEntry(d, f, {5, 5}, r, QStringLiteral("one"), kDvToolkitForwardersRed, kDvToolkitForwardersYellow, kDvToolkitForwardersBlue, 1, false);
         },
         [&](Dc* d) {
             DrawTextLegend(d, f, {5, 5}, r, QStringLiteral("one"), kDvToolkitForwardersRed, kDvToolkitForwardersYellow, kDvToolkitForwardersBlue, 1, false);
         }},
        {"DrawScaleH",
         [&](Dc* d) {
             DrawScaleH(d, {10, 10, 100, 60}, xTicks, kDvToolkitForwardersBlue, f, 2, {0, 0, 110, 90});
         },
         [&](Dc* d) {
             DrawAxisAbove(d, {10, 10, 100, 60}, xTicks, kDvToolkitForwardersBlue, f, 2, {0, 0, 110, 90});
         }},
        {"DrawScaleHMarkup",
         [&](Dc* d) {
             // Here the second rectangle follows the first, whereas the scale in the row above
             // takes it last. Both are plain rectangles, so exchanging the two in this call would
             // still compile.
             DrawScaleHMarkup(d, {10, 10, 100, 60}, {0, 0, 110, 90}, xTicks, kDvToolkitForwardersBlue, f, 1);
         },
         [&](Dc* d) {
             DrawAxisBelow(d, {10, 10, 100, 60}, {0, 0, 110, 90}, xTicks, kDvToolkitForwardersBlue, f, 1);
         }},
        {"DrawScaleV",
         [&](Dc* d) {
             // The two texts have the same type and differ in content, so handing them on in the
             // wrong order would change the picture.
             DrawScaleV(d, {40, 30, 90, 95}, yTicks, kDvToolkitForwardersBlue, f, 1, true, QStringLiteral("mm"),
                        QStringLiteral("pk"));
         },
         [&](Dc* d) {
             DrawAxisLeft(d, {40, 30, 90, 95}, yTicks, kDvToolkitForwardersBlue, f, 1, true, QStringLiteral("mm"),
                          QStringLiteral("pk"));
         }},
        {"DrawTimeScaleH",
         [&](Dc* d) {
             DrawTimeScaleH(d, {0, 10, 119, 80}, {{QStringLiteral("t"), 50}}, kDvToolkitForwardersBlue, f, 1, true, 8e11,
                            8.1e11);
         },
         [&](Dc* d) {
             DrawTimeAxisBelow(d, {0, 10, 119, 80}, {{QStringLiteral("t"), 50}}, kDvToolkitForwardersBlue, f, 1, true, 8e11,
                               8.1e11);
         }},
        {"DrawGridLinesH", [&](Dc* d) { DrawGridLinesH(d, 1, kDvToolkitForwardersBlue, yTicks, r); },
         [&](Dc* d) { DrawHorizontalGridLines(d, 1, kDvToolkitForwardersBlue, yTicks, r); }},
        {"DrawLimitLinesH", [&](Dc* d) { DrawLimitLinesH(d, f, r, &ty, markers, true, 2); },
         [&](Dc* d) { DrawLevelLines(d, f, r, &ty, markers, 2); }},
        {"DrawLimitMarksH", [&](Dc* d) { DrawLimitMarksH(d, r, f, &tx, kDvToolkitForwardersBlue, markers); },
         [&](Dc* d) { DrawBottomMarkers(d, r, f, &tx, kDvToolkitForwardersBlue, markers); }},
        {"DrawLimitMarksV", [&](Dc* d) { DrawLimitMarksV(d, r, f, &ty, kDvToolkitForwardersBlue, markers); },
         [&](Dc* d) { DrawRightMarkers(d, r, f, &ty, kDvToolkitForwardersBlue, markers); }},
        {"DrawValueLine", [&](Dc* d) { DrawValueLine(d, r, &tx, &ty, kDvToolkitForwardersBlue, kDvToolkitForwardersYellow, records, 2, true, 1); },
         [&](Dc* d) { DrawMeasValueLine(d, r, &tx, &ty, kDvToolkitForwardersBlue, kDvToolkitForwardersYellow, records, 2, true, true); }},
        {"DrawInvalidMarks",
         [&](Dc* d) {
             // The 3 before the flag takes in all three records; with 1 the valid last one would
             // be looked at alone and nothing drawn. The marks sit on the zero line at pixel 90,
             // so the clip is the whole image and not r, which ends at 70.
             DrawInvalidMarks(d, {0, 0, 119, 99}, &tx, &ty, kDvToolkitForwardersRed, records, 4, 1, 3, true);
         },
         [&](Dc* d) {
             DrawInvalidValueCrosses(d, {0, 0, 119, 99}, &tx, &ty, kDvToolkitForwardersRed, records, 4, 1, 3, true);
         }},
        {"DrawSpectrumLines",
         [&](Dc* d) {
             // Samples start at 5 in steps of 20, which the transform puts at pixels 15, 35, 55,
             // 75 and 95. The last lies right of r, whose edge is 90, so the clipping is compared
             // as well.
             DrawSpectrumLines(d, r, &tx, &ty, kDvToolkitForwardersBlue, 1, samples.data(), int(samples.size()), 20, 5);
         },
         [&](Dc* d) {
             DrawSampledSeries(d, r, &tx, &ty, kDvToolkitForwardersBlue, 1, samples.data(), int(samples.size()), 20, 5);
         }},
    };
    std::vector<std::pair<QString, QImage>> pictures;
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.name);
        const QImage other = DvToolkitForwardersDrawn(d.other);
        // The images are compared pixel by pixel with no tolerance, so a shift by one pixel or a
        // different smoothing counts as a failure.
        EXPECT_EQ(other, DvToolkitForwardersDrawn(d.own));
        // Two functions that both drew nothing would also be equal, so each picture has to differ
        // from an untouched image.
        EXPECT_NE(other, DvToolkitForwardersDrawn([](Dc*) {}));
        pictures.emplace_back(QString::fromLatin1(d.name), other);
    }
    // The checks in the loop do not end the test, so the sheet is also written when a pair differs
    // and can be used to look at it.
    SaveSheet(pictures, "dv-toolkit-forwarders.png");

    // The measures and the fonts.
    EXPECT_EQ(Measured<int>([&](Dc* d) { return GetFontBodyHeight(d, f); }),
              Measured<int>([&](Dc* d) { return FontVisualHeight(d, f); }));
    EXPECT_EQ(Measured<int>([&](Dc* d) { return GetFontHeight(d, f); }),
              Measured<int>([&](Dc* d) { return FontLineHeight(d, f); }));
    // The overload is chosen by the arguments: with a context the call measures a line, with the
    // font alone it returns the size the font was made with, sign included.
    EXPECT_EQ(GetFontHeight(DvToolkitForwardersPinned()), -12); // the landed form: lfHeight
    EXPECT_EQ(Measured<int>([&](Dc* d) {
                  int h = 0;
                  QueryFontHeight(d, f, h);
                  return h;
              }),
              Measured<int>([&](Dc* d) {
                  int h = 0;
                  QueryFontLineHeight(d, f, h);
                  return h;
              }));
    EXPECT_EQ(Measured<int>([&](Dc* d) {
                  TEXTMETRICW tm;
                  GetFontTextMetrics(d, f, tm);
                  // Two metrics travel in one int so that a single comparison covers both: an
                  // ascent of 11 and a descent of 3 give 11003.
                  return tm.tmAscent * 1000 + tm.tmDescent;
              }),
              Measured<int>([&](Dc* d) {
                  TEXTMETRICW tm;
                  GetFontMetrics(d, f, tm);
                  return tm.tmAscent * 1000 + tm.tmDescent;
              }));
    EXPECT_EQ(Measured<int>([&](Dc* d) { return GetTextOffset(d, f); }),
              Measured<int>([&](Dc* d) { return FontTwoThirdsHeight(d, f); }));
    EXPECT_EQ(Measured<int>([&](Dc* d) { return CalcTextHeight(d, f, QStringLiteral("a b c"), 8); }),
              Measured<int>([&](Dc* d) { return MeasureTextHeight(d, f, QStringLiteral("a b c"), 8); }));
    EXPECT_EQ(Measured<int>([&](Dc* d) { return MeasureDrawTextHeight(d, f, QStringLiteral("a b c"), 8); }),
              Measured<int>([&](Dc* d) { return MeasureTextHeight(d, f, QStringLiteral("a b c"), 8); }));
    EXPECT_EQ(Measured<int>([&](Dc* d) {
                  // The rectangle is input and output at once: it goes in 20 wide with no height,
                  // and the call writes the measured bounds into it. Bottom and right are then
                  // packed into one number for the comparison.
                  RECT x{0, 0, 20, 0};
                  MeasureTextRect(d, f, QStringLiteral("a b c"), x, true);
                  return x.bottom * 1000 + x.right;
              }),
              Measured<int>([&](Dc* d) {
                  RECT x{0, 0, 20, 0};
                  CalcTextRect(d, f, QStringLiteral("a b c"), x, true);
                  return x.bottom * 1000 + x.right;
              }));
    EXPECT_EQ(Measured<int>([&](Dc* d) { return MaxLabelWidth(d, f, xTicks); }),
              Measured<int>([&](Dc* d) { return MaxTickLabelWidth(d, f, xTicks); }));
    // The result is a QSize here, so width and height are compared together without packing.
    EXPECT_EQ(Measured<QSize>([&](Dc* d) { return MeasureText(d, f, QStringLiteral("Wg")); }),
              Measured<QSize>([&](Dc* d) { return GetTextSize(d, f, QStringLiteral("Wg")); }));
    EXPECT_EQ(Measured<int>([&](Dc* d) { return GetScaleTickLength(d, f); }),
              Measured<int>([&](Dc* d) { return TickLength(d, f); }));
    EXPECT_EQ(Measured<int>([&](Dc* d) { return GetScaleLabelGap(d, f); }),
              Measured<int>([&](Dc* d) { return TickLabelGap(d, f); }));
    CFont* derived = nullptr;
    CFont* own = nullptr;
    EXPECT_TRUE(CreateDerivedFont(f, derived, true, true, false, true));
    EXPECT_TRUE(DeriveFont(f, own, true, true, false, true));
    LOGFONTW a, b;
    derived->GetLogFont(a);
    own->GetLogFont(b);
    // The whole structure is compared, including the characters behind the end of the face name,
    // so this demands that both calls fill in the complete description.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // The pointer is passed by reference and set to null, which the next line checks, so a second
    // delete through the same variable cannot reach the freed font.
    DeleteGdiObject(derived);
    EXPECT_EQ(derived, nullptr);
    DeleteGdiObjectPtr(own);
    EXPECT_EQ(BlendColors(kDvToolkitForwardersRed, kDvToolkitForwardersBlue, 0.25), BlendColor(kDvToolkitForwardersRed, kDvToolkitForwardersBlue, 0.25));
    const POINT anchor = AnchorPointOfRect(r, 3, 2);
    EXPECT_EQ(anchor, RectAnchorPoint(r, 3, 2));

    // The tick lists and nice numbers.
    const CScale scale(0, 100);
    std::vector<AxisTick> other, mine;
    DvToolkitForwardersDrawn([&](Dc* d) {
        // The forwarder takes an extra 3 between the step of 25 and the 100, which the operation
        // has no place for; the ticks have to be equal all the same.
        BuildScaleTicksH(d, f, tx, scale, 25, 3, 100, true, true, other);
        ComputeFixedStepTicks(d, f, tx, scale, 25, 100, true, true, mine);
    });
    EXPECT_EQ(Ticks(other), Ticks(mine));
    // Both lists are reused, so they are emptied between the pairs; otherwise equal ticks from an
    // earlier pair could hide that a later call added nothing.
    other.clear(), mine.clear();
    DvToolkitForwardersDrawn([&](Dc* d) {
        BuildScaleTicksV(d, f, ty, scale, 25, 100, true, other);
        ComputeFixedStepTicksNoEnd(d, f, ty, scale, 25, 100, true, mine);
    });
    EXPECT_EQ(Ticks(other), Ticks(mine));
    other.clear(), mine.clear();
    DvToolkitForwardersDrawn([&](Dc* d) {
        // The argument order differs: the operation takes the list before the flag and does not
        // know the 80.
        BuildAutoScaleTicksV(d, f, ty, scale, 80, true, other);
        ComputeDividingTicks(d, f, ty, scale, mine, true);
    });
    EXPECT_EQ(Ticks(other), Ticks(mine));
    // Equal lists could both be empty, so this makes sure that the comparison above was about real
    // ticks.
    EXPECT_FALSE(mine.empty());
    other.clear(), mine.clear();
    DvToolkitForwardersDrawn([&](Dc* d) {
        BuildAutoScaleTicksH(d, f, tx, scale, 100, other);
        ComputeAutoTicks(d, f, tx, scale, mine);
    });
    EXPECT_EQ(Ticks(other), Ticks(mine));
    EXPECT_EQ(RoundToNiceStep(0.37, NiceRangeValues, false), NiceNumber(0.37, NiceRangeValues, false));
    EXPECT_EQ(RoundUpToNiceStep(0.3), NiceStep(0.3, true));
    // Both functions change the scale in place, so each gets its own copy of the same range 3 to
    // 75 before the results are compared.
    CScale widened(3, 75), nice(3, 75);
    WidenToNiceRange(widened, 0.1);
    nice.SetNiceRangeFromZero(0.1);
    EXPECT_TRUE(widened.IsEqual(nice));
}

} // namespace
