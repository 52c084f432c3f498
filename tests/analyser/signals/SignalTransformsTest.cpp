/*
 * Feeds hand-filled root signals into the signal transforms and compares the outputs with formulas
 * written out in the tests. An output gets its values when Update is called with a packet key, and
 * after an option or unit has changed the tests update again before they read. The phase view is
 * built on a magnitude view, whose order of integration and inversion decide the offset it
 * applies. A view that would change nothing exposes the data of its input instead of holding its
 * own, which the tests check by comparing data pointers.
 */
#include "analyser/signals/SignalTransforms.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <memory>
#include <random>

using namespace k220;

namespace {

const double Pi = 3.14159265358979323846;

// Makes an input signal with one packet stored under key. The holder owns the signal, so the
// returned pointer is valid only as long as the holder lives and is not filled again.
Signal* Root(std::unique_ptr<Signal>& holder, const char* name, std::vector<double> values,
             PacketKey key = 1) {
    holder = std::make_unique<Signal>(QString::fromLatin1(name), MakeSignalCharacteristicsCommon());
    // ResizeValues returns the start of the packet's storage, which now has room for exactly the
    // values copied next.
    double* first = holder->ResizeValues(values.size(), key);
    std::copy(values.begin(), values.end(), first);
    return holder.get();
}

// Degrees into (-180, 180], written without the library.
double Wrap180(double degrees) {
    // floor keeps negative input in range: -90 gives floor(-0.25) = -1 and r = 270, which the
    // return turns back into -90. For -180 r is 180, which stays, because the comparison is
    // strict.
    double r = degrees - 360.0 * std::floor(degrees / 360.0); // [0, 360)
    return r > 180.0 ? r - 360.0 : r;
}

// A response H at line i of a 0.125 Hz axis, with a phase in degrees.
struct SignalTransformsResponse {
    std::vector<double> magnitude;
    std::vector<double> phase;
};

SignalTransformsResponse MakeResponse(size_t n) {
    SignalTransformsResponse r;
    std::mt19937 random(11);
    // The lower limit keeps the magnitudes away from 0, since the stiffness test divides by them.
    std::uniform_real_distribution<double> m(0.1, 10.0);
    // The phases start out inside (-180, 180], so wrapping is needed only for what a view adds to
    // them.
    std::uniform_real_distribution<double> p(-179.0, 180.0);
    for (size_t i = 0; i < n; ++i) {
        r.magnitude.push_back(m(random));
        r.phase.push_back(p(random));
    }
    return r;
}

// Counts how often the identity test is asked.
class CountingView : public TransformAmplViewUnit {
public:
    using TransformAmplViewUnit::TransformAmplViewUnit;
    // Answers with the inherited result, so counting does not change which path the view takes.
    bool IsIdentity() const override {
        ++identityAsked;
        return TransformAmplViewUnit::IsIdentity();
    }
    // Mutable because IsIdentity is const.
    mutable int identityAsked = 0;
};

} // namespace

TEST(SignalTransforms, AmplitudeAndPhaseOfComplexValues) {
    // The pairs cover 3-4-5, the negative real axis (180 degrees), the negative imaginary axis
    // (-90), the third quadrant, a tiny real part and the origin, where amplitude and phase are
    // both 0.
    const std::vector<double> re{3.0, -1.0, 0.0, -2.5, 1e-3, 0.0};
    const std::vector<double> im{4.0, 0.0, -5.0, -2.0, 7.0, 0.0};
    std::unique_ptr<Signal> reHolder;
    std::unique_ptr<Signal> imHolder;
    TransformAmplPhase ap(Root(reHolder, "Re", re), Root(imHolder, "Im", im));
    EXPECT_EQ(ap.GetSecondOutput().GetSignalUnit(), DegreeSignalUnit());
    // One update fills both outputs: the phase is read below without an update of its own.
    ap.GetFirstOutput().Update(1);
    const std::vector<double>& a = ap.GetFirstOutput().FindValues(1);
    const std::vector<double>& p = ap.GetSecondOutput().FindValues(1);
    ASSERT_EQ(a.size(), re.size());
    ASSERT_EQ(p.size(), re.size());
    for (size_t i = 0; i < re.size(); ++i) {
        const std::complex<double> z(re[i], im[i]);
        // The 1.0 in the tolerance leaves some room at the origin, where a purely relative one
        // would be 0.
        EXPECT_NEAR(a[i], std::abs(z), 1e-15 * (1.0 + std::abs(z))) << i;
        EXPECT_NEAR(p[i], std::arg(z) * 180.0 / Pi, 1e-12) << i;
    }
    EXPECT_NE(dynamic_cast<SignalCharacteristicsAmpl*>(ap.GetFirstOutput().GetCharacteristics(1).get()),
              nullptr);
    const auto& phaseChars = *ap.GetSecondOutput().GetCharacteristics(1);
    // The exact type is compared, because a dynamic_cast to Common would let a derived class pass.
    EXPECT_EQ(typeid(phaseChars), typeid(SignalCharacteristicsCommon));
    // The largest amplitude comes from 0.001 + 7i, just above 7; the next ones are 5.
    EXPECT_DOUBLE_EQ(ap.GetFirstOutput().GetCharacteristics(1)->GetAbsMax(),
                     std::abs(std::complex<double>(1e-3, 7.0)));

    // Back to real and imaginary parts.
    TransformRealImag ri(&ap.GetFirstOutput(), &ap.GetSecondOutput());
    EXPECT_EQ(ri.GetFirstOutput().name, QStringLiteral("Re"));
    EXPECT_EQ(ri.GetSecondOutput().name, QStringLiteral("Im"));
    ri.GetFirstOutput().Update(1);
    const std::vector<double>& re2 = ri.GetFirstOutput().FindValues(1);
    const std::vector<double>& im2 = ri.GetSecondOutput().FindValues(1);
    ASSERT_EQ(re2.size(), re.size());
    for (size_t i = 0; i < re.size(); ++i) {
        EXPECT_NEAR(re2[i], re[i], 1e-14) << i;
        EXPECT_NEAR(im2[i], im[i], 1e-14) << i;
    }

    // New input values reach the outputs on the next update.
    double* first = reHolder->ResizeValues(1, 1);
    first[0] = -6.0;
    ri.GetSecondOutput().Update(1);
    EXPECT_NEAR(ri.GetFirstOutput().FindValues(1)[0], -6.0, 1e-15);
    EXPECT_NEAR(ri.GetSecondOutput().FindValues(1)[0], 4.0, 1e-15);
}

// Acceleration per force goes in and force per displacement comes out, so the view has to
// integrate twice and then invert: |H| / ω² becomes ω² / |H|.
TEST(SignalTransforms, AccelerancePerNewtonAsDynamicStiffness) {
    const SignalTransformsResponse h = MakeResponse(64);
    std::unique_ptr<Signal> magnitude;
    std::unique_ptr<Signal> phase;
    Root(magnitude, "A", h.magnitude);
    Root(phase, "P", h.phase);
    // The first argument of SignalUnitFrf is the input unit, the second the output unit.
    magnitude->SetSignalUnit(std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 0));
    magnitude->SetAbscissa(MakeSignalAbscissa(0.0, 0.125));
    phase->SetSignalUnit(DegreeSignalUnit());

    TransformFrfViewUnit view(magnitude.get());
    // The phase view uses view for its offset. Being declared later it is destroyed first, so it
    // does not outlive the view it points to.
    TransformPhaseViewUnit phaseView(phase.get(), &view);
    view.SetOutputUnit(std::make_shared<SignalUnitFrf>(UnitMetre, UnitNewton, 0));
    view.GetOutput().Update(1);
    EXPECT_TRUE(view.IsReciprocal());
    EXPECT_EQ(view.GetOrder(), 2);
    // These units carry no scale between them, and ω² and the inversion are not part of factor, so
    // it stays exactly 1.
    EXPECT_EQ(view.factor, 1.0);

    const std::vector<double>& k = view.GetOutput().FindValues(1);
    ASSERT_EQ(k.size(), h.magnitude.size());
    // The 0 Hz line has no finite integral: 0, which the inversion keeps.
    EXPECT_EQ(k[0], 0.0);
    for (size_t i = 1; i < k.size(); ++i) {
        const double w = 2.0 * Pi * 0.125 * static_cast<double>(i);
        EXPECT_NEAR(k[i], w * w / h.magnitude[i], 1e-13 * (w * w / h.magnitude[i])) << i;
    }

    for (const bool lags : {false, true}) {
        phaseView.SetPhaseLags(lags);
        phaseView.GetOutput().Update(1);
        EXPECT_TRUE(phaseView.GetOutput().HoldsOwnData());
        // The two offsets differ by a full turn and therefore give the same wrapped phase. With
        // arg H = 30, -30 + 180 is 150, and -30 - 180 = -210 wraps to 150 too.
        EXPECT_EQ(phaseView.offset, lags ? 180.0 : -180.0);
        const std::vector<double>& p = phaseView.GetOutput().FindValues(1);
        ASSERT_EQ(p.size(), h.phase.size());
        for (size_t i = 0; i < p.size(); ++i) {
            // arg(-ω²/H) = 180 - arg H.
            EXPECT_NEAR(p[i], Wrap180(180.0 - h.phase[i]), 1e-12) << i;
            // The range is open below and closed above: half a turn has to appear as 180, not as
            // -180.
            EXPECT_GT(p[i], -180.0);
            EXPECT_LE(p[i], 180.0);
        }
    }
    EXPECT_EQ(phaseView.GetOutput().GetSignalUnit(), DegreeSignalUnit());
}

TEST(SignalTransforms, AccelerancePerNewtonAsMobility) {
    // Once integrated, not inverted: |H| / ω, the phase 90 degrees behind.
    const SignalTransformsResponse h = MakeResponse(16);
    std::unique_ptr<Signal> magnitude;
    std::unique_ptr<Signal> phase;
    Root(magnitude, "A", h.magnitude);
    Root(phase, "P", h.phase);
    magnitude->SetSignalUnit(std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 0));
    // The axis starts at 1 Hz, so ω is never 0 and each line can be divided by it.
    magnitude->SetAbscissa(MakeSignalAbscissa(1.0, 0.5));
    TransformFrfViewUnit view(magnitude.get());
    TransformPhaseViewUnit phaseView(phase.get(), &view);
    view.SetOutputUnit(std::make_shared<SignalUnitFrf>(UnitNewton, UnitMmPerS, 0));
    // The phase is updated before the magnitude, so it must not depend on the output of view
    // having been updated first.
    phaseView.GetOutput().Update(1);
    view.GetOutput().Update(1);
    EXPECT_FALSE(view.IsReciprocal());
    EXPECT_EQ(view.GetOrder(), 1);
    const std::vector<double>& v = view.GetOutput().FindValues(1);
    const std::vector<double>& p = phaseView.GetOutput().FindValues(1);
    for (size_t i = 0; i < v.size(); ++i) {
        const double w = 2.0 * Pi * (1.0 + 0.5 * static_cast<double>(i));
        // The 1000 converts metres to millimetres.
        EXPECT_NEAR(v[i], 1000.0 * h.magnitude[i] / w, 1e-12 * v[i]) << i;
        EXPECT_NEAR(p[i], Wrap180(h.phase[i] - 90.0), 1e-12) << i;
    }
}

TEST(SignalTransforms, DisplayDetectionAndDecibels) {
    std::unique_ptr<Signal> rms;
    Root(rms, "rms", {0.0, 1.0, 2.5, 1e-9});
    rms->SetSignalUnit(std::make_shared<SignalUnitAmpl>(UnitMmPerS, 3, 0, 1.0, 0));
    TransformAmplDisplayUnit display(rms.get());

    display.SetOutputUnit(std::make_shared<SignalUnitAmpl>(UnitMmPerS, 1, 0, 1.0, 0));
    display.GetOutput().Update(1);
    // Going from characteristic 3 to 1 multiplies by √2, so 2.5 becomes about 3.536.
    EXPECT_EQ(display.factor, 1.4142135623730951);
    EXPECT_FALSE(display.decibels);
    const std::vector<double>& peak = display.GetOutput().FindValues(1);
    const std::vector<double>& input = rms->FindValues(1);
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_DOUBLE_EQ(peak[i], input[i] * std::sqrt(2.0)) << i;
    const auto* chars = dynamic_cast<TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit*>(
        display.GetOutput().GetCharacteristics(1).get());
    ASSERT_NE(chars, nullptr);
    // The maximum has to come in the display unit as well, not in that of the input.
    EXPECT_DOUBLE_EQ(display.GetOutput().GetCharacteristics(1)->GetAbsMax(), 2.5 * std::sqrt(2.0));

    display.SetOutputUnit(std::make_shared<SignalUnitAmpl>(UnitMmPerS, 2, 2, 1e-6, 0));
    // A new unit makes the prepared factor stale; the next update works out factor and decibels
    // again.
    EXPECT_FALSE(display.prepared);
    display.GetOutput().Update(1);
    EXPECT_TRUE(display.decibels);
    // The reference is folded into the factor, which leaves only 20·log10 of the product. An input
    // of 1 gives 20·log10(2828427), about 129.03 dB.
    EXPECT_DOUBLE_EQ(display.factor, 2.0 * std::sqrt(2.0) / 1e-6);
    const std::vector<double>& db = display.GetOutput().FindValues(1);
    // Zero has no logarithm; DBL_MAX stands for no value.
    EXPECT_EQ(db[0], DBL_MAX);
    for (size_t i = 1; i < input.size(); ++i)
        EXPECT_NEAR(db[i], 20.0 * std::log10(2.0 * std::sqrt(2.0) * input[i] / 1e-6), 1e-12) << i;
    // The linear maximum 2.5 is converted, giving about 136.99 dB. A maximum taken over the
    // decibel values would be the DBL_MAX at index 0.
    EXPECT_NEAR(display.GetOutput().GetCharacteristics(1)->GetAbsMax(),
                20.0 * std::log10(2.0 * std::sqrt(2.0) * 2.5 / 1e-6), 1e-12);
    EXPECT_NEAR(display.GetOutput().GetCharacteristics(1)->GetAbsMaxHold(),
                20.0 * std::log10(2.0 * std::sqrt(2.0) * 2.5 / 1e-6), 1e-12);

    // All zeros: the maximum in decibels is no value too.
    std::unique_ptr<Signal> zeros;
    Root(zeros, "zeros", {0.0, 0.0});
    zeros->SetSignalUnit(std::make_shared<SignalUnitAmpl>(UnitMmPerS, 3, 0, 1.0, 0));
    TransformAmplDisplayUnit zeroDisplay(zeros.get());
    zeroDisplay.SetOutputUnit(std::make_shared<SignalUnitAmpl>(UnitMmPerS, 3, 2, 1e-6, 0));
    zeroDisplay.GetOutput().Update(1);
    EXPECT_EQ(zeroDisplay.GetOutput().FindValues(1), (std::vector<double>{DBL_MAX, DBL_MAX}));
    EXPECT_EQ(zeroDisplay.GetOutput().GetCharacteristics(1)->GetAbsMax(), DBL_MAX);
}

TEST(SignalTransforms, PhaseRanges) {
    std::unique_ptr<Signal> magnitude;
    std::unique_ptr<Signal> phase;
    Root(magnitude, "A", {1.0, 1.0, 1.0, 1.0, 1.0});
    // Besides ordinary angles the input holds both ends of the range, one angle beyond it, and
    // DBL_MAX for no value.
    Root(phase, "P", {-90.0, 180.0, 270.0, -180.0, DBL_MAX});
    magnitude->SetSignalUnit(std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 0));
    TransformFrfViewUnit view(magnitude.get());
    TransformPhaseViewUnit phaseView(phase.get(), &view);

    // Order 0, not inverted, (-180, 180]: the input itself, values as they are.
    phaseView.GetOutput().Update(1);
    EXPECT_FALSE(phaseView.GetOutput().HoldsOwnData());
    // Equal pointers mean the storage is shared. This is why 270 and -180 pass through unwrapped,
    // although they lie outside (-180, 180].
    EXPECT_EQ(phaseView.GetOutput().GetValuesData(1), phase->GetValuesData(1));
    EXPECT_EQ(phaseView.GetOutput().GetSignalUnit(), phase->GetSignalUnit());
    EXPECT_EQ(phaseView.GetOutput().GetAbscissa(), phase->GetAbscissa());

    phaseView.SetDisplayMode(1);
    EXPECT_TRUE(phaseView.range360);
    phaseView.GetOutput().Update(1);
    EXPECT_TRUE(phaseView.GetOutput().HoldsOwnData());
    // A turn is added to the negative angles, -90 to 270 and -180 to 180. DBL_MAX is passed on
    // untouched.
    EXPECT_EQ(phaseView.GetOutput().FindValues(1),
              (std::vector<double>{270.0, 180.0, 270.0, 180.0, DBL_MAX}));

    phaseView.SetRange360(false);
    phaseView.GetOutput().Update(1);
    EXPECT_EQ(phaseView.GetOutput().FindValues(1),
              (std::vector<double>{-90.0, 180.0, 270.0, -180.0, DBL_MAX}));
    // Computing its own values (an order), (-180, 180] wraps 270 and -180.
    view.SetOutputUnit(std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 0));
    // From m/s² to m takes two integrations, which turn the phase by half a turn, so the input's
    // data can no longer be shared.
    view.SetOutputUnit(std::make_shared<SignalUnitFrf>(UnitNewton, UnitMetre, 0));
    phaseView.SetSignInverted(true);
    EXPECT_TRUE(phaseView.phaseLags);
    phaseView.GetOutput().Update(1);
    EXPECT_EQ(phaseView.offset, 180.0);
    // The offset is added and the sum wrapped: -90 gives 90, 180 gives 360 and so 0, 270 gives 450
    // and so 90, -180 gives 0. The marker for no value must not be shifted.
    EXPECT_EQ(phaseView.GetOutput().FindValues(1), (std::vector<double>{90.0, 0.0, 90.0, 0.0, DBL_MAX}));
}

TEST(SignalTransforms, IdentityViewSharesTheInputsData) {
    std::unique_ptr<Signal> input;
    Root(input, "in", {1.0, 2.0});
    input->SetSignalUnit(std::make_shared<SignalUnitAmpl>(UnitMmPerS, 3, 0, 1.0, 0));
    CountingView view(input.get());
    view.SetOutputUnit(std::make_shared<SignalUnitAmpl>(UnitMmPerS, 3, 0, 1.0, 0));
    view.GetOutput().Update(1);
    // Equal units settle the matter by themselves, so the identity test is not even asked.
    EXPECT_EQ(view.identityAsked, 0);
    EXPECT_FALSE(view.GetOutput().HoldsOwnData());
    EXPECT_EQ(view.GetOutput().GetValuesData(1), input->GetValuesData(1));
    // A sharing output stores no packets of its own.
    EXPECT_TRUE(view.GetOutput().packets.empty());

    // Another unit of the quantity is converted; mm/s to in/s.
    view.SetOutputUnit(std::make_shared<SignalUnitAmpl>(UnitIps, 3, 0, 1.0, 0));
    view.GetOutput().Update(1);
    EXPECT_EQ(view.identityAsked, 1);
    EXPECT_TRUE(view.GetOutput().HoldsOwnData());
    EXPECT_NEAR(view.GetOutput().FindValues(1)[1], 2.0 / 25.4, 1e-15);

    // A conversion that comes out as 1 and 0 (Celsius to Celsius, other characteristic) shares again.
    std::unique_ptr<Signal> temperature;
    Root(temperature, "T", {20.0});
    temperature->SetSignalUnit(std::make_shared<SignalUnitAmpl>(UnitCelsius, 3, 0, 1.0, 0));
    CountingView same(temperature.get());
    // The step from characteristic 3 to 1 that brings √2 for mm/s brings a factor of 1 for a
    // temperature. The units still differ, so the identity test is needed to find this out.
    same.SetOutputUnit(std::make_shared<SignalUnitAmpl>(UnitCelsius, 1, 0, 1.0, 0));
    same.GetOutput().Update(1);
    EXPECT_EQ(same.identityAsked, 1);
    EXPECT_EQ(same.GetOutput().GetValuesData(1), temperature->GetValuesData(1));
    // Celsius to Fahrenheit: factor and offset.
    same.SetOutputUnit(std::make_shared<SignalUnitAmpl>(UnitFahrenheit, 3, 0, 1.0, 0));
    same.GetOutput().Update(1);
    // 20 · 1.8 + 32 = 68.
    EXPECT_NEAR(same.GetOutput().FindValues(1)[0], 68.0, 1e-12);
}
