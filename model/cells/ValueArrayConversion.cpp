/*
 * Rescales stored amplitudes in place from one unit and detection type to another. The array
 * converters share CheckConversion, which settles the trivial and the invalid cases first. Plain
 * values then get a factor and an offset, while the three kinds of spectral lines go through
 * ConvertLines, which can also integrate or differentiate because it knows the frequency of each
 * line. They differ only in how that frequency is found and whether there is a phase to turn.
 * Apart from these stands a bounded random draw that uses the caller's generator.
 */
#include "model/cells/ValueArrayConversion.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"

#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Wider than the types that GetDetectConversionFactor scales: 4 to 9 pass here but get a factor of
// 1.
bool IsDetection(int d) {
    return d >= 1 && d <= 9;
}

// The common start of the converters: 1 done (nothing to change), 0 failed, -1 go on.
int CheckConversion(const void* items, int count, const k220::PhysicalUnit& fromUnit, int fromDetection,
                    const k220::PhysicalUnit& toUnit, int toDetection) {
    // The order of the tests matters: equal units and types succeed even without an array, while a
    // null array that would need converting fails even with a count of 0.
    if (k220::UnitsEqual(fromUnit, toUnit) && fromDetection == toDetection)
        return 1;
    if (items == nullptr)
        return 0;
    if (count <= 0)
        return 1;
    if (k220::IsUnitUndefined(fromUnit) || k220::IsUnitUndefined(toUnit) || !IsDetection(fromDetection) ||
        !IsDetection(toDetection))
        return 0;
    return -1;
}

// The new amplitude of a line for the integration order, and its phase step; false for
// an order that changes nothing.
bool StepLine(int order, double a, double f, double omega, double phaseStep, double& amplitude,
              double& phase) {
    switch (order) {
    case 0:
        amplitude = a * f;
        phase = 0;
        return true;
    case 1:
        // At 0 Hz the division would have no finite result, so the line becomes 0. Otherwise, an
        // amplitude of 10 at 50 Hz with f = 1 gives 10 / 314.16, about 0.0318.
        amplitude = omega <= 0 ? 0.0 : a * f / omega;
        phase = -phaseStep;
        return true;
    case 2:
        amplitude = omega <= 0 ? 0.0 : a * f / (omega * omega);
        // Two steps make half a turn, which is the same in both directions, so the sign of
        // phaseStep plays no part here or for order -2.
        phase = -180;
        return true;
    case -1:
        amplitude = a * f * omega;
        phase = phaseStep;
        return true;
    case -2:
        amplitude = a * f * (omega * omega);
        phase = 180;
        return true;
    default:
        return false;
    }
}

// Converts lines whose amplitude is the first float and whose phase, where there is one,
// the second; frequencyOf gives the frequency of line i, quarterStep the phase step of one
// derivation (-90 with the reversed phase sign).
template <class Item, class Frequency>
bool ConvertLines(Item* items, int count, const k220::PhysicalUnit& fromUnit, int fromDetection,
                  const k220::PhysicalUnit& toUnit, int toDetection, bool hasPhase, double quarterStep,
                  Frequency frequencyOf) {
    const int start = CheckConversion(items, count, fromUnit, fromDetection, toUnit, toDetection);
    if (start >= 0)
        return start == 1;
    double factor = 1;
    double offset = 0;
    int32_t order = 0;
    // A positive order counts integrations and a negative one derivations.
    if (!k220::GetUnitConversionWithIntegration(fromUnit, toUnit, factor, offset, order))
        return false;
    // Both scalings are the same for all lines, so they are merged once before the loop.
    const double f = GetDetectConversionFactor(fromDetection, toDetection) * factor;
    for (int i = 0; i < count; ++i) {
        Item& item = items[i];
        float a;
        // Copying bytes works at any alignment and lets one template serve the different record
        // types without naming their members.
        std::memcpy(&a, &item, sizeof a);
        double amplitude = 0;
        double phaseStep = 0;
        // An order outside -2 to 2 leaves the lines as they are, and the function still returns
        // true.
        if (!StepLine(order, a, f, kTwoPi * frequencyOf(item, i), quarterStep, amplitude, phaseStep))
            continue;
        a = DoubleToFloatSafe(amplitude);
        std::memcpy(&item, &a, sizeof a);
        // Without an integration or derivation the phase is not rewritten, so it is not normalised
        // either.
        if (hasPhase && order != 0) {
            // Relies on the phase following directly after the 4-byte amplitude; a change to the
            // record layout would break this.
            uint8_t* phaseBytes = reinterpret_cast<uint8_t*>(&item) + 4;
            float phase;
            std::memcpy(&phase, phaseBytes, sizeof phase);
            phase = float(NormalizeAngle360(double(phase) + phaseStep));
            std::memcpy(phaseBytes, &phase, sizeof phase);
        }
    }
    return true;
}

} // namespace

bool ConvertAmplitude(double& value, const k220::PhysicalUnit& fromUnit, const k220::PhysicalUnit& toUnit,
                      int fromDetection, int toDetection) {
    // The unit is converted before the detection types are checked, so a failure below leaves the
    // value already in the new unit.
    if (k220::UnitsDiffer(fromUnit, toUnit) && !ConvertUnitValue(value, fromUnit, toUnit))
        return false;
    if (fromDetection < 1 || fromDetection > 3 || toDetection < 1 || toDetection > 3)
        return false;
    value *= GetDetectConversionFactor(fromDetection, toDetection);
    return true;
}

double GetDetectConversionFactor(int from, int to) {
    if (from == to)
        return 1;
    // Packs the pair into one number, so 2 to 3 becomes 23. This needs single-digit types. The
    // factors are those of a sine wave: an RMS value of 10 has a peak of 14.14 and a peak-to-peak
    // value of 28.28.
    switch (from * 10 + to) {
    case 12:
        return 1.4142135623730951;
    case 13:
        return 2.8284271247461903;
    case 21:
        return 0.7071067811865475;
    case 23:
        return 2;
    case 31:
        return 0.35355339059327373;
    case 32:
        return 0.5;
    default:
        return 1;
    }
}

bool ConvertValueArray(DynSample* items, int count, const k220::PhysicalUnit& fromUnit, int fromDetection,
                       const k220::PhysicalUnit& toUnit, int toDetection) {
    const int start = CheckConversion(items, count, fromUnit, fromDetection, toUnit, toDetection);
    if (start >= 0)
        return start == 1;
    double factor = 1;
    double offset = 0;
    if (!k220::GetUnitConversion(fromUnit, toUnit, factor, offset))
        return false;
    const double detection = GetDetectConversionFactor(fromDetection, toDetection);
    // The offset belongs to the unit and is added before the detection factor is applied. For °C
    // to °F with equal types, 20 becomes 20 * 1.8 + 32 = 68.
    for (int i = 0; i < count; ++i)
        items[i].value = float((double(items[i].value) * factor + offset) * detection);
    return true;
}

bool ConvertSpectrumLines(DynSample* items, int count, double start, double step,
                          const k220::PhysicalUnit& fromUnit, int fromDetection,
                          const k220::PhysicalUnit& toUnit, int toDetection) {
    return ConvertLines(items, count, fromUnit, fromDetection, toUnit, toDetection, false, 90,
                        [&](const DynSample&, int i) { return start + i * step; });
}

// A line at 0 Hz loses its amplitude when integrated, but its phase is still turned.
bool ConvertComplexLines(PhaseSample* items, int count, double start, double step,
                         const k220::PhysicalUnit& fromUnit, int fromDetection,
                         const k220::PhysicalUnit& toUnit, int toDetection) {
    return ConvertLines(items, count, fromUnit, fromDetection, toUnit, toDetection, true, 90,
                        [&](const PhaseSample&, int i) { return start + i * step; });
}

// The frequency comes from each line's own order, so the lines need not be evenly spaced: order 2
// at 25 Hz is 50 Hz. At a speed of 0, every integration or derivation gives 0.
bool ConvertOrderLines(OrderLineSample* items, int count, const k220::PhysicalUnit& fromUnit,
                       int fromDetection, const k220::PhysicalUnit& toUnit, int toDetection, double speedHz,
                       bool reversedPhaseSign) {
    return ConvertLines(items, count, fromUnit, fromDetection, toUnit, toDetection, true,
                        reversedPhaseSign ? -90 : 90,
                        [&](const OrderLineSample& line, int) { return double(line.order) * speedHz; });
}

// Values outside the range are thrown away, not clamped, so no extra weight gathers at the limits.
// out stays unchanged on false, which is also the result for attempts of 0 or less. The engine
// advances even when no value fits.
bool DrawNormalInRange(std::normal_distribution<double>& distribution, std::mt19937& engine, int attempts,
                       double low, double high, double& out) {
    for (int i = 0; i < attempts; ++i) {
        const double value = distribution(engine);
        if (low <= value && value <= high) {
            out = value;
            return true;
        }
    }
    return false;
}
