// The tolerance band of a reference spectrum: the vertical tolerances, the unit conversion and
// the widening of each line over the horizontal tolerance, against a plain window scan.
#include "model/cells/RefSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <random>

namespace {

std::unique_ptr<RefSpec> MakeRef(const std::vector<float>& lines, double stepHz, double tolHz,
                                 double plus = 150, double minus = 0) {
    auto ref = std::make_unique<RefSpec>();
    ref->StepHz = stepHz;
    ref->Tol_Hor_Hz = tolHz;
    ref->TolVer_Plus = plus;
    ref->TolVer_Minus = minus;
    for (float v : lines)
        ref->lines.Add(new SDS_FLOAT(v));
    return ref;
}

struct RefToleranceBands {
    bool ok = false;
    std::vector<float> values, lower, upper;
    float largest = -1;
};

RefToleranceBands Compute(const RefSpec& ref, const k220::PhysicalUnit& from = k220::UnitMmPerS,
              const k220::PhysicalUnit& to = k220::UnitMmPerS) {
    RefToleranceBands b;
    b.ok = ref.GetToleranceBands(from, to, b.values, b.lower, b.upper, b.largest);
    return b;
}

TEST(RefTolerance, WideningReachesWLinesBelowAndWMinusOneAbove) {
    const struct {
        double tolHz;
        std::vector<float> upper;
    } cases[] = {
        {0.5, {1.5f, 6.f, 3.f}}, // the spacing exceeds the tolerance: no widening
        {1.0, {1.5f, 6.f, 6.f}}, // w = 1: each line and the one below it
        {2.5, {6.f, 6.f, 6.f}},  // w = 2
        {1e9, {6.f, 6.f, 6.f}},  // a window wider than the spectrum
    };
    for (const auto& c : cases) {
        const RefToleranceBands b = Compute(*MakeRef({1, 4, 2}, 1.0, c.tolHz));
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.values, std::vector<float>({1, 4, 2})) << c.tolHz;
        EXPECT_EQ(b.upper, c.upper) << c.tolHz;
        EXPECT_EQ(b.lower, std::vector<float>(3, 0.f)) << c.tolHz;
        EXPECT_EQ(b.largest, 6.f) << c.tolHz;
    }
}

TEST(RefTolerance, LowerTakesTheSmallestAndUnitsConvert) {
    // 0.001 m/s lines asked in mm/s: the factor 1000 is applied before the tolerances.
    const RefToleranceBands b =
        Compute(*MakeRef({0.003f, 0.001f, 0.002f}, 2.0, 2.0, 200, 50), k220::UnitMPerS, k220::UnitMmPerS);
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.values.size(), 3u);
    EXPECT_NEAR(b.values[0], 3.f, 1e-5);
    EXPECT_NEAR(b.lower[0], 1.5f, 1e-5); // alone: w = 1 reaches line -1, which does not exist
    EXPECT_NEAR(b.lower[1], 0.5f, 1e-5);
    EXPECT_NEAR(b.lower[2], 0.5f, 1e-5); // line 1 is below
    EXPECT_NEAR(b.upper[1], 6.f, 1e-5);  // line 0's 6 reaches it
    EXPECT_NEAR(b.largest, 6.f, 1e-5);

    RefToleranceBands none = Compute(*MakeRef({1, 2}, 1, 0), k220::UnitMmPerS, k220::UnitHz);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.values.empty() && none.lower.empty() && none.upper.empty());
    EXPECT_EQ(none.largest, 0.f);
}

TEST(RefTolerance, NoSpacingOrNoLinesGiveTheLinesAsTheyAre) {
    const RefToleranceBands flat = Compute(*MakeRef({1, 4}, 0.0, 0.0));
    ASSERT_TRUE(flat.ok);
    EXPECT_EQ(flat.upper, std::vector<float>({1.5f, 6.f}));
    const RefToleranceBands empty = Compute(*MakeRef({}, 1.0, 5.0));
    ASSERT_TRUE(empty.ok);
    EXPECT_TRUE(empty.upper.empty());
    EXPECT_EQ(empty.largest, 0.f);
    // An unset line (the largest float) stays the largest float, not infinity.
    const RefToleranceBands max = Compute(*MakeRef({FLT_MAX}, 1.0, 0.0, 100));
    EXPECT_EQ(max.upper, std::vector<float>({FLT_MAX}));
}

TEST(RefTolerance, MatchesAPlainWindowScanOnNoise) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> amplitude(0.f, 10.f);
    std::vector<float> lines(500);
    for (float& v : lines)
        v = amplitude(random);
    for (double tol : {1.0, 3.7, 17.0, 250.0}) {
        const RefToleranceBands b = Compute(*MakeRef(lines, 1.0, tol, 120, 80));
        const size_t w = size_t(tol);
        for (size_t j = 0; j < lines.size(); ++j) {
            float hi = float(1.2 * double(lines[j])), lo = float(0.8 * double(lines[j]));
            for (size_t k = j > w ? j - w : 0; k < std::min(lines.size(), j + w); ++k) {
                hi = std::max(hi, float(1.2 * double(lines[k])));
                lo = std::min(lo, float(0.8 * double(lines[k])));
            }
            ASSERT_FLOAT_EQ(b.upper[j], hi) << tol << " " << j;
            ASSERT_FLOAT_EQ(b.lower[j], lo) << tol << " " << j;
        }
    }
}

} // namespace
