/*
 * Converts small arrays of spectrum, complex, order and plain value samples between units and
 * detection types and compares the floats with formulas worked out in double. A table drives the
 * four converters: each row holds a call and its expected outcome, and one loop runs it on freshly
 * filled arrays and finds out which array changed. Another test holds the order path to the result
 * of the spectrum path. The last one compares a bounded normal draw with a hand-written generator;
 * engine and distribution carry state between draws, so rejected draws count as well.
 */
#include "model/cells/ValueArrayConversion.h"
#include "support/TestSupport.h"

#include "core/NumericUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using namespace k220;

namespace {

constexpr double kValueArrayConversionTwoPi = 6.283185307179586;
constexpr double kInf = std::numeric_limits<double>::infinity();

// One conversion on fresh lines: amplitudes 1, 2, 3, 4 at 0, 10, 20, 30 Hz (orders 0,
// 1, 2, 3 at 10 Hz), phases 45, 300, 0, 90.
struct ValueArrayConversionCase {
    const char* what;
    std::function<bool(DynSample*, PhaseSample*, OrderLineSample*)> run;
    bool result;
    // Expected amplitude and phase of line i, from the original amplitude a, phase p and
    // frequency f; null: nothing changes.
    std::function<double(double a, double f)> amplitude;
    std::function<double(double p)> phase;
};

const double kAmplitudes[4] = {1, 2, 3, 4};
// With these phases a shift leaves the range on either side: 45 - 90 folds to 315 and 300 + 90
// folds to 30.
const double kPhases[4] = {45, 300, 0, 90};

} // namespace

// For a sine, code 1 to 3 is RMS to peak-to-peak, 2·√2, and 2 to 3 is a plain 2. Equal codes and
// pairs with a code outside 1 to 3 give 1 without an error; refusing codes such as 0 or 10 is left
// to the converters. The comparison is exact, so the literals need all their digits.
TEST(ValueArrayConversion, DetectionFactors) {
    struct Factor {
        int from, to;
        double factor;
    };
    for (const Factor& f :
         {Factor{1, 2, 1.4142135623730951}, Factor{1, 3, 2.8284271247461903},
          Factor{2, 1, 0.7071067811865475}, Factor{2, 3, 2}, Factor{3, 1, 0.35355339059327373},
          Factor{3, 2, 0.5}, Factor{2, 2, 1}, Factor{0, 3, 1}, Factor{1, 4, 1}, Factor{7, 9, 1}})
        EXPECT_EQ(GetDetectConversionFactor(f.from, f.to), f.factor) << f.from << " -> " << f.to;
}

TEST(ValueArrayConversion, ConvertersByTheirCases) {
    const double sqrt8 = 2.8284271247461903;
    // Captured by copy, because the returned function runs later, in the loop, when the parameters
    // of this call are gone.
    auto spectrum = [](PhysicalUnit from, int fd, PhysicalUnit to, int td, int count = 4) {
        return [=](DynSample* d, PhaseSample*, OrderLineSample*) {
            return ConvertSpectrumLines(d, count, 0, 10, from, fd, to, td);
        };
    };
    auto complex = [](PhysicalUnit from, int fd, PhysicalUnit to, int td) {
        return [=](DynSample*, PhaseSample* p, OrderLineSample*) {
            return ConvertComplexLines(p, 4, 0, 10, from, fd, to, td);
        };
    };
    // A line stands at its order times 10 Hz, here 0, 10, 20 and 30 Hz as in the spectrum, so the
    // same formulas serve both. Reversed turns the sign of the phase shift and leaves the
    // amplitudes alone.
    auto orders = [](PhysicalUnit from, int fd, PhysicalUnit to, int td, bool reversed) {
        return [=](DynSample*, PhaseSample*, OrderLineSample* o) {
            return ConvertOrderLines(o, 4, from, fd, to, td, 10, reversed);
        };
    };
    // This converter is given no frequency, so its rows hold no integration. An offset comes
    // before the detection factor: 1 °C is 33.8 °F, times 2.828 is 95.6.
    auto values = [](PhysicalUnit from, int fd, PhysicalUnit to, int td) {
        return [=](DynSample* d, PhaseSample*, OrderLineSample*) {
            return ConvertValueArray(d, 4, from, fd, to, td);
        };
    };
    auto fold = [](double shift) { return [=](double p) { return NormalizeAngle360(p + shift); }; };
    const auto keep = [](double p) { return p; };
    // Integrating divides by 2πf, deriving multiplies by it, and the unit factor comes on top: 2
    // m/s² at 10 Hz is 2 · 1000 / 62.83 = 31.83 mm/s. At 0 Hz that division has no finite result,
    // so the line is set to 0. A phase turns by 90° for each step.
    const ValueArrayConversionCase cases[] = {
        {"equal units and types, no array",
         [](DynSample*, PhaseSample*, OrderLineSample*) {
             // Equal units and types need no work and succeed whatever else is passed: a null
             // array, a count of -1, UnitNone and detection 0 all pass here, though later rows
             // refuse UnitNone and detection 0.
             return ConvertSpectrumLines(nullptr, 4, 0, 1, UnitG, 1, UnitG, 1) &&
                    ConvertComplexLines(nullptr, 4, 0, 1, UnitG, 7, UnitG, 7) &&
                    ConvertOrderLines(nullptr, 4, UnitNone, 0, UnitNone, 0, 1, false) &&
                    ConvertValueArray(nullptr, -1, UnitG, 1, UnitG, 1);
         },
         true, nullptr, nullptr},
        {"different units, no array",
         [](DynSample*, PhaseSample*, OrderLineSample*) {
             // Joined with || so that a single wrong success fails the row, which expects false.
             return ConvertSpectrumLines(nullptr, 4, 0, 1, UnitG, 1, UnitMPerS2, 1) ||
                    ConvertComplexLines(nullptr, 4, 0, 1, UnitG, 1, UnitG, 2) ||
                    ConvertOrderLines(nullptr, 4, UnitG, 1, UnitMPerS2, 1, 1, false) ||
                    ConvertValueArray(nullptr, 4, UnitG, 1, UnitMPerS2, 1);
         },
         false, nullptr, nullptr},
        {"count 0", spectrum(UnitG, 1, UnitMPerS2, 1, 0), true, nullptr, nullptr},
        {"undefined source unit", spectrum(UnitNone, 1, UnitMPerS2, 1), false, nullptr, nullptr},
        {"undefined target unit", complex(UnitG, 1, UnitNone, 1), false, nullptr, nullptr},
        {"detection 0", orders(UnitG, 0, UnitG, 1, false), false, nullptr, nullptr},
        {"detection 10", values(UnitG, 1, UnitG, 10), false, nullptr, nullptr},
        {"units that do not convert", spectrum(UnitG, 1, UnitCelsius, 1), false, nullptr, nullptr},
        {"RMS to P-P, spectrum", spectrum(UnitG, 1, UnitG, 3), true,
         [=](double a, double) { return a * sqrt8; }, keep},
        {"RMS to P-P, complex: phases stay", complex(UnitG, 1, UnitG, 3), true,
         [=](double a, double) { return a * sqrt8; }, keep},
        {"crest to max: no factor", complex(UnitG, 4, UnitG, 7), true, [](double a, double) { return a; },
         keep},
        {"one integration, spectrum: 0 Hz becomes 0", spectrum(UnitMPerS2, 1, UnitMmPerS, 1), true,
         [](double a, double f) { return f <= 0 ? 0 : a * 1000 / (kValueArrayConversionTwoPi * f); }, keep},
        {"one integration, complex: -90°", complex(UnitMPerS2, 1, UnitMPerS, 1), true,
         [](double a, double f) { return f <= 0 ? 0 : a / (kValueArrayConversionTwoPi * f); }, fold(-90)},
        {"one derivation, complex: +90°", complex(UnitMPerS, 1, UnitMPerS2, 1), true,
         [](double a, double f) { return a * (kValueArrayConversionTwoPi * f); }, fold(90)},
        {"two integrations, complex: -180°", complex(UnitMPerS2, 1, UnitMetre, 2), true,
         [](double a, double f) {
             // The detection change is applied along with the unit: RMS to peak adds the factor
             // √2, so 2 at 10 Hz becomes 2 · 1.41421 / 3947.8, about 0.000716.
             const double w = kValueArrayConversionTwoPi * f;
             return f <= 0 ? 0 : a * 1.4142135623730951 / (w * w);
         },
         fold(-180)},
        {"one integration, orders", orders(UnitMPerS2, 1, UnitMPerS, 1, false), true,
         [](double a, double f) { return f <= 0 ? 0 : a / (kValueArrayConversionTwoPi * f); }, fold(-90)},
        {"one integration, reversed orders: +90°", orders(UnitMPerS2, 1, UnitMPerS, 1, true), true,
         [](double a, double f) { return f <= 0 ? 0 : a / (kValueArrayConversionTwoPi * f); }, fold(90)},
        {"one derivation, reversed orders: -90°", orders(UnitMPerS, 1, UnitMPerS2, 1, true), true,
         [](double a, double f) { return a * (kValueArrayConversionTwoPi * f); }, fold(-90)},
        {"two derivations, reversed orders: +180°", orders(UnitMetre, 1, UnitMPerS2, 1, true), true,
         [](double a, double f) {
             const double w = kValueArrayConversionTwoPi * f;
             return a * (w * w);
         },
         fold(180)},
        {"values with an offset before the detection", values(UnitCelsius, 1, UnitFahrenheit, 3), true,
         [=](double a, double) { return (a * 1.8 + 32) * sqrt8; }, keep},
        {"values of one unit to P-P", values(UnitG, 2, UnitG, 3), true,
         [](double a, double) { return a * 2; }, keep},
    };
    for (const ValueArrayConversionCase& c : cases) {
        SCOPED_TRACE(c.what);
        DynSample dyn[4];
        PhaseSample phase[4];
        OrderLineSample order[4];
        for (int i = 0; i < 4; ++i) {
            dyn[i] = {float(kAmplitudes[i]), uint8_t(i + 1)};
            phase[i] = {float(kAmplitudes[i]), float(kPhases[i]), uint8_t(i + 1)};
            order[i] = {float(kAmplitudes[i]), float(kPhases[i]), 7.0f, 8.0f, float(i), uint8_t(i + 1)};
        }
        EXPECT_EQ(c.run(dyn, phase, order), c.result);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const double f = 10.0 * i; // spectrum and complex lines at 10 Hz steps, orders i at 10 Hz
            const float a =
                c.amplitude ? DoubleToFloatSafe(c.amplitude(kAmplitudes[i], f)) : float(kAmplitudes[i]);
            const float p = c.phase ? float(c.phase(kPhases[i])) : float(kPhases[i]);
            // Each run converts one of the three arrays; the others must stay as they were.
            const bool dynChanged = dyn[i].value != float(kAmplitudes[i]);
            const bool phaseChanged =
                phase[i].amplitude != float(kAmplitudes[i]) || phase[i].phase != float(kPhases[i]);
            const bool orderChanged =
                order[i].amplitude != float(kAmplitudes[i]) || order[i].phase != float(kPhases[i]);
            // The row does not say which array it converts, so values are compared only where a
            // line differs from its start values; the check after the loop catches a converter
            // that did nothing.
            if (dynChanged) {
                EXPECT_EQ(testsupport::Unpacked(dyn[i].value), a);
            }
            if (phaseChanged) {
                EXPECT_EQ(testsupport::Unpacked(phase[i].amplitude), a);
                EXPECT_EQ(testsupport::Unpacked(phase[i].phase), p);
            }
            if (orderChanged) {
                EXPECT_EQ(testsupport::Unpacked(order[i].amplitude), a);
                EXPECT_EQ(testsupport::Unpacked(order[i].phase), p);
            }
            if (!c.amplitude) {
                EXPECT_FALSE(dynChanged || phaseChanged || orderChanged);
            }
            EXPECT_LE(int(dynChanged) + int(phaseChanged) + int(orderChanged), 1);
            // No conversion may touch these fields. For i = 2 the flags sum to 9 and the other
            // order fields to 7 + 8 + 2 = 17.
            EXPECT_EQ(dyn[i].flag + phase[i].flag + order[i].flag, 3 * (i + 1));
            EXPECT_EQ(order[i].field2 + order[i].field3 + order[i].order, 15.0f + float(i));
        }
        if (c.amplitude && c.amplitude(4, 30) != 4) { // something was due: one array changed
            EXPECT_TRUE(dyn[3].value != 4 || phase[3].amplitude != 4 || order[3].amplitude != 4);
        }
    }
}

TEST(ValueArrayConversion, OrderLinesDivideAsSpectrumLinesDo) {
    // Order 2.5 at 4 Hz lies at 10 Hz, line 1 of a spectrum with 10 Hz steps.
    DynSample line[2] = {{5, 0}, {5, 0}};
    OrderLineSample order[1] = {{5, 33, 0, 0, 2.5f, 0}};
    // 5 m/s² at 10 Hz is 5 · 1000 / 62.83, about 79.58 mm/s, and both paths must agree to the last
    // bit. The phase of the order turns by -90°, from 33 over -57 to 303.
    ASSERT_TRUE(ConvertSpectrumLines(line, 2, 0, 10, UnitMPerS2, 1, UnitMmPerS, 1));
    ASSERT_TRUE(ConvertOrderLines(order, 1, UnitMPerS2, 1, UnitMmPerS, 1, 4, false));
    EXPECT_EQ(testsupport::Unpacked(order[0].amplitude), testsupport::Unpacked(line[1].value));
    EXPECT_EQ(testsupport::Unpacked(line[0].value), 0);
    EXPECT_EQ(order[0].phase, 303.0f);
}

// The libstdc++ draw: uniform doubles of 53 bits from two engine words, then the polar
// method, the first value of a pair kept for the next draw.
class PolarReference {
public:
    explicit PolarReference(uint32_t seed) : m_engine(seed) {}
    double Next(double mean, double sigma) {
        // The spare is kept unscaled, so the mean and sigma of the current call apply to it.
        if (m_saved) {
            m_saved = false;
            return m_spare * sigma + mean;
        }
        double x, y, r2;
        // Points outside the unit circle and the origin are drawn again; at r2 = 0 the logarithm
        // and the division below have no finite result. x must be drawn before y, as the order
        // decides which engine words each one gets.
        do {
            x = 2 * Uniform() - 1;
            y = 2 * Uniform() - 1;
            r2 = x * x + y * y;
        } while (r2 > 1 || r2 == 0);
        const double mult = std::sqrt(-2 * std::log(r2) / r2);
        m_spare = x * mult;
        m_saved = true;
        return y * mult * sigma + mean;
    }

private:
    double Uniform() {
        // The first engine word gives the low 32 bits, the second the high ones. Two statements
        // fix that order, which calls within one expression would leave open.
        const double low = double(m_engine());
        const double high = double(m_engine());
        const double u = (low + high * 4294967296.0) / 18446744073709551616.0;
        // Near the top the sum rounds up to 2^64 in a double and the quotient to 1, which has to
        // stay below 1.
        return u >= 1 ? std::nextafter(1.0, 0.0) : u;
    }
    std::mt19937 m_engine;
    double m_spare = 0;
    bool m_saved = false;
};

TEST(ValueArrayConversion, DrawNormalInRangeFromTheDefaultSeed) {
    std::mt19937 engine(5489);
    ASSERT_EQ(engine, std::mt19937()); // the default seed
    // With one attempt and no bounds the first draw is taken, so the results are the plain
    // sequence, including the spare that the distribution holds for every second call.
    std::normal_distribution<double> standard(0, 1);
    PolarReference reference(5489);
    for (int i = 0; i < 6; ++i) {
        double out = 0;
        ASSERT_TRUE(DrawNormalInRange(standard, engine, 1, -kInf, kInf, out));
        EXPECT_EQ(out, reference.Next(0, 1)) << i;
    }

    // Gap filling: 100 attempts for a value from 0 up; the rejected draws are consumed.
    std::mt19937 gapEngine;
    std::normal_distribution<double> gap(0.5, 2);
    PolarReference gapReference(5489);
    for (int i = 0; i < 20; ++i) {
        double out = -1;
        ASSERT_TRUE(DrawNormalInRange(gap, gapEngine, 100, 0, DBL_MAX, out));
        double expected = gapReference.Next(0.5, 2);
        // A rejected value uses up a draw on this side too, which keeps both sequences in step for
        // the next i.
        while (expected < 0)
            expected = gapReference.Next(0.5, 2);
        EXPECT_EQ(out, expected) << i;
    }

    // Low above high: false after the given attempts, each of which took a draw.
    std::mt19937 a;
    std::mt19937 b;
    std::normal_distribution<double> da(0, 1);
    std::normal_distribution<double> db(0, 1);
    double out = 42;
    EXPECT_FALSE(DrawNormalInRange(da, a, 7, 1, -1, out));
    EXPECT_EQ(out, 42);
    for (int i = 0; i < 7; ++i)
        db(b);
    // Equal next draws show that the seven failed attempts moved engine and distribution on as
    // seven plain draws do; seven is odd, so a spare is pending in both.
    EXPECT_EQ(da(a), db(b));
    // No attempts means no success, even with a range that takes every value.
    EXPECT_FALSE(DrawNormalInRange(da, a, 0, -kInf, kInf, out));
}
