/*
 * Compares signal units by class and content, so a transform can tell whether a conversion is
 * needed, and holds the shared default objects. These are function-local statics, built once on
 * the first call.
 */
#include "analyser/signals/SignalUnit.h"

namespace k220 {

// The class is final, so the cast succeeds for exactly this class and yields null for the others,
// which then count as different.
bool SignalUnitCommon::IsEqual(const SignalUnit& other) const {
    const auto* o = dynamic_cast<const SignalUnitCommon*>(&other);
    return o != nullptr && UnitsEqual(unit, o->unit);
}

bool SignalUnitAmpl::IsEqual(const SignalUnit& other) const {
    const auto* o = dynamic_cast<const SignalUnitAmpl*>(&other);
    // A NaN reference never compares equal, not even to itself.
    return o != nullptr && UnitsEqual(unit, o->unit) &&
           amplitudeCharacteristic == o->amplitudeCharacteristic && scaleKind == o->scaleKind &&
           reference == o->reference && option == o->option;
}

bool SignalUnitFrf::IsEqual(const SignalUnit& other) const {
    const auto* o = dynamic_cast<const SignalUnitFrf*>(&other);
    return o != nullptr && UnitsEqual(inputUnit, o->inputUnit) && UnitsEqual(outputUnit, o->outputUnit) &&
           scaleKind == o->scaleKind;
}

const SignalUnitPtr& DefaultSignalUnit() {
    static const SignalUnitPtr unit = std::make_shared<const SignalUnitCommon>(UnitNone);
    return unit;
}

const SignalUnitPtr& DegreeSignalUnit() {
    static const SignalUnitPtr unit = std::make_shared<const SignalUnitCommon>(UnitDegree);
    return unit;
}

const SignalAbscissaPtr& DefaultSignalAbscissa() {
    // With start 0 and step 1, value i lies at x = i.
    static const SignalAbscissaPtr abscissa = MakeSignalAbscissa(0.0, 1.0);
    return abscissa;
}

} // namespace k220
