/*
 * Checks the numeric helpers against small tables of inputs and hand-worked results. Several tests
 * share one convention: DBL_MAX stands for "no value", so angle folding, polar conversion, the
 * validity check and the narrowing to float are each tested for how they treat it. The float range
 * functions report failure twice, by returning false and by writing 0 to their output. The tests
 * therefore preset outputs to -1 or reuse old results, so that a skipped write shows up. Expected
 * values are compared exactly where the result must be bit for bit, and with a tolerance where
 * trigonometry or roots round.
 */
#include "core/NumericUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
const double kNumericUtilsInf = std::numeric_limits<double>::infinity();

struct UnaryCase {
    double in;
    double out;
};

// Takes a plain function pointer, so it serves only functions from double to double. The
// comparison allows a few units in the last place, which absorbs rounding in the radian tables.
// NaN equals nothing, itself included, so NaN inputs cannot be rows here and are tested on their
// own.
void ExpectTable(double (*f)(double), std::initializer_list<UnaryCase> cases) {
    for (const UnaryCase& c : cases)
        EXPECT_DOUBLE_EQ(f(c.in), c.out) << "input " << c.in;
}

} // namespace

TEST(NumericUtils, RoundingIsHalfAwayFromZero) {
    // The ties tell this rule from rounding half to even, which would turn 2.5 into 2 and 0.5 into
    // 0. Both functions must agree on every row, one returning an int and the other a double.
    const UnaryCase cases[] = {{2.5, 3}, {-2.5, -3}, {-2.4, -2}, {2.4999, 2}, {0.5, 1}, {-0.5, -1}, {0, 0}};
    for (const UnaryCase& c : cases) {
        EXPECT_EQ(RoundToInt(c.in), int(c.out)) << c.in;
        EXPECT_EQ(RoundHalfAway(c.in), c.out) << c.in;
    }
    // The double version must not pass through an int: 1e300 has no fraction and comes back
    // unchanged.
    EXPECT_EQ(RoundHalfAway(1e300), 1e300);
    // Outside the int range the conversion would be undefined: it saturates.
    const std::pair<double, int> outside[] = {{DBL_MAX, INT_MAX},       {-DBL_MAX, INT_MIN},
                                              {2147483647.4, INT_MAX},  {2147483647.5, INT_MAX},
                                              {-2147483648.5, INT_MIN}, {kNumericUtilsInf, INT_MAX},
                                              {std::nan(""), 0}};
    for (const auto& [in, out] : outside)
        EXPECT_EQ(RoundToInt(in), out) << in;
    // Each side is 4294967295 long, so even the coordinate difference does not fit an int. The
    // diagonal is about 6.07e9 and saturates like the conversions above.
    EXPECT_EQ(PointDistance(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)), INT_MAX);
}

TEST(NumericUtils, AnglesFoldAndKeepTheNoValueMarker) {
    // DBL_MAX passes through as the marker, and infinity is turned into it. The last row is a
    // rounding trap: -1e-14 + 360 is nearer to 360 than to the double below it, so the sum becomes
    // exactly 360 and has to fold once more to 0.
    ExpectTable(NormalizeAngle360, {{-30, 330},
                                    {720, 0},
                                    {359.5, 359.5},
                                    {-720, 0},
                                    {DBL_MAX, DBL_MAX},
                                    {kNumericUtilsInf, DBL_MAX},
                                    {-1e-14, 0}});
    // Angles already in range come back bit for bit; the range's edges fold.
    for (const double in : {0.0, 1e-300, 123.456, std::nextafter(360.0, 0.0)})
        EXPECT_EQ(NormalizeAngle360(in), in) << in;
    // The range is half open, 0 up to but not including 360. The tiny negative on the next line
    // reaches 360 by rounding, and the exact comparison demands a true 0.
    EXPECT_EQ(NormalizeAngle360(360), 0);
    EXPECT_EQ(NormalizeAngle360(-1e-20), 0);
    EXPECT_TRUE(std::isnan(NormalizeAngle360(std::nan(""))));
    // The float no-value marker is an angle like any other here: callers that keep it test it.
    EXPECT_LT(NormalizeAngle360(double(FLT_MAX)), 360);
    // Only an input of exactly 360 stays 360. Other full turns such as 720 and -360 still become
    // 0, and the rest fold as usual: -450 + 720 = 270.
    ExpectTable(NormalizeAngle360Keeping360, {{-360, 0},
                                              {720, 0},
                                              {-450, 270},
                                              {360, 360},
                                              {0, 0},
                                              {-90, 270},
                                              {725, 5},
                                              {45.5, 45.5},
                                              {-1080, 0}});
    // The range includes -180 and excludes 180, so 540 - 720 = -180 and 180 itself changes sign.
    ExpectTable(NormalizeAngle180,
                {{180, -180}, {-181, 179}, {540, -180}, {179.5, 179.5}, {-180, -180}, {DBL_MAX, DBL_MAX}});
    // Full turns depend on the sign here: -360 gives 2π while 360 gives 0. Other angles fold
    // first, so -450 becomes 270 degrees, which is 3π/2.
    ExpectTable(DegToRadNormalized, {{-90, 3 * kPi / 2},
                                     {-360, 2 * kPi},
                                     {0, 0},
                                     {360, 0},
                                     {450, kPi / 2},
                                     {-450, 3 * kPi / 2},
                                     {180, kPi}});
    // The arguments are x, then y, the reverse of std::atan2.
    EXPECT_DOUBLE_EQ(VectorAngleDeg(0, 1), 90);
    EXPECT_DOUBLE_EQ(VectorAngleDeg(-1, 0), 180);
}

TEST(NumericUtils, PolarAndCartesianForms) {
    double x = 0, y = 0;
    PolarToCartesian(2, 90, x, y);
    // The cosine of the double nearest to π/2 is about 6e-17 rather than 0, hence a tolerance
    // instead of equality.
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_DOUBLE_EQ(y, 2);
    // A marker in either input, or an infinite phase, must mark both outputs, so that a half-valid
    // point cannot appear.
    for (const auto& [amp, phase] :
         {std::pair{DBL_MAX, 10.0}, std::pair{1.0, DBL_MAX}, std::pair{1.0, kNumericUtilsInf}}) {
        PolarToCartesian(amp, phase, x, y);
        EXPECT_EQ(x, DBL_MAX);
        EXPECT_EQ(y, DBL_MAX);
    }
    // Only the upper marker passes through: -DBL_MAX is computed with.
    PolarToCartesian(1, -DBL_MAX, x, y);
    // x still holds DBL_MAX from the loop, so this also shows that the call wrote a new value.
    // With amplitude 1 that value is a cosine, at most 1 in size.
    EXPECT_NE(x, DBL_MAX);
    EXPECT_LE(std::fabs(x), 1.0);

    double mag = 0, angle = 0;
    CartesianToPolar(-3, -4, mag, angle);
    EXPECT_DOUBLE_EQ(mag, 5);
    // The angle keeps the sign of atan2, about -126.87 degrees here, and is not folded to 0..360.
    EXPECT_DOUBLE_EQ(angle, std::atan2(-4.0, -3.0) * 57.29577951308232);
    CartesianToPolar(1, DBL_MAX, mag, angle);
    EXPECT_EQ(mag, DBL_MAX);
    EXPECT_EQ(angle, DBL_MAX);
}

TEST(NumericUtils, ResolveTwoDirectionsSolvesThePair) {
    struct Case {
        double a, dir1, c, dir2;
    };
    // The solution is checked by putting it back into both equations: u * sin(dir) + v * cos(dir)
    // must equal the negated reading. For the first row, direction 0 gives v = -1 and direction 90
    // gives u = -2.
    for (const Case& k :
         {Case{1, 0, 2, 90}, Case{-3, 45, 1.5, 135}, Case{2, 30, 5, 300}, Case{1, -90, 4, 10}}) {
        double u = 0, v = 0;
        ResolveTwoDirections(k.a, k.dir1, k.c, k.dir2, u, v);
        const double b = k.dir1 * kPi / 180, d = k.dir2 * kPi / 180;
        EXPECT_NEAR(-k.a, u * std::sin(b) + v * std::cos(b), 1e-12);
        EXPECT_NEAR(-k.c, u * std::sin(d) + v * std::cos(d), 1e-12);
    }
    double u = 0, v = 0;
    // Directions a half or full turn apart leave the two equations without a unique solution. The
    // readings then come back unchanged and without the sign change of the solved case.
    for (double dir2 : {30.0, 210.0, -150.0}) { // parallel or opposite: the plain readings
        ResolveTwoDirections(7, 30, 8, dir2, u, v);
        EXPECT_EQ(u, 7) << dir2;
        EXPECT_EQ(v, 8) << dir2;
    }
}

TEST(NumericUtils, DistancesAndGeometry) {
    EXPECT_EQ(PointDistance(QPoint(0, 0), QPoint(3, 4)), 5);
    EXPECT_EQ(PointDistance(QPoint(0, 0), QPoint(1, 1)), 1); // truncated
    EXPECT_DOUBLE_EQ(PointDistanceF(QPoint(0, 0), QPoint(1, 1)), std::sqrt(2.0));
    // The squares do not overflow for far-apart points.
    EXPECT_EQ(PointDistance(QPoint(-60000, 0), QPoint(60000, 0)), 120000);
    EXPECT_DOUBLE_EQ(PointDistanceDbl(1, 1, 4, 5), 5);
    EXPECT_DOUBLE_EQ(PointDistanceDblPt(QPointF(1, 1), QPointF(4, 5)), 5);
    EXPECT_DOUBLE_EQ(Magnitude(3, 4), 5);
    EXPECT_DOUBLE_EQ(Midpoint(3, 4), 3.5);
    EXPECT_DOUBLE_EQ(Square(-3), 9);
    EXPECT_EQ(AbsF(-2.5f), 2.5f);
    EXPECT_DOUBLE_EQ(CircumRadius(QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1)), 1);
    // In a right triangle the hypotenuse is the diameter of the circle: legs 6 and 8 give 10, so
    // the radius is 5.
    EXPECT_DOUBLE_EQ(CircumRadius(QPointF(0, 0), QPointF(6, 0), QPointF(0, 8)), 5);
    // Points on one line have no circle through them. The result is then infinite or NaN, so a
    // caller must test it before use.
    EXPECT_FALSE(std::isfinite(CircumRadius(QPointF(0, 0), QPointF(1, 1), QPointF(2, 2))));
}

TEST(NumericUtils, RangeStatistics) {
    std::vector<float> hundred(100, 2.0f);
    struct Case {
        int first, last;
        bool ok;
        float sum;
    };
    const float v[] = {1, -2, 3, -4};
    // Both bounds are inclusive. A negative first is raised to 0 and a last past the end is
    // lowered to 3: -5..1 gives 1 + 4 = 5, and 2..100 gives 9 + 16 = 25. A negative last, a first
    // past the end or reversed bounds fail.
    const Case sums[] = {
        {0, 3, true, 30},  {1, 2, true, 13},   {-5, 1, true, 5}, {2, 100, true, 25},
        {2, -1, false, 0}, {-2, -1, false, 0}, {4, 7, false, 0}, {3, 1, false, 0},
    };
    for (const Case& c : sums) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        float sum = -1;
        EXPECT_EQ(SumOfSquares(v, 4, c.first, c.last, sum), c.ok);
        EXPECT_EQ(sum, c.sum);
    }
    float out = -1;
    EXPECT_FALSE(SumOfSquares(nullptr, 4, 0, 3, out));
    EXPECT_EQ(out, 0);

    EXPECT_TRUE(RmsOfRange(hundred.data(), 100, -5, 1000, out));
    EXPECT_FLOAT_EQ(out, 2);
    EXPECT_TRUE(RmsOfRange(v, 4, 0, -1, out)); // a negative last means the last value
    EXPECT_FLOAT_EQ(out, std::sqrt(30.0f / 4));
    EXPECT_FALSE(RmsOfRange(v, 4, 3, 1, out));
    EXPECT_EQ(out, 0); // not 0/0
    // The divisor replaces the number of values: (1 + 4) / 10 = 0.5, where the count would give
    // 2.5.
    EXPECT_TRUE(RmsOfRangeWithDivisor(v, 4, 0, 1, 10, out));
    EXPECT_FLOAT_EQ(out, std::sqrt(0.5f));

    struct MinMaxCase {
        int first, last;
        bool ok;
        float max, min, peak, span;
    };
    // Peak is the value of largest magnitude with its sign kept, and span is max - min: over 0..3
    // they are -4 and 3 - (-4) = 7. Unlike SumOfSquares, these functions refuse a negative first
    // instead of raising it, while a last past the end is still lowered.
    const MinMaxCase ranges[] = {
        {0, 3, true, 3, -4, -4, 7}, {0, 2, true, 3, -2, 3, 5}, {2, 50, true, 3, -4, -4, 7},
        {-1, 2, false, 0, 0, 0, 0}, {3, 2, false, 0, 0, 0, 0}, {4, 9, false, 0, 0, 0, 0},
    };
    for (const MinMaxCase& c : ranges) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        float max = -1, min = -1, peak = -1, span = -1;
        EXPECT_EQ(FloatRangeMax(v, 4, c.first, c.last, max), c.ok);
        EXPECT_EQ(max, c.max);
        // Reset, because FloatRangeMax has just left the expected value in it.
        max = -1;
        EXPECT_EQ(FloatRangeMinMax(v, 4, c.first, c.last, min, max), c.ok);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(FloatRangePeak(v, 4, c.first, c.last, peak), c.ok);
        EXPECT_EQ(peak, c.peak);
        EXPECT_EQ(FloatRangeSpan(v, 4, c.first, c.last, span), c.ok);
        EXPECT_EQ(span, c.span);
    }
    // At equal magnitude the positive value wins, even when the negative one comes first.
    const float tie[] = {-3, 3}, larger[] = {-4, 3};
    float peak = 0;
    EXPECT_TRUE(FloatRangePeak(tie, 2, 0, 1, peak));
    EXPECT_EQ(peak, 3);
    EXPECT_TRUE(FloatRangePeak(larger, 2, 0, 1, peak));
    EXPECT_EQ(peak, -4);

    const double d[] = {-1, 5, 2};
    double m = 0;
    EXPECT_TRUE(DoubleArrayMax(d, 3, m));
    EXPECT_EQ(m, 5);
    EXPECT_TRUE(DoubleArrayMin(d, 3, m));
    EXPECT_EQ(m, -1);
    // An array holding nothing but the opposite extreme reports false, as an empty or null one
    // does. False thus means "no usable result", not just "no data".
    const double lowest[] = {-DBL_MAX}, highest[] = {DBL_MAX};
    EXPECT_FALSE(DoubleArrayMax(lowest, 1, m));
    EXPECT_FALSE(DoubleArrayMin(highest, 1, m));
    EXPECT_FALSE(DoubleArrayMax(d, 0, m));
    EXPECT_FALSE(DoubleArrayMin(nullptr, 3, m));
}

TEST(NumericUtils, PeakTests) {
    struct Case {
        std::vector<float> values;
        int n;
        int order;
    };
    // The order is one more than the number of strictly falling steps found on both sides of index
    // n, up to 4, and 0 if there is no such step. In {1, 2, 3, 4, 3, 2, 2} the third step on the
    // right is 2 to 2, so the order is 3. An edge index has no neighbour on one side and gives 0,
    // as does an index outside the array.
    const Case cases[] = {
        {{1, 2, 3, 4, 3, 2, 1}, 3, 4},
        {{1, 3, 4, 3, 1}, 2, 3},
        {{3, 4, 4}, 1, 0},
        {{1, 2, 1}, 1, 2},
        {{1, 2, 3, 4, 3, 2, 2}, 3, 3},
        {{1, 2, 3, 4, 3, 2, 1}, 0, 0},
        {{1, 2, 1}, 3, 0},
        {{1, 2, 1}, -1, 0},
        {{2, 2, 3, 4, 3, 2, 1, 0}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " size=" << c.values.size());
        const int count = int(c.values.size());
        EXPECT_EQ(PeakOrder(c.values.data(), count, c.n), c.order);
        // A wide peak also passes as a narrower one: order 4 satisfies kinds 2, 3 and 4.
        for (int kind = 2; kind <= 4; ++kind)
            EXPECT_EQ(IsPeakOfWidth(c.values.data(), count, c.n, kind), c.order >= kind) << "kind " << kind;
    }
    const float p[] = {1, 2, 1};
    // Kinds outside 2..4 are refused even though the middle value is a peak.
    EXPECT_FALSE(IsPeakOfWidth(p, 3, 1, 1));
    EXPECT_FALSE(IsPeakOfWidth(p, 3, 1, 5));
}

TEST(NumericUtils, PeakRmsAtFrequencyChoosesTheLine) {
    // Lines 1 Hz apart from 0 Hz: three-point peaks at lines 1 and 3, a five-point peak at line 8.
    const float v[] = {0, 3, 1, 4, 1, 0, 1, 2, 5, 2, 1, 1};
    const int n = 12;
    const float peak1 = std::sqrt((0.0f + 9 + 1) / 2);
    const float peak3 = std::sqrt((1.0f + 16 + 1) / 2);
    const float peak8 = std::sqrt((1.0f + 4 + 25 + 4 + 1) / 2);
    struct Case {
        double frequency;
        bool ok;
        float rms;
    };
    // The position is (frequency - start) / spacing. A fraction under 0.05 keeps the lower line
    // and one near 1 takes the upper; in between, the higher of the two lines is used. The chosen
    // line must then be a peak itself. The position for 1e300 fits no int, so it has to be
    // rejected before any conversion.
    const Case cases[] = {
        {0.05, true, peak1}, // fraction exactly 0.05: the higher of lines 0 and 1
        {0.04, false, 0},    // keeps line 0, which has no room for a window
        {0.96, true, peak1}, // takes line 1
        {3.0, true, peak3},  // on the line
        {3.04, true, peak3}, // keeps line 3
        {2.97, true, peak3}, // takes line 3
        {2.5, true, peak3},  // lines 2 and 3: 3 is higher
        {3.5, true, peak3},  // lines 3 and 4: 3 is higher
        {7.5, true, peak8},  // lines 7 and 8
        {8.5, true, peak8},  // lines 8 and 9
        {7.0, false, 0},     // line 7 is no peak
        {11.5, false, 0},    // line 12 does not exist
        {-0.5, false, 0},    // below the first line
        {20.0, false, 0},    // past the last line
        {1e300, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        float rms = -1;
        EXPECT_EQ(PeakRmsAtFrequency(v, n, c.frequency, 1, 0, 2, rms), c.ok);
        EXPECT_FLOAT_EQ(rms, c.rms);
    }
    float rms = -1;
    EXPECT_TRUE(PeakRmsAtFrequency(v, n, 11.5, 0.5, 10, 2, rms)); // start 10 Hz, 0.5 Hz apart: line 3
    EXPECT_FLOAT_EQ(rms, peak3);
    // A spacing of 0 would divide by zero and NaN has no position, so both are refused. The output
    // drops from the previous peak value to 0.
    EXPECT_FALSE(PeakRmsAtFrequency(v, n, 11.5, 0, 10, 2, rms));
    EXPECT_EQ(rms, 0);
    EXPECT_FALSE(PeakRmsAtFrequency(v, n, 11.5, std::nan(""), 10, 2, rms));
}

TEST(NumericUtils, ScaleByAngularFrequency) {
    struct Case {
        int order;
        int kind;
        double factor; // at ω = 2
    };
    // Positive orders divide by ω or ω², negative ones multiply, and anything beyond two steps,
    // like 0, maps to kind 0, which changes nothing.
    for (const Case& c :
         {Case{1, 1, 0.5}, Case{2, 2, 0.25}, Case{-1, 3, 2}, Case{-2, 4, 4}, Case{0, 0, 1}, Case{3, 0, 1}}) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(AngularScalingKind(c.order), c.kind);
        // Lines at 0, 1/(2π) and 2/(2π) Hz: ω = 0, 1, 2.
        float values[] = {3, 3, 3};
        ScaleByAngularFrequency(0, 1 / 6.283185307179586, c.kind, 3, values);
        const bool integrating = c.kind == 1 || c.kind == 2;
        // Dividing by ω = 0 is replaced by a result of 0. The multiplying kinds reach 0 by
        // themselves, and kind 0 leaves the 3 alone.
        EXPECT_EQ(values[0], integrating ? 0.0f : (c.kind == 0 ? 3.0f : 0.0f));
        EXPECT_FLOAT_EQ(values[1], 3);
        EXPECT_FLOAT_EQ(values[2], 3 * float(c.factor));
    }
    // A line below 0 Hz is zeroed when dividing, not scaled by a negative ω.
    float negative[] = {3};
    ScaleByAngularFrequency(-1, 1, 1, 1, negative);
    EXPECT_EQ(negative[0], 0);
}

TEST(NumericUtils, BitsPowersAndVersions) {
    EXPECT_TRUE(TestBit(0x80000000u, 31));
    EXPECT_TRUE(TestBit(0x2u, 33)); // mod 32
    EXPECT_FALSE(TestBit(0x2u, 0));
    uint32_t mask = 0;
    // 35 mod 32 is 3, so bit 3 is set. Shifting a 32-bit value by 32 or more is undefined, which
    // makes the reduction necessary.
    SetMaskBit(mask, 35, true);
    EXPECT_EQ(mask, 0x8u);
    SetMaskBit(mask, 31, true);
    SetMaskBit(mask, 3, false);
    EXPECT_EQ(mask, 0x80000000u);

    for (const auto& [n, expected] : {std::pair<int64_t, bool>{1, true},
                                      {2, true},
                                      {1024, true},
                                      {0, false},
                                      {-2, false},
                                      {6, false},
                                      {int64_t(1) << 62, true}})
        EXPECT_EQ(IsPowerOfTwo(n), expected) << n;

    // Fractions round up to negative powers (0.3 to 0.5), exact powers stay, and zero or negative
    // input gives 1.
    ExpectTable(NextPowerOfTwo,
                {{1000, 1024}, {1024, 1024}, {0.3, 0.5}, {1, 1}, {0, 1}, {-5, 1}, {1025, 2048}});
    // The last three parts take two decimal digits each: 3 01 02 04.
    EXPECT_EQ(PackVersionNumber(3, 1, 2, 4), 3010204);
}

TEST(NumericUtils, DoubleToFloatSafeKeepsTheMarker) {
    struct Case {
        double in;
        float out;
    };
    // Values below FLT_MIN become 0 although a float could hold 1e-40 as a subnormal. DBL_MAX maps
    // to FLT_MAX, while a real overflow such as 1e39 becomes infinity, so the two stay
    // distinguishable.
    const Case cases[] = {
        {1e-40, 0.0f},     {-1e-40, 0.0f},      {DBL_MAX, FLT_MAX}, {-DBL_MAX, -FLT_MAX},
        {1e39, HUGE_VALF}, {-1e39, -HUGE_VALF}, {1.5, 1.5f},        {double(FLT_MIN), FLT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleToFloatSafe(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(DoubleToFloatSafe(std::nan(""))));
}

TEST(NumericUtils, AlmostEqual) {
    EXPECT_TRUE(AlmostEqual(1.0, 1.0 + DBL_EPSILON, 2));
    // The third argument widens the tolerance: a gap of eight epsilons fails with 2 and passes
    // with 10.
    EXPECT_FALSE(AlmostEqual(1.0, 1.0 + 8 * DBL_EPSILON, 2));
    EXPECT_TRUE(AlmostEqual(1.0, 1.0 + 8 * DBL_EPSILON, 10));
    EXPECT_TRUE(AlmostEqual(0.0, 1e-309, 1)); // closer than DBL_MIN
    EXPECT_FALSE(AlmostEqual(0.0, 1e-300, 1));
}

TEST(NumericUtils, GuidStringsAreNewLowerCaseWithoutBraces) {
    // Anchored at both ends, so braces or upper-case digits make the match fail.
    const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString guid = CreateGuidString();
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 20);
}

TEST(NumericUtils, ValidNonNegative) {
    EXPECT_TRUE(IsValidNonNegative(0.0));
    EXPECT_TRUE(IsValidNonNegative(-0.0));
    EXPECT_TRUE(IsValidNonNegative(1e300));
    EXPECT_FALSE(IsValidNonNegative(-0.001));
    // The no-value marker is not a valid number, though the large 1e300 is. Negative zero passes
    // because it compares equal to 0.
    EXPECT_FALSE(IsValidNonNegative(DBL_MAX));
    EXPECT_FALSE(IsValidNonNegative(std::nan("")));
    EXPECT_FALSE(IsValidNonNegative(-std::numeric_limits<double>::infinity()));
}
