// The viewer toolkit's tick lists and number labels.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "core/LocaleTestSupport.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace primitivetest;

namespace {

// A smaller font than the one for the text tests. The expected ticks do not depend on its exact
// size, since the transforms are built from the measured label spacing or leave ample room.
const CFont& DvToolkitTicksPinned() {
    static const CFont font = MakePinnedFont(-12);
    return font;
}

// The order of the members matters. They are built from top to bottom and destroyed in reverse, so
// the painter opens on a finished image and closes before that image goes away.
struct DvToolkitTicksMeasuring {
    QImage image{10, 10, QImage::Format_RGB32};
    QPainter painter{&image};
    Dc dc{painter};
};

std::vector<QString> DvToolkitTicksLabels(const std::vector<AxisTick>& ticks) {
    std::vector<QString> labels;
    for (const AxisTick& t : ticks)
        labels.push_back(t.label);
    return labels;
}

// Drops labels and pixels so that a whole list can be compared in one go. The comparison is exact,
// which suits the expected values here.
std::vector<double> Values(const std::vector<AxisTick>& ticks) {
    std::vector<double> values;
    for (const AxisTick& t : ticks)
        values.push_back(t.value);
    return values;
}

std::vector<QString> DvToolkitTicksTexts(std::initializer_list<const char*> texts) {
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromUtf8(t));
    return out;
}

TEST(DvToolkitTicksTest, NiceNumbersFollowTheTables) {
    const struct {
        // With atLeast set, a value already in the table is kept, so 0.4 stays 0.4. Without it the
        // next larger one is taken, giving 0.5. Negative values also round upwards: -30 becomes
        // -25, not -40.
        double x;
        bool atLeast;
        double expected;
    } steps[] = {{0.3, true, 0.4}, {0.4, true, 0.4}, {0.4, false, 0.5}, {6, false, 10},
                 {13, true, 15},   {15, false, 20},  {20, false, 25},   {25, false, 40},
                 {40, false, 50},  {50, false, 100}, {0, true, 1},      {-30, true, -25}};
    for (const auto& c : steps) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(NiceStep(c.x, c.atLeast), c.expected);
    }
    // -0.0 compares equal to 0.0, so the first check alone could not tell them apart and the sign
    // bit is tested separately.
    const double minusZero = NiceNumber(-100, NiceSteps, true);
    EXPECT_EQ(minusZero, 0.0);
    EXPECT_TRUE(std::signbit(minusZero));
    EXPECT_TRUE(std::signbit(NiceNumber(-100, NiceRangeValues, false)));
    // An empty table has nothing to offer, and DBL_MAX stands for "no such number".
    EXPECT_EQ(NiceNumber(0, std::span<const double>(), true), DBL_MAX);
    // The other table contains 4.5, which the first lacks: there the step after 4 is 5.
    EXPECT_DOUBLE_EQ(NiceNumber(3, NiceStepsAlt, true), 4);
    EXPECT_DOUBLE_EQ(NiceNumber(4, NiceStepsAlt, false), 4.5);
    EXPECT_TRUE(IsWholeNumber(-3));
    EXPECT_FALSE(IsWholeNumber(2.5));
    EXPECT_EQ(TickDecimals({}), 1);
    EXPECT_EQ(TickDecimals({{QString(), 100, 0}, {QString(), 0.05, 0}}), 4);
}

TEST(DvToolkitTicksTest, NumbersTakeTheUsersSeparators) {
    const struct {
        // A negative value as small as -1e-12 loses its sign, while -1e-7 keeps it although its
        // printed digits are all zero. 999.25 is exact in binary, so it is a true tie and goes to
        // the even digit, 999.2.
        double value;
        int decimals;
        const char* english;
        const char* german;
    } cases[] = {
        {1500000, 2, "1,500,000.00", "1.500.000,00"},
        {-1e-12, 2, "0.00", "0,00"},
        {-1e-7, 2, "-0.00", "-0,00"},
        {-0.3, 0, "0.0", "0,0"},
        {-1234567, 0, "-1,234,567", "-1.234.567"},
        {999.25, 1, "999.2", "999,2"},
        {0, 0, "0", "0"},
        {0, 3, "0.000", "0,000"},
    };
    for (const bool german : {false, true}) {
        // Created inside the loop so that each language has its own settings object, which must
        // exist before the separator is read and the numbers are formatted.
        ScopedRegionalSettings settings(german ? GermanSettings() : EnglishSettings());
        EXPECT_EQ(GetDecimalSeparator(), german ? QStringLiteral(",") : QStringLiteral("."));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.value << " " << c.decimals << (german ? " de" : " en"));
            EXPECT_EQ(FormatTickNumber(c.value, c.decimals),
                      QString::fromLatin1(german ? c.german : c.english));
        }
    }
}

TEST(DvToolkitTicksTest, LabelsShareTheirDecimals) {
    ScopedRegionalSettings settings(EnglishSettings());
    std::vector<AxisTick> quarters;
    // The fields of a tick are label, value and pixel, in that order. Formatting needs the values
    // alone, so labels start empty and pixels stay 0.
    for (const double v : {0.0, 2.5, 5.0, 7.5, 10.0})
        quarters.push_back({QString(), v, 0});
    FormatTickLabels(quarters, CScale(0, 10), 2.5);
    // One tick with a fraction is enough to give the whole numbers a decimal as well: 0 becomes
    // "0.0" beside "2.5".
    EXPECT_EQ(DvToolkitTicksLabels(quarters), DvToolkitTicksTexts({"0.0", "2.5", "5.0", "7.5", "10.0"}));
    std::vector<AxisTick> whole{{QString(), 0, 0}, {QString(), 1, 0}, {QString(), 2, 0}};
    FormatTickLabels(whole, CScale(0, 2), 1);
    EXPECT_EQ(DvToolkitTicksLabels(whole), DvToolkitTicksTexts({"0", "1", "2"}));
    std::vector<AxisTick> tenths{{QString(), 0.1, 0}, {QString(), 0.2, 0}};
    FormatTickLabels(tenths, CScale(0.1, 0.2), 0.1);
    EXPECT_EQ(DvToolkitTicksLabels(tenths), DvToolkitTicksTexts({"0.1", "0.2"}));
}

// Every value on one pixel: labels are always too dense. Records the values it maps.
class FlatTransform : public ITransform {
public:
    explicit FlatTransform(double valuesPerPixel) : m_valuesPerPixel(valuesPerPixel) {}
    // Putting all values on pixel 0 leaves no distance between labels, so any step with two or
    // more ticks is refused and the search has to go on.
    double TransformOther(double x) const override {
        mapped.push_back(x);
        return 0;
    }
    // Unlike the forward direction this one is not flat. It decides what a distance in pixels is
    // worth in values, and so which step is tried first.
    double InverseTransform(double y) const override { return y * m_valuesPerPixel; }
    int GetType() const override { return 0; }
    // Mutable because the transform is called through a const method and still has to record what
    // it was asked.
    mutable std::vector<double> mapped;

private:
    double m_valuesPerPixel;
};

TEST(DvToolkitTicksTest, AutoTicksTryEverLargerSteps) {
    ScopedRegionalSettings settings(EnglishSettings());
    DvToolkitTicksMeasuring m;
    const int gap = LabelSpacing(&m.dc, &DvToolkitTicksPinned());
    // The gap is worth 13 in values: the attempts take 15, 20, 25, 40 and 50, then 100 is the
    // span and the answer false.
    const FlatTransform flat(13.0 / gap);
    std::vector<AxisTick> ticks;
    EXPECT_FALSE(ComputeAutoTicks(&m.dc, &DvToolkitTicksPinned(), flat, CScale(0, 100), ticks));
    std::vector<double> steps;
    // An attempt starts by mapping 0 and goes on to the first tick, so the value recorded right
    // after a 0 is that attempt's step.
    for (size_t i = 1; i < flat.mapped.size(); ++i)
        if (flat.mapped[i - 1] == 0)
            steps.push_back(flat.mapped[i]);
    EXPECT_EQ(steps, (std::vector<double>{15, 20, 25, 40, 50}));

    // A real axis of 400 pixels finds a step whose labels keep apart.
    const CLinearTransform axis(0, 100, 0, 400);
    ticks.clear();
    ASSERT_TRUE(ComputeAutoTicks(&m.dc, &DvToolkitTicksPinned(), axis, CScale(0, 100), ticks));
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_EQ(ticks.front().value, 0);
    EXPECT_EQ(ticks.front().label, QStringLiteral("0"));
    for (size_t i = 1; i < ticks.size(); ++i) {
        // The free space after a label is the distance between two ticks less the label's width.
        // At 4 pixels per unit a step of 20 would leave 80 pixels minus the label, which must
        // exceed the gap.
        EXPECT_GT(ticks[i].pixel - ticks[i - 1].pixel -
                      MeasureTextWidth(&m.dc, &DvToolkitTicksPinned(), ticks[i - 1].label, 0),
                  gap);
        EXPECT_EQ(ticks[i].pixel, RoundToInt(axis.Transform(ticks[i].value)));
    }
    // A scale without any span has nothing to divide, so there are no ticks to compute.
    EXPECT_FALSE(ComputeAutoTicks(&m.dc, &DvToolkitTicksPinned(), axis, CScale(5, 5), ticks));
    // A transform that gives no value width has no step; a step too small to move the values
    // ends the list instead of running on.
    EXPECT_FALSE(ComputeAutoTicks(&m.dc, &DvToolkitTicksPinned(), FlatTransform(std::nan("")), CScale(0, 100), ticks));
    // Near 1e20 neighbouring doubles are 16384 apart, so adding a step around 0.5 gives the same
    // number again. A loop waiting for the value to pass the end would not finish.
    ASSERT_TRUE(
        ComputeAutoTicks(&m.dc, &DvToolkitTicksPinned(), FlatTransform(0.5 / gap), CScale(1e20, 1e20 + 1e6), ticks));
    // The list still held the ticks of the 400 pixel axis before these calls, so a single entry
    // also shows that old ticks do not survive.
    EXPECT_EQ(Values(ticks), (std::vector<double>{1e20}));
    EXPECT_FALSE(ComputeAutoTicks(&m.dc, nullptr, axis, CScale(0, 5), ticks));
}

TEST(DvToolkitTicksTest, DividingTicksSplitTheRangeExactly) {
    ScopedRegionalSettings settings(EnglishSettings());
    DvToolkitTicksMeasuring m;
    const int gap = LabelSpacing(&m.dc, &DvToolkitTicksPinned());
    // Upwards, the gap worth 3: 4 does not divide 10, 5 does.
    const double k = gap / 3.0;
    // Pixels fall as values rise, like an axis running upwards on the screen. The range takes 10 *
    // k pixels, which makes one label gap worth exactly 3 units.
    const CLinearTransform up(0, 10, 10 * k, 0);
    std::vector<AxisTick> ticks;
    ASSERT_TRUE(ComputeDividingTicks(&m.dc, &DvToolkitTicksPinned(), up, CScale(0, 10), ticks, false));
    // The first step tried is 4, and 10 / 4 = 2.5 would leave an uneven rest. The next, 5, divides
    // the range into two equal parts.
    EXPECT_EQ(Values(ticks), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(DvToolkitTicksLabels(ticks), DvToolkitTicksTexts({"0", "5", "10"}));
    EXPECT_EQ(ticks[1].pixel, RoundToInt(up.Transform(5)));
    // The other table: 4, 4.5 and 9 do not divide 10, 10 does, and leaves only the ends.
    ticks.clear();
    ASSERT_TRUE(ComputeDividingTicks(&m.dc, &DvToolkitTicksPinned(), up, CScale(0, 10), ticks, true));
    EXPECT_EQ(Values(ticks), (std::vector<double>{0, 10}));
    // No room for two labels.
    const CLinearTransform tiny(0, 10, 10, 0);
    ticks.clear();
    EXPECT_FALSE(ComputeDividingTicks(&m.dc, &DvToolkitTicksPinned(), tiny, CScale(0, 10), ticks, false));
    // A step that runs away from `to` adds nothing between the ends, and the call ends.
    const CLinearTransform right(0, 10, 0, 10 * k);
    ticks.clear();
    ASSERT_TRUE(ComputeDividingTicks(&m.dc, &DvToolkitTicksPinned(), right, CScale(0, 10), ticks, false));
    EXPECT_EQ(Values(ticks), (std::vector<double>{0, 10}));
}

TEST(DvToolkitTicksTest, FixedStepTicksWithZeroAndEnd) {
    ScopedRegionalSettings settings(EnglishSettings());
    DvToolkitTicksMeasuring m;
    // 500 pixels for 5 units, so one unit is 100 pixels. Neither 0 nor the end 2.5 is reached by
    // steps of 2 from -2.5, which lets the test tell when they were added.
    const CLinearTransform axis(-2.5, 2.5, 0, 500);
    std::vector<AxisTick> ticks;
    ASSERT_TRUE(ComputeFixedStepTicksNoEnd(&m.dc, &DvToolkitTicksPinned(), axis, CScale(-2.5, 2.5), 2, 500, true, ticks));
    // The steps give -2.5, -0.5 and 1.5, and the next, 3.5, is past the end. Zero is put in at its
    // sorted place, not appended.
    EXPECT_EQ(Values(ticks), (std::vector<double>{-2.5, -0.5, 0, 1.5}));
    EXPECT_EQ(DvToolkitTicksLabels(ticks), DvToolkitTicksTexts({"-2.5", "-0.5", "0.0", "1.5"}));
    // The added zero gets its pixel from the transform like the others: (0 + 2.5) * 100 = 250.
    EXPECT_EQ(ticks[2].pixel, 250);
    ticks.clear();
    ASSERT_TRUE(ComputeFixedStepTicks(&m.dc, &DvToolkitTicksPinned(), axis, CScale(-2.5, 2.5), 2, 500, true, true, ticks));
    EXPECT_EQ(Values(ticks), (std::vector<double>{-2.5, -0.5, 0, 1.5, 2.5}));
    ticks.clear();
    ASSERT_TRUE(
        ComputeFixedStepTicks(&m.dc, &DvToolkitTicksPinned(), axis, CScale(-2.5, 2.5), 2, 500, false, false, ticks));
    // With both flags off just the plain steps remain.
    EXPECT_EQ(Values(ticks), (std::vector<double>{-2.5, -0.5, 1.5}));
    EXPECT_FALSE(ComputeFixedStepTicks(&m.dc, nullptr, axis, CScale(-2.5, 2.5), 2, 500, false, false, ticks));
}

// Steps that layout files can give: no ticks for none, the ends for far too many.
TEST(DvToolkitTicksTest, FixedStepsOutOfRangeGiveNoneOrTheEnds) {
    DvToolkitTicksMeasuring m;
    const CLinearTransform axis(0, 1000, 0, 200);
    // NaN is listed because it fails every ordered comparison, so a test for step <= 0 alone would
    // let it through. For all three steps the call succeeds and gives an empty list.
    for (const double step : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(step);
        std::vector<AxisTick> ticks;
        EXPECT_TRUE(
            ComputeFixedStepTicks(&m.dc, &DvToolkitTicksPinned(), axis, CScale(0, 1), step, 200, true, true, ticks));
        EXPECT_TRUE(ticks.empty());
    }
    // The first step would need about 1e300 ticks, more than any integer type can count, and the
    // second a billion. The third asks for 1000 ticks on 200 pixels.
    const struct { double from, to, step; } tooMany[] = {{0, 1, 1e-300}, {0, 1000, 1e-6}, {0, 1000, 1}};
    for (const auto& c : tooMany) {
        SCOPED_TRACE(c.step);
        std::vector<AxisTick> ticks;
        ASSERT_TRUE(ComputeFixedStepTicks(&m.dc, &DvToolkitTicksPinned(), axis, CScale(c.from, c.to), c.step, 200, true,
                                          true, ticks));
        EXPECT_EQ(Values(ticks), (std::vector<double>{c.from, c.to}));
        // The two end ticks come without text, so drawing code must accept empty labels.
        EXPECT_EQ(DvToolkitTicksLabels(ticks), DvToolkitTicksTexts({"", ""}));
    }
}

TEST(DvToolkitTicksTest, NiceRangesFromZero) {
    const struct {
        // The results fit a margin taken as a share of the span. For -3 to 78 with 0.05 it is 81 *
        // 0.05 = 4.05, so the ends become -7.05 and 82.05 and widen to -10 and 100. A positive
        // start goes down to 0.
        double from, to, margin, niceFrom, niceTo;
    } cases[] = {{3, 75, 0, 0, 80},      {-3, 75, 0, -4, 80},      {0, 75, 0, -1, 80},    {3, 87, 0, 0, 100},
                 {0, 75, 0.1, -10, 100}, {-3, 78, 0.05, -10, 100}, {-3, 70, 0.01, -4, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " margin " << c.margin);
        CScale scale(c.from, c.to);
        scale.SetNiceRangeFromZero(c.margin);
        EXPECT_DOUBLE_EQ(scale.GetFrom(), c.niceFrom);
        EXPECT_DOUBLE_EQ(scale.GetMax(), c.niceTo);
        // A second scale from the same ends, so that the method and the free function are shown to
        // agree on identical input.
        CScale widened(c.from, c.to);
        WidenToNiceRange(widened, c.margin);
        EXPECT_TRUE(widened.IsEqual(scale));
    }
}

TEST(DvToolkitTicksTest, TickListsDrawAtTheirPixelsAndLeaveTheContext) {
    // Static so that the drawings and the checks can share the list without capturing it: a
    // drawing fills it, and the check that follows reads the pixels from it.
    static std::vector<AxisTick> drawn;
    const auto drawTicks = [](Dc* dc) {
        for (const AxisTick& t : drawn) {
            DrawLineSegment(dc, {t.pixel, 2}, {t.pixel, 8}, 0, true, 1, PS_SOLID);
            DrawTextAligned(dc, t.label, {t.pixel, 10}, 0, &DvToolkitTicksPinned(), 2, 1, true, nullptr);
        }
    };
    const auto checkTicks = [](const Canvas& c) {
        // A failed computation leaves the list empty, and the loop below would then pass without
        // testing anything.
        ASSERT_FALSE(drawn.empty());
        for (const AxisTick& t : drawn)
            EXPECT_EQ(c.InColumn(t.pixel, 2, 8), 7) << t.pixel;
    };
    // 180 pixels for 100 units, inset by 10 at both ends of the 200 pixel canvas so that the end
    // labels have some room.
    static const CLinearTransform axis(0, 100, 10, 190);
    std::vector<Primitive> table = {
        {"ComputeAutoTicks 0..100 on 180 px",
         [drawTicks](Dc* dc) {
             // Emptied before computing so that ticks do not pile up when the drawing runs more
             // than once.
             drawn.clear();
             if (!ComputeAutoTicks(dc, &DvToolkitTicksPinned(), axis, CScale(0, 100), drawn))
                 drawn.clear();
             // The width is not used. The call is here so that this measure also runs on the
             // context whose state must be left as it was.
             MaxTickLabelWidth(dc, &DvToolkitTicksPinned(), drawn);
             drawTicks(dc);
         },
         checkTicks},
        {"ComputeFixedStepTicks 0..100 by 20, zero and end",
         [drawTicks](Dc* dc) {
             drawn.clear();
             ComputeFixedStepTicks(dc, &DvToolkitTicksPinned(), axis, CScale(0, 100), 20, 180, true, true, drawn);
             drawTicks(dc);
         },
         checkTicks},
        {"ComputeDividingTicks 0..100",
         [drawTicks](Dc* dc) {
             drawn.clear();
             // The dividing search needs pixels that fall as values rise; on a rising axis it
             // would return just the two ends, as the test above shows.
             static const CLinearTransform up(0, 100, 190, 10);
             ComputeDividingTicks(dc, &DvToolkitTicksPinned(), up, CScale(0, 100), drawn, false);
             // Moves the ticks onto the rising axis used by the other rows, so the tick for 0 goes
             // from pixel 190 to 10.
             for (AxisTick& t : drawn)
                 t.pixel = RoundToInt(axis.Transform(t.value));
             drawTicks(dc);
         },
         checkTicks},
    };
    RunPrimitiveTable(table, "dv-toolkit-ticks.png", 200, 30);
    DvToolkitTicksMeasuring m;
    EXPECT_EQ(MaxTickLabelWidth(&m.dc, &DvToolkitTicksPinned(), {}), 0);
    // A missing font gives 0 here, although measuring a single text without one answers -1, so the
    // maximum can be used as a width directly.
    EXPECT_EQ(MaxTickLabelWidth(&m.dc, nullptr, {{QStringLiteral("12"), 0, 0}}), 0);
    EXPECT_EQ(
        MaxTickLabelWidth(&m.dc, &DvToolkitTicksPinned(), {{QStringLiteral("1"), 0, 0}, {QStringLiteral("1234"), 0, 0}}),
        MeasureTextWidth(&m.dc, &DvToolkitTicksPinned(), QStringLiteral("1234"), 0));
}

} // namespace
