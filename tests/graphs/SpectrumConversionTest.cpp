// Detection factors and conversions, units of spectrum lines, the tolerance band, dB to
// linear, and the largest line of a spectrum stored in a real file.
#include "core/NumericUtils.h"
#include "graphs/data/SpectrumConversions.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Compares scaling, unit conversion, tolerance bands and dB conversion with expected values worked
// out here, mostly in double. The strictest tests compare bit patterns around the smallest normal
// float, and the others use small numbers that can be followed by hand. Several refused calls run
// on data with known contents, which must come through unchanged. The last test goes through the
// database: it stores a record, reopens the file and searches the cell found there, so the cell id
// and record id have to be carried across the reopening.
constexpr double kSpectrumConversionTwoPi = 6.283185307179586;

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal. The memcpy reads the bits
// without breaking the aliasing rules a pointer cast would break.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Lines around the narrowing's edges once multiplied by the factor: zero, subnormals, the
// neighbours of FLT_MIN / factor, the largest floats and infinity.
std::vector<float> EdgeLines(double factor) {
    std::vector<float> lines{0.0f, -0.0f, 1e-45f, -3e-39f, FLT_MAX, -FLT_MAX, INFINITY, 1.0f};
    // The input whose product with the factor is about FLT_MIN. Going 40 floats down first lets
    // the 80 steps up cover both sides of that edge, each with both signs. For a factor of 1000
    // the start is itself subnormal, near 1.18e-41.
    float v = float(FLT_MIN / factor);
    for (int i = 0; i < 40; ++i)
        v = std::nextafter(v, 0.0f);
    for (int i = 0; i < 80; ++i, v = std::nextafter(v, 1.0f)) {
        lines.push_back(v);
        lines.push_back(-v);
    }
    return lines;
}

} // namespace

TEST(SpectrumConversion, DetectionFactorsAndValues) {
    // Equal types give 1.0, and so does a pair with the unsupported type 0, so the factor alone
    // does not tell whether a conversion exists.
    EXPECT_EQ(GetDetectConversionFactor(2, 2), 1.0);
    EXPECT_EQ(GetDetectConversionFactor(0, 3), 1.0);
    EXPECT_EQ(GetDetectConversionFactor(1, 3), 2.8284271247461903);

    struct Case {
        int from, to;
        double expected;
    };
    // Type 1 to 2 is a factor √2 and 2 to 3 a factor 2, so 1 to 3 is their product 2√2 and the
    // ways back are the reciprocals. The pair 7, 7 succeeds because equal types need no factor,
    // although 7 is refused as the start of a real conversion below.
    const Case cases[] = {{1, 2, std::sqrt(2.0)},
                          {1, 3, 2 * std::sqrt(2.0)},
                          {2, 1, 1 / std::sqrt(2.0)},
                          {2, 3, 2},
                          {3, 1, 1 / (2 * std::sqrt(2.0))},
                          {3, 2, 0.5},
                          {2, 2, 1},
                          {7, 7, 1}};
    for (const Case& c : cases) {
        double v = 1;
        EXPECT_TRUE(ConvertDetectionValue(v, c.from, c.to));
        EXPECT_NEAR(v, c.expected, 1e-15) << c.from << "->" << c.to;
    }
    // Here the return value carries the refusal, and the value must still be the 5 it was before.
    // The first element spells out std::pair so that the braces after it can take the same type.
    for (auto [from, to] : {std::pair{0, 1}, {1, 4}, {7, 2}}) {
        double v = 5;
        EXPECT_FALSE(ConvertDetectionValue(v, from, to));
        EXPECT_EQ(v, 5);
    }
}

TEST(SpectrumConversion, ScalingByDetectionLeavesTheOtherTypes) {
    std::vector<float> lines{1.0f, 0.5f, 0.0f};
    EXPECT_TRUE(ScaleSpectrumByDetection(lines.data(), 3, 3));
    EXPECT_NEAR(lines[0], 2.828427f, 1e-6);
    EXPECT_NEAR(lines[1], 1.4142135f, 1e-6);
    EXPECT_EQ(lines[2], 0.0f);

    // ApplyDetectionFactor reports success for these types and changes nothing.
    // ScaleSpectrumByDetection is stricter in part: the calls further down show it refusing types
    // 0 and 10.
    for (int type : {1, 4, 7, 9}) {
        std::vector<float> kept{1.0f, 2.0f};
        EXPECT_TRUE(ApplyDetectionFactor(kept.data(), 2, type)) << type;
        EXPECT_EQ(kept, (std::vector<float>{1.0f, 2.0f})) << type;
    }
    // A result below the smallest normal float becomes 0.
    std::vector<float> tiny{5e-39f, 1.0f};
    // 5e-39 x √2 is about 7.07e-39, still under FLT_MIN (about 1.175e-38), so the line is flushed
    // to 0 and not kept as a subnormal.
    EXPECT_TRUE(ScaleSpectrumByDetection(tiny.data(), 2, 2));
    EXPECT_EQ(tiny[0], 0.0f);

    EXPECT_FALSE(ScaleSpectrumByDetection(nullptr, 3, 2));
    EXPECT_FALSE(ScaleSpectrumByDetection(lines.data(), 0, 2));
    EXPECT_FALSE(ScaleSpectrumByDetection(lines.data(), 3, 10));
    EXPECT_FALSE(ScaleSpectrumByDetection(lines.data(), 3, 0));

    double v = 1;
    EXPECT_TRUE(ScaleValueByDetection(v, 2));
    EXPECT_DOUBLE_EQ(v, std::sqrt(2.0));
    // Type 8 is accepted without scaling, so v stays at the √2 of the call before.
    EXPECT_TRUE(ApplyDetectionFactor(v, 8));
    EXPECT_DOUBLE_EQ(v, std::sqrt(2.0));
    EXPECT_FALSE(ScaleValueByDetection(v, 0));
}

TEST(SpectrumConversion, EveryLineNarrowsAsTheSafeNarrowingDoes) {
    // The same quantity: each line is exactly v x factor + offset before narrowing.
    const std::pair<k220::PhysicalUnit, k220::PhysicalUnit> pairs[] = {{k220::UnitRpm, k220::UnitHz},
                                                                       {k220::UnitHz, k220::UnitCps},
                                                                       {k220::UnitMPerS, k220::UnitMmPerS},
                                                                       {k220::UnitMmPerS, k220::UnitMPerS}};
    for (const auto& [from, to] : pairs) {
        double factor = 0, offset = 0;
        // The factor comes from the library itself, so this loop tests only the multiplication and
        // narrowing, not whether the factor is right.
        ASSERT_TRUE(k220::GetUnitConversion(from, to, factor, offset));
        const std::vector<float> in = EdgeLines(factor);
        std::vector<float> out = in;
        ASSERT_TRUE(ConvertSpectrumUnit(out.data(), int32_t(out.size()), 0, 1, from, to));
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(Bits(out[i]), Bits(DoubleToFloatSafe(double(in[i]) * factor + offset)))
                << in[i] << " x " << factor;
    }
    // One integration: lines at frequencies that bring the velocity across FLT_MIN in steps far
    // finer than a float's, so that some land just below it, where a float rounds up to FLT_MIN.
    double factor = 0, offset = 0;
    int32_t order = 0;
    ASSERT_TRUE(k220::GetUnitConversionWithIntegration(k220::UnitG, k220::UnitMmPerS, factor, offset, order));
    ASSERT_EQ(order, 1);
    const double f0 = factor / (kSpectrumConversionTwoPi * FLT_MIN) * (1 - 64 * std::ldexp(1.0, -30));
    const double df = f0 * std::ldexp(1.0, -30);
    // Every line starts at 1 g, so the result depends on the line's frequency alone.
    std::vector<float> velocity(128, 1.0f);
    ASSERT_TRUE(ConvertSpectrumUnit(velocity.data(), 128, f0, df, k220::UnitG, k220::UnitMmPerS));
    int zeroed = 0;
    for (int i = 0; i < 128; ++i) {
        const float expected = DoubleToFloatSafe(factor / (kSpectrumConversionTwoPi * (f0 + i * df)));
        ASSERT_EQ(Bits(velocity[size_t(i)]), Bits(expected)) << i;
        // Counts the lines whose double lies below FLT_MIN while a plain cast rounds it up to
        // FLT_MIN. On these, testing the float after the cast would miss the underflow.
        zeroed += expected == 0.0f && float(factor / (kSpectrumConversionTwoPi * (f0 + i * df))) == FLT_MIN;
    }
    EXPECT_GT(zeroed, 0); // the sweep did reach the rounding edge

    for (int type : {2, 3}) {
        // The scale has to be the same double the function multiplies by, since the comparison
        // below allows no rounding difference.
        const double scale = type == 2 ? std::sqrt(2.0) : 2 * std::sqrt(2.0);
        const std::vector<float> in = EdgeLines(scale);
        std::vector<float> out = in;
        ASSERT_TRUE(ScaleSpectrumByDetection(out.data(), int32_t(out.size()), type));
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(Bits(out[i]), Bits(DoubleToFloatSafe(double(in[i]) * scale)))
                << in[i] << " type " << type;
    }
}

TEST(SpectrumConversion, AccelerationToVelocityDividesByOmegaAndZeroesTheFirstLine) {
    // g to mm/s: one integration; 1 g = 9806.65 mm/s² before dividing by 2πf.
    const double f0 = 0, df = 2.5;
    std::vector<float> lines{3.0f, 1.0f, 2.0f, 0.5f};
    ASSERT_TRUE(ConvertReferenceLines(lines.data(), 4, f0, df, k220::UnitG, k220::UnitMmPerS));
    EXPECT_EQ(lines[0], 0.0f);
    for (int i = 1; i < 4; ++i) {
        const double in = std::vector<double>{3, 1, 2, 0.5}[size_t(i)];
        EXPECT_FLOAT_EQ(lines[size_t(i)], float(in * 9806.65 / (kSpectrumConversionTwoPi * (f0 + i * df)))) << i;
    }

    // Back again: a derivation multiplies by ω.
    std::vector<float> velocity{0.0f, 10.0f};
    ASSERT_TRUE(ConvertSpectrumUnit(velocity.data(), 2, 10, 10, k220::UnitMmPerS, k220::UnitMPerS2));
    EXPECT_EQ(velocity[0], float(0.0 * kSpectrumConversionTwoPi * 10));
    EXPECT_FLOAT_EQ(velocity[1], float(0.01 * kSpectrumConversionTwoPi * 20));

    // Displacement from acceleration: two integrations (ω²).
    std::vector<float> twice{0.0f, 1.0f};
    ASSERT_TRUE(ConvertSpectrumUnit(twice.data(), 2, 0, 10, k220::UnitMPerS2, k220::UnitMillimetre));
    EXPECT_FLOAT_EQ(twice[1], float(1000.0 / std::pow(kSpectrumConversionTwoPi * 10, 2)));

    // Same quantity: factor and offset only, the 0 Hz line kept.
    std::vector<float> temperature{0.0f, 100.0f};
    ASSERT_TRUE(ConvertSpectrumUnit(temperature.data(), 2, 0, 1, k220::UnitCelsius, k220::UnitFahrenheit));
    EXPECT_FLOAT_EQ(temperature[0], 32.0f);
    EXPECT_FLOAT_EQ(temperature[1], 212.0f);

    std::vector<float> kept{1.0f, 2.0f};
    // Equal units succeed without a change. A missing unit, units of unrelated quantities, a count
    // of 0 and a null pointer are refused, and the comparison at the end shows that no call wrote
    // to the lines.
    EXPECT_TRUE(ConvertSpectrumUnit(kept.data(), 2, 0, 1, k220::UnitG, k220::UnitG));
    EXPECT_FALSE(ConvertSpectrumUnit(kept.data(), 2, 0, 1, k220::UnitNone, k220::UnitG));
    EXPECT_FALSE(ConvertSpectrumUnit(kept.data(), 2, 0, 1, k220::UnitG, k220::UnitCelsius));
    EXPECT_FALSE(ConvertSpectrumUnit(kept.data(), 0, 0, 1, k220::UnitG, k220::UnitMmPerS));
    EXPECT_FALSE(ConvertSpectrumUnit(nullptr, 2, 0, 1, k220::UnitG, k220::UnitMmPerS));
    EXPECT_EQ(kept, (std::vector<float>{1.0f, 2.0f}));
}

TEST(SpectrumConversion, ToleranceBandTakesTheExtremesOfThreeLinesBeforeAndTwoAfter) {
    const std::vector<float> ref{1, 9, 2, 3, 8, 4, 5, 6, 0.5f, 7};
    // Both outputs must be empty when the call is made, so each successful call in this test gets
    // its own pair of vectors.
    std::vector<float> lower, upper;
    ASSERT_TRUE(BuildToleranceBand(ref.data(), 10, 1.0, 0.0, 50, 200, 3.0, lower, upper));
    ASSERT_EQ(lower.size(), 10u);
    ASSERT_EQ(upper.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (int j = std::max(0, i - 3); j <= std::min(9, i + 2); ++j) {
            lo = std::min(lo, 0.5f * ref[size_t(j)]);
            hi = std::max(hi, 2.0f * ref[size_t(j)]);
        }
        EXPECT_EQ(lower[size_t(i)], lo) << i;
        EXPECT_EQ(upper[size_t(i)], hi) << i;
    }
    // Line 5: lines 2 to 7 give the min 2 and the max 8; line 9 (value 7) not yet, line 1 (9) no more.
    EXPECT_EQ(lower[5], 1.0f);
    EXPECT_EQ(upper[5], 16.0f);

    // A tolerance below the spacing: the percentages alone.
    std::vector<float> lower2, upper2;
    ASSERT_TRUE(BuildToleranceCurves(ref.data(), 10, 2.0, 0.0, 100, 150, 1.5, lower2, upper2));
    EXPECT_EQ(lower2, ref);
    EXPECT_EQ(upper2[1], 13.5f);

    // A tolerance wider than the spectrum: every line gets the extremes of all.
    std::vector<float> lower3, upper3;
    // 1e12 Hz at a 1 Hz step is more lines than a 32-bit int can count, yet the window must end at
    // the spectrum's own first and last lines.
    ASSERT_TRUE(BuildToleranceBand(ref.data(), 10, 1.0, 0.0, 100, 100, 1e12, lower3, upper3));
    EXPECT_EQ(lower3, std::vector<float>(10, 0.5f));
    EXPECT_EQ(upper3, std::vector<float>(10, 9.0f));

    struct Refusal {
        const float* values;
        int count;
        double df, f0, low, high, tol;
    };
    // Each row spoils one argument of a call that would otherwise succeed, in the order of the
    // fields of Refusal.
    const Refusal refusals[] = {
        {nullptr, 10, 1, 0, 50, 200, 3},     {ref.data(), 0, 1, 0, 50, 200, 3},
        {ref.data(), 10, 0, 0, 50, 200, 3},  {ref.data(), 10, 1, -1, 50, 200, 3},
        {ref.data(), 10, 1, 0, -1, 200, 3},  {ref.data(), 10, 1, 0, 50, -1, 3},
        {ref.data(), 10, 1, 0, 50, 200, -1},
    };
    for (const Refusal& r : refusals) {
        std::vector<float> lo, hi;
        EXPECT_FALSE(BuildToleranceBand(r.values, r.count, r.df, r.f0, r.low, r.high, r.tol, lo, hi));
        EXPECT_TRUE(lo.empty() && hi.empty());
    }
    // An output already holding values is refused and kept.
    std::vector<float> held{42}, fresh;
    EXPECT_FALSE(BuildToleranceBand(ref.data(), 10, 1, 0, 50, 200, 3, held, fresh));
    EXPECT_EQ(held, std::vector<float>{42});
    EXPECT_TRUE(fresh.empty());
}

TEST(SpectrumConversion, DecibelsToLinearInTheClampedRange) {
    std::vector<float> db{0, 20, 40, 60};
    ASSERT_TRUE(DbToLinear(db.data(), 4, 1, 99, 1e-3f));
    EXPECT_EQ(db[0], 0.0f);
    EXPECT_FLOAT_EQ(db[1], 1e-2f);
    EXPECT_FLOAT_EQ(db[2], 1e-1f);
    EXPECT_FLOAT_EQ(db[3], 1.0f);

    std::vector<float> kept{20, 40};
    EXPECT_FALSE(DbToLinearRange(kept.data(), 2, 0, 1, 0.0f));
    EXPECT_FALSE(DbToLinearRange(kept.data(), 2, 1, 0, 1.0f));
    EXPECT_FALSE(DbToLinearRange(kept.data(), 0, 0, 1, 1.0f));
    EXPECT_FALSE(DbToLinearRange(nullptr, 2, 0, 1, 1.0f));
    EXPECT_EQ(kept, (std::vector<float>{20, 40}));
    ASSERT_TRUE(DbToLinearRange(kept.data(), 2, -5, 0, 2.0f));
    EXPECT_FLOAT_EQ(kept[0], 20.0f);
    EXPECT_EQ(kept[1], 40.0f);
}

class StoredSpectrumMaximum : public graphtest::GraphDbTest {};

TEST_F(StoredSpectrumMaximum, TheLowerOfTwoEqualMaximaInRpmFromTheReopenedFile) {
    CDataCellSpecType* cell = AddSpectrumCell();
    ASSERT_NE(cell, nullptr);
    cell->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(cell->InsertIntoDb());
    // The cell is looked up by this id after the reopening; the old pointer is not used again once
    // m_Db has been reset.
    const int32_t cellId = cell->GetId();
    // Lines at 5 + 0.5 i Hz; the two maxima at 6 and 8 Hz, a higher line at 10 Hz.
    DynSample lines[] = {{1, 0}, {2, 0}, {7, 0}, {3, 0}, {1, 0}, {2, 0},
                         {7, 0}, {4, 0}, {1, 0}, {0, 0}, {9, 0}};
    int32_t id = 0;
    ASSERT_TRUE(cell->StoreDynRecordValues(id, MsToFileTime(At(0)), 11, 0.5, 25, 0, 0, lines, 5.0f, 3, 0));
    m_Db.reset();
    Open();
    CDataCell* stored = m_Db->FindCell(cellId);
    ASSERT_NE(stored, nullptr);

    double amplitude = -1, frequency = -1;
    // The 9 at 10 Hz is out of range, so the two 7s compete and the one at 6 Hz wins. The results
    // come in the requested units: 7 mm/s is 0.007 m/s, and 6 Hz is 360 rpm.
    ASSERT_TRUE(
        FindSpectrumMaximum(stored, id, 5.5, 9.5, k220::UnitMPerS, amplitude, k220::UnitRpm, frequency));
    EXPECT_DOUBLE_EQ(amplitude, 0.007);
    EXPECT_DOUBLE_EQ(frequency, 360.0);
    // Both ends belong to the range: 10 Hz is the line.
    ASSERT_TRUE(
        FindSpectrumMaximum(stored, id, 6.5, 10, k220::UnitMmPerS, amplitude, k220::UnitHz, frequency));
    EXPECT_DOUBLE_EQ(amplitude, 9.0);
    EXPECT_DOUBLE_EQ(frequency, 10.0);

    // Values no successful search here would give, so the checks at the end show that none of the
    // refused calls wrote to its outputs.
    amplitude = frequency = -1;
    EXPECT_FALSE(
        FindSpectrumMaximum(stored, id, 10.1, 20, k220::UnitMmPerS, amplitude, k220::UnitHz, frequency));
    EXPECT_FALSE(FindSpectrumMaximum(stored, id, 9, 8, k220::UnitMmPerS, amplitude, k220::UnitHz, frequency));
    EXPECT_FALSE(
        FindSpectrumMaximum(stored, id, -1, 8, k220::UnitMmPerS, amplitude, k220::UnitHz, frequency));
    // The search converts only within one quantity: a velocity spectrum is not turned into
    // acceleration here, although ConvertSpectrumUnit does convert between the two.
    EXPECT_FALSE(FindSpectrumMaximum(stored, id, 5, 8, k220::UnitG, amplitude, k220::UnitHz, frequency));
    EXPECT_FALSE(FindSpectrumMaximum(stored, id, 5, 8, k220::UnitMmPerS, amplitude, k220::UnitG, frequency));
    EXPECT_FALSE(FindSpectrumMaximum(stored, 0, 5, 8, k220::UnitMmPerS, amplitude, k220::UnitHz, frequency));
    EXPECT_FALSE(
        FindSpectrumMaximum(stored, id + 7, 5, 8, k220::UnitMmPerS, amplitude, k220::UnitHz, frequency));
    EXPECT_FALSE(
        FindSpectrumMaximum(nullptr, id, 5, 8, k220::UnitMmPerS, amplitude, k220::UnitHz, frequency));
    EXPECT_EQ(amplitude, -1);
    EXPECT_EQ(frequency, -1);
}
