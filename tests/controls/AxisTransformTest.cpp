// The linear axis transform and the colour scale: value to pixel and back, empty ranges, no
// clamping; colours of the scale's segments, its ends and beyond, in both directions, and the
// channel arithmetic of one segment far outside its range.
#include "controls/AxisTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

} // namespace

TEST(LinearTransformTest, MapsBothWaysWithoutClamping) {
    struct Case {
        const char* name;
        double a, b, c, d;
        double value, pixel; // value -> pixel
        double target, back; // target -> value
    } const cases[] = {
        {"empty source", 5, 5, 100, 300, 17, 200, 123, 5},
        {"empty source, other value", 5, 5, 100, 300, -1e6, 200, -4, 5},
        {"empty source, target downwards", 5, 5, 300, 100, 17, 400, 123, 5},
        {"empty target", 0, 10, 50, 50, 3, 50, 99, 0},
        {"descending target", 0, 10, 300, 100, 2.5, 250, 250, 2.5},
        {"beyond the source", 0, 10, 300, 100, 20, -100, -100, 20},
        {"before the source", 0, 10, 300, 100, -5, 400, 400, -5},
        {"identity", 0, 1, 0, 1, 0.25, 0.25, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CLinearTransform t(c.a, c.b, c.c, c.d);
        const ITransform& i = t;
        EXPECT_DOUBLE_EQ(i.Transform(c.value), c.pixel);
        EXPECT_DOUBLE_EQ(i.InverseTransform(c.target), c.back);
        EXPECT_EQ(i.GetType(), 1);
    }
    const CLinearTransform identity;
    EXPECT_EQ(identity.Transform(0.75), 0.75);
    EXPECT_EQ(identity.InverseTransform(-3), -3);
    // A NaN end makes the line NaN: every value maps to NaN, as its arithmetic gives.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const CLinearTransform& undefined :
         {CLinearTransform(0, nan, 0, 100), CLinearTransform(0, 10, nan, 100)}) {
        const ITransform& i = undefined;
        EXPECT_TRUE(std::isnan(i.Transform(5)));
        EXPECT_TRUE(std::isnan(i.Transform(0)));
    }
}

TEST(ColorTransformTest, ColoursOfAThreeColourScale) {
    struct Case {
        double from, to, x;
        COLORREF expected;
    } const cases[] = {
        // Over (0, 100): red at 0, green at 50 (from the first segment), blue at 100.
        {0, 100, 0, kRed},
        {0, 100, 50, kGreen},
        {0, 100, 10, 0x0033CC},
        {0, 100, 20, 0x006699},
        {0, 100, 80, 0x996600},
        {0, 100, 100, kBlue},
        {0, 100, -10, kRed},
        {0, 100, 150, kBlue},
        // The same colours over (100, 0).
        {100, 0, 100, kRed},
        {100, 0, 0, kBlue},
        {100, 0, 150, kRed},
        {100, 0, -10, kBlue},
        {100, 0, 90, 0x0033CC},
        // NaN passes both end tests and is looked up in the first segment, whose channels give 0.
        {0, 100, std::numeric_limits<double>::quiet_NaN(), 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " at " << c.x);
        CColorTransform scale;
        ASSERT_TRUE(scale.SetPalette({kRed, kGreen, kBlue}, c.from, c.to));
        EXPECT_EQ(scale.IsReady(), 1);
        EXPECT_EQ(scale.GetColor(c.x), c.expected);
        EXPECT_EQ(scale.ColorAt(c.x), c.expected);
    }
}

TEST(ColorTransformTest, BreakPointsAndRebuilding) {
    CColorTransform scale;
    // Seven colours over a range that does not divide evenly: the last break point is `to`.
    const double to = 0.7;
    ASSERT_TRUE(scale.SetPalette({0, 1, 2, 3, 4, 5, 6}, 0, to));
    const auto& segments = scale.GetSegments();
    ASSERT_EQ(segments.size(), 6u);
    EXPECT_EQ(segments.back()->GetTo(), to);
    for (size_t i = 1; i < segments.size(); ++i)
        EXPECT_EQ(segments[i]->GetFrom(), segments[i - 1]->GetTo());
    EXPECT_EQ(scale.GetColor(to), 6u);

    // One colour: false, an empty scale and white; a second call replaces everything.
    EXPECT_FALSE(scale.SetPalette({kRed}, 0, 100));
    EXPECT_EQ(scale.IsReady(), 0);
    EXPECT_TRUE(scale.GetSegments().empty());
    EXPECT_EQ(scale.GetColor(50), kColorWhite);
    EXPECT_FALSE(scale.SetPalette({}, 0, 100));
    EXPECT_EQ(scale.GetColor(0), kColorWhite);
    ASSERT_TRUE(scale.SetPalette({kRed, kBlue}, 0, 10));
    EXPECT_EQ(scale.GetColor(10), kBlue);
    scale.DeleteSegments();
    EXPECT_EQ(scale.GetColor(10), kColorWhite);
}

TEST(ColorTransformTest, SegmentChannelsRoundAndKeepTheirLowByte) {
    // Black to white over (0, 1): a channel value far outside 0..255 converts without overflow.
    const CLinClrTransform grey(0, 1, 0x000000, 0xFFFFFF);
    struct Case {
        double x;
        COLORREF expected;
    } const cases[] = {
        {0, 0x000000},
        {1, 0xFFFFFF},
        {2, 0xFEFEFE},
        {-1, 0x010101},
        {1e30, 0xFFFFFF},
        {-1e30, 0x000000},
        {std::numeric_limits<double>::infinity(), 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grey.GetColor(c.x), c.expected) << c.x;
    // Halves away from zero: red 0.5 gives 1, red -0.5 gives -1 (low byte 0xFF).
    const CLinClrTransform half(0, 2, 0x000000, 0x000001);
    EXPECT_EQ(half.GetColor(1), 0x000001u);
    EXPECT_EQ(half.GetColor(-1), 0x0000FFu);
    EXPECT_EQ(half.GetColorOfFrom(), 0u);
    EXPECT_EQ(half.GetColorOfTo(), 1u);

    // Both ends count as inside, in either direction.
    const CLinClrTransform up(10, 20, 0, 0);
    const CLinClrTransform down(20, 10, 0, 0);
    for (auto [x, inUp, inDown] : {std::tuple{9.0, -1, 1}, {10.0, 0, 0}, {20.0, 0, 0}, {21.0, 1, -1}}) {
        EXPECT_EQ(up.LocateValue(x), inUp) << x;
        EXPECT_EQ(down.LocateValue(x), inDown) << x;
    }
    // Without channels every colour is white.
    EXPECT_EQ(CLinClrTransform().GetColor(0), kColorWhite);
}
