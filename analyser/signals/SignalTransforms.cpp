/*
 * Carries signal values through conversions on demand, one key at a time. Prepare readies what a
 * transform depends on and settles its factors; Compute updates the inputs for a key, writes the
 * outputs and marks the key, so a repeated call returns at once. The unit transforms share one
 * Prepare and one Compute and supply their own steps through Configure, IsIdentity and ComputeKey.
 * Where nothing needs converting, the output shows the input's data instead of a copy. The phase
 * view takes its order and inversion from the unit transform it follows.
 */
#include "analyser/signals/SignalTransforms.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/ValueFunctions.h"
#include "analyser/signals/SignalValueOps.h"
#include "core/NumericUtils.h"
#include "core/k220/NoValue.h"

#include <cmath>
#include <memory>

namespace k220 {

namespace {

constexpr double RadiansPerDegree = 0.017453292519943295;
// The force quantity of the unit table.
constexpr int32_t ForceQuantity = 11;

bool IsForce(const PhysicalUnit& unit) {
    return GetUnitQuantity(unit) == ForceQuantity;
}

} // namespace

// Looks up with find, so asking about a key adds no entry; an entry holding false counts as not
// computed.
bool SignalTransform::IsComputed(PacketKey key) const {
    const auto found = computedKeys.find(key);
    return found != computedKeys.end() && found->second;
}

// ---- amplitude and phase ----

TransformAmplPhase::TransformAmplPhase(Signal* real, Signal* imaginary)
    : real(real), imaginary(imaginary), amplitude(real, imaginary, this), phase(real, imaginary, this) {
    amplitude.SetName(QString::fromUtf16(SignalNameAmplitude));
    amplitude.SetCharacteristicsTemplate(MakeSignalCharacteristicsAmpl());
    phase.SetName(QString::fromUtf16(SignalNamePhase));
    phase.SetCharacteristicsTemplate(MakeSignalCharacteristicsCommon());
    phase.SetSignalUnit(DegreeSignalUnit());
}

void TransformAmplPhase::Prepare() {
    if (prepared)
        return;
    real->Prepare();
    imaginary->Prepare();
    prepared = true;
}

// One call fills both outputs. Whichever of them asks first does the work, and the other then
// finds the key marked.
void TransformAmplPhase::Compute(PacketKey key) {
    if (IsComputed(key))
        return;
    real->Update(key);
    imaginary->Update(key);
    const std::vector<double>& re = real->FindValues(key);
    const std::vector<double>& im = imaginary->FindValues(key);
    Magnitude(re, im, amplitude.GetValuesForWrite(key));
    PhaseDegrees(re, im, phase.GetValuesForWrite(key));
    MarkComputed(key);
}

// ---- real and imaginary parts ----

TransformRealImag::TransformRealImag(Signal* magnitude, Signal* phase)
    : magnitude(magnitude), phase(phase), real(magnitude, phase, this), imaginary(magnitude, phase, this) {
    real.SetName(QString::fromUtf16(SignalNameReal));
    real.SetCharacteristicsTemplate(MakeSignalCharacteristicsCommon());
    imaginary.SetName(QString::fromUtf16(SignalNameImaginary));
    imaginary.SetCharacteristicsTemplate(MakeSignalCharacteristicsCommon());
}

void TransformRealImag::Prepare() {
    if (prepared)
        return;
    magnitude->Prepare();
    phase->Prepare();
    prepared = true;
}

void TransformRealImag::Compute(PacketKey key) {
    if (IsComputed(key))
        return;
    phase->Update(key);
    // The angles go through a buffer kept as a member, which saves an allocation per key. Its
    // content belongs to the current key and is overwritten by the next; 180 degrees becomes pi,
    // which turns a magnitude of 2 into a real part of -2.
    ScaleValues(phase->FindValues(key), RadiansPerDegree, phaseRadians);
    magnitude->Update(key);
    PolarToCartesian(magnitude->FindValues(key), phaseRadians, real.GetValuesForWrite(key),
                     imaginary.GetValuesForWrite(key));
    MarkComputed(key);
}

// ---- unit transforms ----

TransformUnit::TransformUnit(Signal* input) : input(input), output(input, this) {}

// Decides whether the output shows the input itself or holds converted values. Equal units skip
// Configure; different units may still turn out to need no conversion, for example with factor 1
// and offset 0, so IsIdentity is asked after Configure.
void TransformUnit::Prepare() {
    if (prepared)
        return;
    input->Prepare();
    const SignalUnitPtr inputUnit = input->GetSignalUnit();
    const SignalUnitPtr outputUnit = output.GetSignalUnit();
    bool identity = inputUnit->IsEqual(*outputUnit);
    if (!identity) {
        Configure(*inputUnit, *outputUnit);
        identity = IsIdentity();
    }
    if (identity) {
        output.SetDataSource(input);
        // Clears what an earlier Configure left behind, since the order, the inversion and the
        // factors are also read from outside ComputeKey.
        Reset();
    } else {
        output.SetCharacteristicsTemplate(CreateCharacteristics());
    }
    prepared = true;
}

void TransformUnit::Compute(PacketKey key) {
    if (IsComputed(key))
        return;
    input->Update(key);
    // An output that shows the input's data has nothing to write; updating the input was enough,
    // and the key is marked all the same.
    if (output.HoldsOwnData())
        ComputeKey(key);
    MarkComputed(key);
}

bool TransformAmplViewUnit::IsIdentity() const {
    return factor == 1.0 && offset == 0.0;
}

void TransformAmplViewUnit::Reset() {
    factor = 1.0;
    offset = 0.0;
}

void TransformAmplViewUnit::Configure(const SignalUnit& inputUnit, const SignalUnit& outputUnit) {
    // When the conversion fails, factor 1 and offset 0 make Prepare treat the pair as identity, so
    // the values are shown unconverted.
    if (!GetUnitConversion(inputUnit.GetUnit(), outputUnit.GetUnit(), factor, offset))
        Reset();
}

void TransformAmplViewUnit::ComputeKey(PacketKey key) {
    ScaleOffsetValues(input->FindValues(key), factor, offset, output.GetValuesForWrite(key));
}

// The order is settled by Configure, so Prepare must run first. The phase view may ask before this
// transform's own output has been updated.
int32_t TransformFrfViewUnit::GetOrder() {
    Prepare();
    return order;
}

bool TransformFrfViewUnit::IsReciprocal() {
    Prepare();
    return reciprocal;
}

bool TransformFrfViewUnit::IsIdentity() const {
    return factor == 1.0 && order == 0 && !reciprocal;
}

void TransformFrfViewUnit::Reset() {
    factor = 1.0;
    order = 0;
    reciprocal = false;
}

// Treats the response as output unit over input unit and converts the two parts separately. With
// kIn 2, nIn 1, kOut 10 and nOut 2 the factor is 5 and the order 1.
void TransformFrfViewUnit::Configure(const SignalUnit& inputUnit, const SignalUnit& outputUnit) {
    // Force moving between denominator and numerator inverts the response.
    reciprocal = (IsForce(inputUnit.GetInputUnit()) && IsForce(outputUnit.GetOutputUnit())) ||
                 (IsForce(inputUnit.GetOutputUnit()) && IsForce(outputUnit.GetInputUnit()));
    double kIn = 1.0;
    double kOut = 1.0;
    double unusedOffset = 0.0;
    int32_t nIn = 0;
    int32_t nOut = 0;
    // For an inverted response the units are matched crosswise: force over displacement shown as
    // displacement over force pairs the old input unit with the new output unit, so each
    // conversion stays within one quantity.
    GetUnitConversionWithIntegration(inputUnit.GetInputUnit(),
                                     reciprocal ? outputUnit.GetOutputUnit() : outputUnit.GetInputUnit(), kIn,
                                     unusedOffset, nIn);
    GetUnitConversionWithIntegration(inputUnit.GetOutputUnit(),
                                     reciprocal ? outputUnit.GetInputUnit() : outputUnit.GetOutputUnit(),
                                     kOut, unusedOffset, nOut);
    factor = kOut / kIn;
    order = nOut - nIn;
}

// Factor and order describe the response before inversion, so the reciprocal must come last. With
// factor 2, order 0 and inversion a value of 4 becomes 8 and then 0.125; inverting first would
// give 0.5.
void TransformFrfViewUnit::ComputeKey(PacketKey key) {
    std::vector<double>& values = output.GetValuesForWrite(key);
    ScaleOffsetValues(input->FindValues(key), factor, 0.0, values);
    if (order != 0)
        IntegrateSpectrum(values, *output.GetAbscissa(), order);
    if (reciprocal)
        ReciprocalInPlace(values);
}

bool TransformAmplDisplayUnit::IsIdentity() const {
    return factor == 1.0 && !decibels;
}

void TransformAmplDisplayUnit::Reset() {
    factor = 1.0;
    decibels = false;
}

// The input holds RMS values, so the factor leads from RMS to the wanted detection; characteristic
// 0 leaves them as they are. For decibels the reference is folded into the same factor: with
// reference 1e-6 and no detection change, 1e-3 becomes 1000 and is shown as 60 dB.
void TransformAmplDisplayUnit::Configure(const SignalUnit& /*inputUnit*/, const SignalUnit& outputUnit) {
    const int32_t characteristic = outputUnit.GetAmplitudeCharacteristic();
    factor = characteristic != 0 ? GetCharacteristicFactor(CharacteristicRms, characteristic) : 1.0;
    decibels = outputUnit.GetScaleKind() == 2;
    if (decibels)
        factor /= outputUnit.GetReference();
}

void TransformAmplDisplayUnit::ComputeKey(PacketKey key) {
    std::vector<double>& values = output.GetValuesForWrite(key);
    ScaleValues(input->FindValues(key), factor, values);
    if (decibels)
        ToDecibelsInPlace(values);
}

// The characteristics keep a plain pointer to this transform and read its factor and input later,
// so the transform must outlive their use.
SignalCharacteristicsPtr TransformAmplDisplayUnit::CreateCharacteristics() {
    return std::make_shared<SignalCharacteristicsAmplInDisplayUnit>(this);
}

SignalCharacteristicsPtr TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::Clone() const {
    return std::make_shared<SignalCharacteristicsAmplInDisplayUnit>(display);
}

// Must follow the same rule as ComputeKey, including the 1e-18 limit of ToDecibelsInPlace, or the
// maximum would not match the values shown.
double TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::Converted(double inputValue) const {
    const double v = inputValue * display->factor;
    if (!display->decibels)
        return v;
    return v < 1e-18 ? NoValue() : 20.0 * std::log10(v);
}

// Converts the input's maximum instead of scanning the displayed values, because absolute values
// mislead in decibels: levels of -80 and -20 dB would give 80, while the converted maximum is -20.
// Without an owner the 0 is not cached, so a later owner still gets a real result.
double TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::GetAbsMax() {
    if (absMax != NotComputed)
        return absMax;
    if (owner == nullptr || display == nullptr)
        return 0.0;
    absMax = Converted(display->input->GetCharacteristics(owner->key)->GetAbsMax());
    return absMax;
}

// Converts the input's own hold, so it does not depend on GetAbsMax having been called here.
double TransformAmplDisplayUnit::SignalCharacteristicsAmplInDisplayUnit::GetAbsMaxHold() {
    if (absMaxHold != NotComputed)
        return absMaxHold;
    if (owner == nullptr || display == nullptr)
        return 0.0;
    absMaxHold = Converted(display->input->GetCharacteristics(owner->key)->GetAbsMaxHold());
    return absMaxHold;
}

// ---- phase view ----

TransformPhaseViewUnit::TransformPhaseViewUnit(Signal* input, TransformUnit* frfView)
    : input(input), output(input, this), frfView(frfView) {
    // Every invalidation of the amplitude view reaches the phase too.
    frfView->GetOutput().AddDependant(&output);
}

void TransformPhaseViewUnit::Prepare() {
    if (prepared)
        return;
    // Asking the view for its order makes it prepare itself, so order and inversion match its
    // current units.
    const int32_t n = frfView->GetOrder();
    reciprocal = frfView->IsReciprocal();
    // The full-circle range needs values of its own even without a shift, because negative angles
    // must be rewritten.
    if (n != 0 || reciprocal || range360) {
        output.SetCharacteristicsTemplate(nullptr);
        // Each integration turns the phase by -90 degrees (+90 where phases lag).
        double shift = 0.0;
        // Other orders get no shift, just as IntegrateSpectrum leaves the magnitudes alone for
        // them. Order 2 gives an offset of -180, or +180 where phases lag.
        if (n >= -2 && n <= 2)
            shift = 90.0 * n;
        offset = phaseLags ? shift : -shift;
    } else {
        output.SetSources(input);
        offset = 0.0;
    }
    prepared = true;
}

void TransformPhaseViewUnit::Compute(PacketKey key) {
    if (IsComputed(key))
        return;
    input->Update(key);
    if (output.HoldsOwnData()) {
        std::vector<double>& values = output.GetValuesForWrite(key);
        // The shift comes before the sign change, and wrapping comes last. With order 1, 30
        // degrees becomes -60; inversion makes it 60, while without inversion the [0, 360) range
        // shows 300.
        ScaleOffsetValues(input->FindValues(key), 1.0, offset, values);
        // The phase of an inverted response changes sign.
        if (reciprocal)
            ScaleValuesInPlace(-1.0, values);
        for (double& v : values) {
            if (!IsNoValue(v))
                v = range360 ? NormalizeAngle360(v) : NormalizePhase(v);
        }
    }
    MarkComputed(key);
}

void TransformPhaseViewUnit::SetRange360(bool value) {
    if (range360 == value)
        return;
    range360 = value;
    output.InvalidateAll();
}

// The flag acts through the offset worked out in Prepare, so a change has to invalidate that as
// well as the values.
void TransformPhaseViewUnit::SetPhaseLags(bool value) {
    if (phaseLags == value)
        return;
    phaseLags = value;
    output.InvalidateAll();
}

} // namespace k220
