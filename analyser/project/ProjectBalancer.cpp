/*
 * Computes balancing weights for one or two planes from measured vibration, by the method of
 * influence coefficients, and loads and saves the runs this works on. The runs lie in groups of
 * one run per plane: group 0 is the initial run and holds the trial weights, one group per plane
 * follows for the trial runs, then the corrections. Load ends in Recompute, which walks the groups
 * in order, since each group builds on the earlier ones. Measurements become complex vectors in
 * the project's units, the solvers work in kilograms, and the results return to the runs as mass
 * and angle, with error flags where a step fails.
 */
#include "analyser/project/ProjectBalancer.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/ValueFunctions.h"
#include "analyser/signals/SignalValueOps.h"
#include "core/NumericUtils.h"
#include "core/k220/NoValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace k220 {

namespace {

constexpr double DegreesPerRadian = 57.29577951308232;
constexpr double RadiansPerDegree = 0.017453292519943295;
// A coefficient or determinant smaller than this counts as zero, and the run gets no solution.
constexpr double SmallestSolvable = 1e-40;
constexpr int32_t RmsCharacteristic = 3;
constexpr int32_t WeightModeRemoved = 1;
constexpr int32_t WeightModeFixed = 2;

double AngleOf(const BalancingComplex& c) {
    return NormalizePhase(std::atan2(c.imag(), c.real()) * DegreesPerRadian);
}

bool HasErrors(const BalancingRun& run) {
    return run.disabled != 0;
}

// A coefficient of amplitude zero cannot be divided by, so it counts as not stored.
bool HasStoredInfluence(const BalancingRun& run) {
    return IsPositiveValue(run.vector.amplitude) && IsValue(run.vector.phase);
}

bool HasCorrection(const BalancingRun& run) {
    return IsValue(run.values[3]) && IsValue(run.values[4]);
}

// The samples are left alone: they hold the angles of the fixed weights, which the solver still
// needs after the reset.
void ResetCorrection(BalancingRun& run) {
    SetNoValue(&run.values[3]);
    SetNoValue(&run.values[4]);
    SetNoValue(&run.w1);
    SetNoValue(&run.w2);
    run.run7 = 0;
    run.run8 = 0;
}

void ResetVector(BalancingRun& run) {
    run.vector = BalancingVector{};
}

// (m1, m2) at θ1 and θ2 giving m at θ; false for angles 0° or 180° apart, which give no split.
bool SplitToAngles(double theta, double m, double theta1, double theta2, double& m1, double& m2) {
    // The difference is taken around the circle, so that angles of 359.9999999999° and 0° count as
    // equal. In both refused cases the sine below is zero or nearly so.
    const double apart = NormalizeAngle360(theta1 - theta2);
    constexpr double tolerance = 1e-9;
    if (apart < tolerance || apart > 360.0 - tolerance || std::fabs(apart - 180.0) < tolerance)
        return false;
    // 10 g at 30° split to 0° and 90° gives d = -1, m1 = 8.66 and m2 = 5. A direction outside the
    // sector between the two angles makes one of the parts negative.
    const double d = std::sin((theta1 - theta2) * RadiansPerDegree);
    m1 = m * std::sin((theta - theta2) * RadiansPerDegree) / d;
    m2 = -m * std::sin((theta - theta1) * RadiansPerDegree) / d;
    return true;
}

// The positions go in counted from 0 and come out counted from 1. With n = 4, positions 0 and 1
// stand for 0° and 90° and are returned as 1 and 2. After a failure they are still counted from 0.
bool SplitToPositions(double theta, double m, int32_t n, WeightDistribution& out) {
    theta = NormalizeAngle360(theta);
    const double step = 360.0 / n;
    if (!SplitToAngles(theta, m, out.position1 * step, out.position2 * step, out.mass1, out.mass2))
        return false;
    ++out.position1;
    ++out.position2;
    return true;
}

bool SplitToNearestPositions(double theta, double m, int32_t n, WeightDistribution& out) {
    theta = NormalizeAngle360(theta);
    // With n = 8 the step is 45°, so 100° lies between positions 2 and 3, and 340° between 7 and
    // 0.
    int32_t k = static_cast<int32_t>(theta / (360.0 / n));
    // Catches an angle so close to 360° that the quotient reaches n.
    if (k >= n)
        k = 0;
    out.position1 = k;
    out.position2 = k + 1 == n ? 0 : k + 1;
    return SplitToPositions(theta, m, n, out);
}

} // namespace

// A zero or non-finite divisor gives NaN in both parts, which the solvers' threshold tests then
// refuse.
BalancingComplex DivideComplex(const BalancingComplex& a, const BalancingComplex& b) {
    const double c = b.real(), d = b.imag();
    if (!std::isfinite(c) || !std::isfinite(d) || (c == 0.0 && d == 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // Dividing by the larger part first avoids squaring the divisor, which could overflow or
    // underflow. For (1 + 2i) / (3 + 4i) the second branch runs with r = 0.75 and den = 6.25 and
    // gives 0.44 + 0.08i.
    if (std::fabs(c) >= std::fabs(d)) {
        const double r = d / c, den = c + d * r;
        return {(a.real() + a.imag() * r) / den, (a.imag() - a.real() * r) / den};
    }
    const double r = c / d, den = c * r + d;
    return {(a.real() * r + a.imag()) / den, (a.imag() * r - a.real()) / den};
}

ProjectBalancer::ProjectBalancer(const uint32_t* defaults) {
    InitBalancingData(data, defaults);
}

ProjectBalancer::~ProjectBalancer() = default;

// The configuration in data stays as it is; only the runs, the plane items and the open state go.
void ProjectBalancer::Clear() {
    for (BalancingRun& run : runs)
        FreeBalancingRun(run);
    runs.clear();
    planeItems.clear();
    isOpen = 0;
    folder.clear();
    name.clear();
}

int32_t ProjectBalancer::Open(const QString& projectFolder, const QString& projectName) {
    folder = projectFolder;
    name = projectName;
    StreamFileBuffered file;
    if (!file.OpenRead(JoinPath(projectFolder, projectName)))
        return file.error;
    const int32_t result = Load(file);
    if (result != 0)
        return result;
    // Load starts by clearing both names, so they are set again once it has succeeded.
    folder = projectFolder;
    name = projectName;
    return 0;
}

int32_t ProjectBalancer::Load(Stream& stream) {
    Clear();
    uint32_t version = 0;
    if (!stream.Read(&version, 4))
        return stream.error;
    // Versions 3 to 5 are read. An older file gives result 4, a newer one 3.
    if (version < 3)
        return 4;
    if (version > 5)
        return 3;
    if (!ReadBalancingData(data, stream)) {
        Clear();
        return stream.error != 0 ? stream.error : StreamErrorBlockBroken;
    }
    // The count is checked before any angles are allocated from it. In the other weight modes it
    // has no effect and may hold anything.
    if (WeightMode() == WeightModeFixed && data.bal17 > MaxFixedWeights) {
        Clear();
        return BalancingErrorTooManyFixedWeights;
    }
    planeItems.resize(static_cast<size_t>(PlaneCount()));
    for (size_t i = 0; i < planeItems.size(); ++i) {
        planeItems[i].option = static_cast<uint8_t>(i);
        if (!ReadBalancingPlaneItem(planeItems[i], stream)) {
            Clear();
            return stream.error != 0 ? stream.error : StreamErrorBlockBroken;
        }
    }
    // The file stores no number of runs: reading goes on until a run cannot be read.
    for (;;) {
        BalancingRun run;
        if (!ReadBalancingRun(run, stream))
            break;
        runs.push_back(std::move(run));
    }
    // Running out of data is the normal end of the list. Any other stream error discards
    // everything read so far.
    if (stream.error != 0 && stream.error != StreamErrorEndOfData) {
        const int32_t error = stream.error;
        Clear();
        return error;
    }
    // This fills in the results that the file lacks and may shorten the list of runs.
    Recompute();
    isOpen = 1;
    return 0;
}

bool ProjectBalancer::Save(Stream& stream) const {
    // The newest version is written, whichever one was loaded.
    const uint32_t version = 5;
    if (!stream.Write(&version, 4) || !WriteBalancingData(data, stream))
        return false;
    for (int32_t i = 0; i < PlaneCount(); ++i) {
        BalancingPlaneItem item;
        // A plane without an item gets its own index as the option, so that the file holds as many
        // items as Load expects for this plane configuration.
        item.option = size_t(i) < planeItems.size() ? planeItems[size_t(i)].option : uint8_t(i);
        if (!WriteBalancingPlaneItem(item, stream))
            return false;
    }
    for (const BalancingRun& run : runs)
        if (!WriteBalancingRun(run, stream))
            return false;
    return true;
}

int32_t ProjectBalancer::PlaneCount(const BalancingData& d) {
    return d.planeConfig == 0 || d.planeConfig == 1 || d.planeConfig == 4 ? 1 : 2;
}

// A group that lacks a run is not counted: five runs in a two-plane project make two groups.
int32_t ProjectBalancer::GroupCount() const {
    return static_cast<int32_t>(runs.size() / static_cast<size_t>(PlaneCount()));
}

// The pointer is good only until the list of runs changes its size, which Recompute can do.
BalancingRun* ProjectBalancer::GetRun(int32_t group, int32_t plane) {
    return const_cast<BalancingRun*>(std::as_const(*this).GetRun(group, plane));
}

const BalancingRun* ProjectBalancer::GetRun(int32_t group, int32_t plane) const {
    const int32_t planes = PlaneCount();
    if (plane < 0 || plane >= planes || group < 0 || group >= GroupCount())
        return nullptr;
    const size_t index =
        static_cast<size_t>(group) * static_cast<size_t>(planes) + static_cast<size_t>(plane);
    return index < runs.size() ? &runs[index] : nullptr;
}

int32_t ProjectBalancer::ProjectCharacteristic() const {
    if (data.characteristic != 0)
        return static_cast<int32_t>(data.characteristic);
    if (data.defaults != nullptr && *data.defaults != 0)
        return static_cast<int32_t>(*data.defaults);
    return RmsCharacteristic;
}

// ---- conversions ----

bool ProjectBalancer::ConvertRunMeasurement(int32_t group, int32_t plane, double& amplitude, double& phase,
                                            double& speed) const {
    const BalancingRun* run = GetRun(group, plane);
    if (run == nullptr) {
        SetNoValue(&amplitude);
        SetNoValue(&phase);
        SetNoValue(&speed);
        return false;
    }
    // The run keeps the units and the characteristic it was measured with, and the conversion to
    // those of the project happens at each use. The speed goes in as well, because the relation
    // between displacement, velocity and acceleration depends on frequency.
    const int32_t from = static_cast<int32_t>(run->run4);
    const int32_t to = ProjectCharacteristic();
    return k220::ConvertAmplitudePhase(run->values[0], run->values[1], run->values[2], amplitude, phase,
                                       speed, &run->vibrationUnit, &data.vibrationUnit, &run->speedUnit,
                                       &data.speedUnit, &from, &to, data.f1 != 0);
}

bool ProjectBalancer::GetTrialWeight(int32_t plane, double& mass, double& angle) const {
    const BalancingRun* run = GetRun(0, plane);
    if (run == nullptr) {
        SetNoValue(&mass);
        angle = 0.0;
        return false;
    }
    // The trial weights stand in group 0, one per plane. A weight without an angle counts as
    // mounted at 0°.
    angle = IsValue(run->values[4]) ? run->values[4] : 0.0;
    return ConvertValue(run->values[3], mass, &run->weightUnit, &data.weightUnit);
}

bool ProjectBalancer::GetCorrectionWeight(int32_t group, int32_t plane, double& mass, double& angle) const {
    SetNoValue(&mass);
    SetNoValue(&angle);
    const BalancingRun* run = GetRun(group, plane);
    if (run == nullptr || HasErrors(*run) || !HasCorrection(*run))
        return false;
    ConvertValue(run->values[3], mass, &run->weightUnit, &data.weightUnit);
    angle = run->values[4];
    // Removing mass on one side acts like adding it on the other. A correction of 5 g at 30°
    // becomes -5 g on the opposite side, which is the same vector, and the negative sign marks the
    // removal.
    if (WeightMode() == WeightModeRemoved) {
        mass = -mass;
        angle = NormalizePhase(angle + 180.0);
    }
    return true;
}

// The mask is 1 for plane 0 and 2 for plane 1. Fixed weights cannot be taken off, so in that mode
// the trial state always counts as kept.
bool ProjectBalancer::IsTrialWeightKept(int32_t plane) const {
    return WeightMode() == WeightModeFixed || (plane >= 0 && (data.bal9 & (plane + 1)) != 0);
}

bool ProjectBalancer::KeptForReference(int32_t planeIndex) const {
    return IsTrialWeightKept(planeIndex) || (planeIndex == 0 && data.f2 != 0);
}

// True means that there is a correction, not that it could be split: when no split is possible,
// out still holds the mass and the angle.
bool ProjectBalancer::ComputeWeightDistribution(int32_t group, int32_t plane, WeightDistribution& out) const {
    out = WeightDistribution{};
    if (!GetCorrectionWeight(group, plane, out.mass, out.angle))
        return false;
    if (WeightMode() == WeightModeFixed) {
        out.kind = 3;
        // A count no rotor carries (only a project not loaded from a file holds one) gets no
        // angles: they are allocated from it.
        if (data.bal17 > MaxFixedWeights) {
            out.remainder = std::fabs(out.mass);
            return true;
        }
        const int32_t e = static_cast<int32_t>(data.bal17);
        // The mass is counted in single weights here, as FixedWeightsVector gives each fixed
        // weight one weight unit.
        const double c = std::fabs(out.mass);
        double spread = 180.0;
        // Even with every weight at the correction angle the mass is not reached. The spread stays
        // 180°, which turns the two moved weights to that angle too, and the rest is reported as
        // remainder.
        if (c > e) {
            out.remainder = c - e;
        } else {
            // The e - 2 weights at the correction angle and the two moved ones must add up to c,
            // so e - 2 - 2·cos(spread) = c. With e = 3 and c = 1 the spread is 90°: the two moved
            // weights cancel each other and one remains. With e = 7 and c = 1 the cosine would be
            // 2, which no spread can give.
            const double cosine = (e - 2 - c) / 2.0;
            if (e < 2 || cosine < -1.0 || cosine > 1.0) {
                // No room for the two moved weights: the whole mass is left over.
                out.remainder = c;
                return true;
            }
            spread = std::acos(cosine) * DegreesPerRadian;
        }
        // One weight or none leaves no pair to move, so the whole mass is left over, also when the
        // branch above has set a smaller remainder.
        if (e < 2) {
            out.remainder = c;
            return true;
        }
        // The pair lies symmetrically about the direction opposite the correction, so its sideways
        // parts cancel and the sum keeps the angle.
        out.fixedAngles.push_back(NormalizePhase(out.angle + 180.0 + spread));
        out.fixedAngles.push_back(NormalizePhase(out.angle + 180.0 - spread));
        for (int32_t i = 2; i < e; ++i)
            out.fixedAngles.push_back(out.angle);
        std::sort(out.fixedAngles.begin(), out.fixedAngles.end());
        return true;
    }
    const BalancingRun& run = *GetRun(group, plane);
    int32_t n = data.bal6;
    // For plane 1 the value 0 takes over the count of plane 0, 1 means no fixed positions, and
    // another value is its own count. With bal6 = 8, the values 0, 1 and 12 give 8, 0 and 12.
    if (plane == 1)
        n = data.bal13 == 0 ? data.bal6 : (data.bal13 == 1 ? 0 : data.bal13);
    // Two positions would lie 180° apart and allow no split.
    if (n > 2) {
        // The split is worked out on a copy, so that a failed one leaves no half-filled positions
        // in out.
        WeightDistribution split = out;
        split.kind = 2;
        bool ok;
        // Equal positions, as ResetCorrection leaves them, mean that none were chosen, and the two
        // next to the correction angle are used.
        if (run.run7 == run.run8) {
            ok = SplitToNearestPositions(out.angle, out.mass, n, split);
        } else {
            split.position1 = run.run7;
            split.position2 = run.run8;
            ok = SplitToPositions(out.angle, out.mass, n, split);
        }
        if (ok)
            out = split;
    } else if (IsValue(run.w1) && IsValue(run.w2) && run.w1 != run.w2) {
        double m1 = 0.0, m2 = 0.0;
        if (SplitToAngles(out.angle, out.mass, run.w1, run.w2, m1, m2)) {
            out.kind = 1;
            out.angle1 = run.w1;
            out.angle2 = run.w2;
            out.mass1 = m1;
            out.mass2 = m2;
        }
    }
    return true;
}

// ---- vector operations ----

bool ProjectBalancer::IsValidMeasurement(const BalancingRun& run) const {
    return !HasErrors(run) && IsPositiveValue(run.values[2]) && IsPositiveValue(run.values[0]) &&
           IsValue(run.values[1]);
}

// One value is enough, so a run entered only in part is checked and flagged instead of being taken
// for an empty one.
bool ProjectBalancer::HasMeasurement(const BalancingRun& run) const {
    return IsValue(run.values[0]) || IsValue(run.values[1]) || IsValue(run.values[2]);
}

bool ProjectBalancer::GetMeasuredVector(int32_t group, int32_t plane, BalancingComplex& v) const {
    double speed = 0.0;
    return GetMeasuredVectorAndSpeed(group, plane, v, speed);
}

bool ProjectBalancer::GetMeasuredVectorAndSpeed(int32_t group, int32_t plane, BalancingComplex& v,
                                                double& speed) const {
    // A caller that ignores the result finds zeros, not values from an earlier call.
    v = {0.0, 0.0};
    speed = 0.0;
    const BalancingRun* run = GetRun(group, plane);
    double amplitude = 0.0, phase = 0.0, convertedSpeed = 0.0;
    // A run with error flags gives no vector, so the checks that set the flags also decide what
    // may enter the computation.
    if (run == nullptr || !ConvertRunMeasurement(group, plane, amplitude, phase, convertedSpeed) ||
        !IsValidMeasurement(*run))
        return false;
    double x = 0.0, y = 0.0;
    PolarToCartesian(amplitude, phase, x, y);
    v = {x, y};
    speed = convertedSpeed;
    return true;
}

bool ProjectBalancer::GetTrialWeightVector(int32_t plane, BalancingComplex& w) const {
    const BalancingRun* run = GetRun(0, plane);
    if (run == nullptr)
        return false;
    const double angle = IsValue(run->values[4]) ? run->values[4] : 0.0;
    double mass = 0.0;
    // The weights are in kilograms throughout the computation, so a coefficient is vibration per
    // kilogram and StoreCorrection converts from kilograms. A missing mass fails, while a missing
    // angle counts as 0°.
    if (!ConvertValue(run->values[3], mass, &run->weightUnit, &UnitKilogram) || !IsValue(mass))
        return false;
    w = {mass * std::cos(angle * RadiansPerDegree), mass * std::sin(angle * RadiansPerDegree)};
    return true;
}

bool ProjectBalancer::StoreInfluence(int32_t weightPlane, int32_t vibrationPlane,
                                     const BalancingComplex& alpha) {
    // The effect of a weight in plane w on the vibration of plane p lies in the trial run of that
    // weight: group w + 1, plane p.
    BalancingRun* target = GetRun(weightPlane + 1, vibrationPlane);
    if (target == nullptr)
        return false;
    // The coefficient arrives in the project's unit and characteristic and is stored as RMS in
    // mm/s. It therefore keeps its meaning when the project's settings change. If the conversion
    // fails, the vector keeps what it held.
    const int32_t from = ProjectCharacteristic();
    const int32_t to = RmsCharacteristic;
    double amplitude = 0.0, phase = 0.0, speed = 0.0;
    if (k220::ConvertAmplitudePhase(std::abs(alpha), AngleOf(alpha), target->values[2], amplitude, phase,
                                    speed, &data.vibrationUnit, &UnitMmPerS, &target->speedUnit,
                                    &target->speedUnit, &from, &to, data.f1 != 0)) {
        target->vector.amplitude = amplitude;
        target->vector.phase = phase;
        target->vector.unit = UnitMmPerS;
        target->vector.characteristic = RmsCharacteristic;
    }
    return true;
}

bool ProjectBalancer::GetStoredInfluence(int32_t weightPlane, int32_t vibrationPlane, double speed,
                                         BalancingComplex& alpha) const {
    const BalancingRun* target = GetRun(weightPlane + 1, vibrationPlane);
    if (target == nullptr || HasErrors(*target) || !HasStoredInfluence(*target))
        return false;
    // The reverse of StoreInfluence, but at the speed of the run to be corrected, which must be
    // given in the project's speed unit.
    const int32_t from = RmsCharacteristic;
    const int32_t to = ProjectCharacteristic();
    double amplitude = 0.0, phase = 0.0, convertedSpeed = 0.0;
    if (!k220::ConvertAmplitudePhase(target->vector.amplitude, target->vector.phase, speed, amplitude, phase,
                                     convertedSpeed, &UnitMmPerS, &data.vibrationUnit, &data.speedUnit,
                                     &data.speedUnit, &from, &to, data.f1 != 0))
        return false;
    double x = 0.0, y = 0.0;
    PolarToCartesian(amplitude, phase, x, y);
    alpha = {x, y};
    return true;
}

BalancingComplex ProjectBalancer::FixedWeightsVector(const BalancingRun& run) const {
    double k = 1.0, o = 0.0;
    if (!GetUnitConversion(run.weightUnit, UnitKilogram, k, o)) {
        k = 1.0;
        o = 0.0;
    }
    // Each sample is the angle of one weight of one weight unit. Three weights at 0° in grams give
    // 0.003 kg at 0°.
    const auto [sc, ss] = SumOfUnitVectors(run.samples);
    return {sc * k + o, ss * k};
}

// ---- checks ----

void ProjectBalancer::CheckRunSpeed(BalancingRun& run) const {
    double hz = 0.0;
    ConvertValue(run.values[2], hz, &run.speedUnit, &UnitHz);
    if (!IsValue(hz) || hz < 0.01) {
        run.disabled |= BalancingErrorSpeed;
        return;
    }
    // The band is 5 percent to either side: a nominal speed of 50 Hz accepts 47.5 to 52.5 Hz. With
    // a nominal speed of 0, every speed that gets this far is flagged.
    const double nominal = data.bal5;
    if (hz < nominal - nominal * 5 / 100 || hz > nominal + nominal * 5 / 100)
        run.disabled |= BalancingErrorSpeedDeviation;
}

// The tests do not stop at the first failure; each adds its own flag.
void ProjectBalancer::CheckRunMeasurement(BalancingRun& run) const {
    if (!IsPositiveValue(run.values[0]))
        run.disabled |= BalancingErrorAmplitude;
    if (!IsValue(run.values[1]))
        run.disabled |= BalancingErrorPhase;
    CheckRunSpeed(run);
}

void ProjectBalancer::CheckTrialWeight(BalancingRun& run, int32_t plane) const {
    // The weight is looked up in the initial run, but the flag goes to the run being checked. A
    // mass of 0 counts as no weight, because the influence is divided by it.
    const BalancingRun* initial = GetRun(0, plane);
    if (initial == nullptr || initial->values[3] == 0.0 || !IsValue(initial->values[3]))
        run.disabled |= BalancingErrorTrialWeight;
}

void ProjectBalancer::CheckWeightEffect(BalancingRun& run, int32_t group, int32_t plane) const {
    double percent = 0.0;
    // An effect that cannot be determined sets no flag. This covers the groups after the trial
    // runs and runs that already have errors.
    if (!TrialWeightEffect(group, plane, percent))
        return;
    // A change below 1 percent is an error, and from 1 to just under 20 percent a warning that
    // does not stop the computation.
    if (percent < 1.0)
        run.disabled |= BalancingErrorWeightEffect;
    else if (percent < 20.0)
        run.run1 |= BalancingWarningWeightEffect;
}

bool ProjectBalancer::ConvertedAmplitude(int32_t group, int32_t plane, double& amplitude) const {
    double phase = 0.0, speed = 0.0;
    return ConvertRunMeasurement(group, plane, amplitude, phase, speed) && IsValue(amplitude);
}

bool ProjectBalancer::TrialWeightEffect(int32_t group, int32_t plane, double& percent) const {
    if (group <= 0 || group > PlaneCount())
        return false;
    const BalancingRun* initial = GetRun(0, group - 1);
    if (initial == nullptr || initial->values[3] == 0.0 || !IsValue(initial->values[3]))
        return false;
    BalancingComplex a1, a0;
    if (!GetMeasuredVector(group, plane, a1))
        return false;
    // The reference is the latest earlier state that still holds: a group whose trial weight was
    // taken off again is stepped over. For group 2 this is group 1 when the weight of plane 0 was
    // kept, else group 0.
    int32_t k = group - 1;
    while (k > 0 && !KeptForReference(k - 1))
        --k;
    if (!GetMeasuredVector(k, plane, a0))
        return false;
    // The change is measured against the larger amplitude of the reference group, for both planes
    // alike. With amplitudes 10 and 4, a change of 1 is 10 percent in either plane, so a plane
    // that hardly vibrates does not appear strongly affected.
    double largest = 0.0;
    for (int32_t p = 0; p < PlaneCount(); ++p) {
        double amplitude = 0.0;
        if (!ConvertedAmplitude(k, p, amplitude))
            return false;
        largest = std::max(largest, amplitude);
    }
    if (!(largest > 0.0))
        return false;
    percent = std::abs(a1 - a0) / largest * 100.0;
    return true;
}

// ---- the computation ----

bool ProjectBalancer::AllTrialRunsMeasured() const {
    for (int32_t p = 0; p < PlaneCount(); ++p) {
        const BalancingRun* initial = GetRun(0, p);
        if (initial == nullptr || initial->values[3] == 0.0 || !IsValue(initial->values[3]))
            return false;
    }
    // Groups 1 to PlaneCount are the trial runs, one for each plane that received a weight, and
    // each is measured in every plane.
    for (int32_t g = 1; g <= PlaneCount(); ++g) {
        for (int32_t p = 0; p < PlaneCount(); ++p) {
            const BalancingRun* run = GetRun(g, p);
            if (run == nullptr || HasErrors(*run) || !IsPositiveValue(run->values[2]) ||
                !IsPositiveValue(run->values[0]) || !IsValue(run->values[1]))
                return false;
        }
    }
    return true;
}

bool ProjectBalancer::AllTrialRunsHaveInfluence() const {
    for (int32_t g = 1; g <= PlaneCount(); ++g) {
        for (int32_t p = 0; p < PlaneCount(); ++p) {
            const BalancingRun* run = GetRun(g, p);
            if (run == nullptr || HasErrors(*run) || !HasStoredInfluence(*run))
                return false;
        }
    }
    return true;
}

// What a group must hold depends on its place: the initial one a measurement, a trial group its
// influence coefficients, the last trial group also the correction, and later groups the
// correction alone. With one plane, group 1 is the last trial group already.
bool ProjectBalancer::IsGroupComplete(int32_t group) const {
    const int32_t planes = PlaneCount();
    for (int32_t p = 0; p < planes; ++p) {
        const BalancingRun* run = GetRun(group, p);
        if (run == nullptr)
            return false;
        if (group == 0) {
            if (!IsValidMeasurement(*run))
                return false;
        } else if (group < planes) {
            if (HasErrors(*run) || !HasStoredInfluence(*run))
                return false;
        } else if (group == planes) {
            if (HasErrors(*run) || !HasStoredInfluence(*run) || !HasCorrection(*run))
                return false;
        } else if (HasErrors(*run) || !HasCorrection(*run)) {
            return false;
        }
    }
    return true;
}

// Brings the runs up to date from the first group on and stops at the first one that cannot be
// completed.
void ProjectBalancer::Recompute() {
    const int32_t planes = PlaneCount();
    for (int32_t g = 0; g < GroupCount(); ++g) {
        bool anyErrors = false;
        for (int32_t p = 0; p < planes; ++p) {
            BalancingRun& run = *GetRun(g, p);
            run.run5 = static_cast<uint8_t>(p);
            if (g == 0) {
                run.run3 = 1, run.run2 = 0;
            } else if (g <= planes) {
                run.run3 = 2, run.run2 = 0;
            } else if (g == planes + 1) {
                run.run3 = 3, run.run2 = 0;
            } else {
                // With two planes, group 3 is the first correction and group 4 becomes trim run 1.
                run.run3 = static_cast<uint32_t>(g - planes - 1), run.run2 = 1;
            }
            anyErrors = anyErrors || HasErrors(run);
        }
        // A group with errors is not computed again, so its flags stay. A complete group keeps its
        // stored results.
        if (!anyErrors && !IsGroupComplete(g))
            ComputeGroup(g);
        // The later groups rest on this one, so they are dropped, while the incomplete group stays
        // in the list as the next one to be filled.
        if (!IsGroupComplete(g)) {
            runs.resize(static_cast<size_t>(g + 1) * static_cast<size_t>(planes));
            return;
        }
    }
    // Removes a last run that does not make up a whole group.
    runs.resize(static_cast<size_t>(GroupCount()) * static_cast<size_t>(planes));
}

void ProjectBalancer::ComputeGroup(int32_t group) {
    if (PlaneCount() == 1)
        ComputeGroupOnePlane(group);
    else
        ComputeGroupTwoPlanes(group);
}

void ProjectBalancer::ComputeGroupOnePlane(int32_t g) {
    BalancingRun* r = GetRun(g, 0);
    if (r == nullptr)
        return;
    r->disabled = 0;
    r->run1 = 0;
    if (g == 0) {
        // An empty initial run is left without flags; it only makes the group incomplete.
        if (HasMeasurement(*r))
            CheckRunMeasurement(*r);
        return;
    }
    // An old correction must not survive a failure below, since IsGroupComplete would accept it if
    // no flag were set.
    ResetCorrection(*r);
    // Measured trial runs come first. The stored coefficient is reset only on this path, so that
    // it remains for the path below when the trial run is empty.
    if (HasMeasurement(*r) && (g == 1 || AllTrialRunsMeasured())) {
        ResetVector(*r);
        CheckRunMeasurement(*r);
        CheckTrialWeight(*r, 0);
        // This has to follow the other checks: the measured vector is refused once the run has an
        // error flag, so the effect is judged only for a run that passed them.
        CheckWeightEffect(*r, g, 0);
        if (HasErrors(*r))
            return;
        BalancingComplex v0, v1, w;
        if (!GetMeasuredVector(0, 0, v0) || !GetMeasuredVector(1, 0, v1)) {
            r->disabled |= BalancingErrorVector;
            return;
        }
        if (!GetTrialWeightVector(0, w)) {
            r->disabled |= BalancingErrorTrialWeight;
            return;
        }
        // The change of vibration per kilogram of trial weight. If 0.01 kg at 0° brings 4 down to
        // 3, alpha is -100, and the solver finds 0.04 kg at 0° to cancel the initial 4.
        const BalancingComplex alpha = DivideComplex(v1 - v0, w);
        BalancingComplex p;
        // The correction starts from the rotor as it now stands. After the trial run that is the
        // initial vibration if the weight was taken off, or the trial vibration if it was kept; in
        // the example above that leaves 0.03 kg to add. Later groups use their own measurement.
        if (g == 1) {
            p = WeightMode() != WeightModeFixed && (data.bal9 & 1) == 0 ? v0 : v1;
        } else if (!GetMeasuredVector(g, 0, p)) {
            r->disabled |= BalancingErrorVector;
            return;
        }
        if (SolveOnePlane(*r, p, alpha))
            StoreInfluence(0, 0, alpha);
        return;
    }
    // Without a trial measurement, a stored coefficient can replace it. Group 1 then corrects the
    // initial vibration, and later groups their own. If neither way applies, the run gets no flag
    // and no correction.
    if (AllTrialRunsHaveInfluence() && (g == 1 || HasMeasurement(*r))) {
        if (g > 1) {
            CheckRunMeasurement(*r);
            if (HasErrors(*r))
                return;
        }
        BalancingComplex p, alpha;
        double speed = 0.0;
        if (!GetMeasuredVectorAndSpeed(g > 1 ? g : 0, 0, p, speed) ||
            !GetStoredInfluence(0, 0, speed, alpha)) {
            r->disabled |= BalancingErrorVector;
            return;
        }
        SolveOnePlane(*r, p, alpha);
    }
}

void ProjectBalancer::ComputeGroupTwoPlanes(int32_t g) {
    BalancingRun* r0 = GetRun(g, 0);
    BalancingRun* r1 = GetRun(g, 1);
    if (r0 == nullptr || r1 == nullptr)
        return;
    r0->disabled = 0, r0->run1 = 0;
    r1->disabled = 0, r1->run1 = 0;
    // A vector of plane p that cannot be obtained flags that plane's run.
    auto vector = [&](int32_t group, int32_t plane, BalancingComplex& v) {
        if (GetMeasuredVector(group, plane, v))
            return true;
        (plane == 0 ? r0 : r1)->disabled |= BalancingErrorVector;
        return false;
    };
    auto weight = [&](int32_t plane, BalancingComplex& w) {
        if (GetTrialWeightVector(plane, w))
            return true;
        (plane == 0 ? r0 : r1)->disabled |= BalancingErrorTrialWeight;
        return false;
    };
    auto checks = [&](bool secondTrialWeight) {
        if (HasMeasurement(*r0)) {
            CheckRunMeasurement(*r0);
            CheckTrialWeight(*r0, 0);
            CheckWeightEffect(*r0, g, 0);
        }
        CheckRunMeasurement(*r1);
        // In the first trial run only plane 0 carries a weight, so the weight of plane 1 is not
        // asked for there.
        if (secondTrialWeight)
            CheckTrialWeight(*r1, 1);
        CheckWeightEffect(*r1, g, 1);
    };
    const bool measured0 = HasMeasurement(*r0), measured1 = HasMeasurement(*r1);

    if (g == 0) {
        if (measured0)
            CheckRunMeasurement(*r0);
        CheckRunMeasurement(*r1);
        return;
    }
    ResetCorrection(*r0);
    ResetCorrection(*r1);
    // The first trial run gives only the two coefficients of plane 0's weight. A correction has to
    // wait for group 2, when the effect of plane 1's weight is known too.
    if (g == 1) {
        // With a plane missing, what is there is only checked. The stored coefficients are not
        // reset, so group 1 can still count as complete through them.
        if (!measured0 || !measured1) {
            if (measured0) {
                CheckRunMeasurement(*r0);
                CheckTrialWeight(*r0, 0);
                CheckWeightEffect(*r0, 1, 0);
            }
            if (measured1) {
                CheckRunMeasurement(*r1);
                CheckWeightEffect(*r1, 1, 1);
            }
            return;
        }
        ResetVector(*r0);
        ResetVector(*r1);
        checks(false);
        if (HasErrors(*r0) || HasErrors(*r1))
            return;
        BalancingComplex v00, v01, v10, v11, w0;
        // Every vector is read, whether or not one before it failed.
        const bool ok00 = vector(0, 0, v00), ok01 = vector(0, 1, v01), ok10 = vector(1, 0, v10),
                   ok11 = vector(1, 1, v11), okW = weight(0, w0);
        const bool ok = ok00 && ok01 && ok10 && ok11 && okW;
        if (!ok)
            return;
        StoreInfluence(0, 0, DivideComplex(v10 - v00, w0));
        StoreInfluence(0, 1, DivideComplex(v11 - v01, w0));
        return;
    }
    if (measured0 && measured1 && (g == 2 || AllTrialRunsMeasured())) {
        ResetVector(*r0);
        ResetVector(*r1);
        checks(true);
        if (HasErrors(*r0) || HasErrors(*r1))
            return;
        BalancingComplex v[3][2], w0, w1;
        const bool okW0 = weight(0, w0), okW1 = weight(1, w1);
        bool ok = okW0 && okW1;
        // The call stands before the test of ok, so it runs even after a failure and each plane
        // that lacks a vector gets its flag.
        for (int32_t k = 0; k < 3; ++k) {
            for (int32_t p = 0; p < 2; ++p)
                ok = vector(k, p, v[k][p]) && ok;
        }
        if (!ok)
            return;
        // In these names the first digit is the plane of the weight and the second the plane of
        // the vibration: a01 is what a weight in plane 0 does to plane 1.
        const BalancingComplex a00 = DivideComplex(v[1][0] - v[0][0], w0);
        const BalancingComplex a01 = DivideComplex(v[1][1] - v[0][1], w0);
        // If plane 0's trial weight was still on the rotor during the second trial run, the effect
        // of plane 1's weight is the difference to group 1. Otherwise it is the difference to the
        // initial run.
        const bool kept = WeightMode() == WeightModeFixed || (data.bal9 & 1) != 0 || data.f2 != 0;
        const BalancingComplex a10 = DivideComplex(v[2][0] - (kept ? v[1][0] : v[0][0]), w1);
        const BalancingComplex a11 = DivideComplex(v[2][1] - (kept ? v[1][1] : v[0][1]), w1);
        BalancingComplex p0, p1;
        if (g == 2) {
            // The correction starts from the state that matches the weights now on the rotor:
            // group 2 if plane 1's weight was kept, group 1 if only plane 0's was, and the initial
            // run if both were taken off. data.f2 plays no part in this choice, only in the
            // reference above.
            const int32_t k =
                WeightMode() == WeightModeFixed || (data.bal9 & 2) != 0 ? 2 : ((data.bal9 & 1) != 0 ? 1 : 0);
            p0 = v[k][0];
            p1 = v[k][1];
        } else {
            const bool ok0 = vector(g, 0, p0), ok1 = vector(g, 1, p1); // both read
            if (!ok0 || !ok1)
                return;
        }
        // The coefficients go to the trial runs, which may be groups before this one, and only
        // after the solution has succeeded.
        if (SolveTwoPlanes(*r0, *r1, p0, p1, a00, a10, a01, a11)) {
            StoreInfluence(0, 0, a00);
            StoreInfluence(0, 1, a01);
            StoreInfluence(1, 0, a10);
            StoreInfluence(1, 1, a11);
        }
        return;
    }
    if (AllTrialRunsHaveInfluence() && (g == 2 || (measured0 && measured1))) {
        if (g > 2) {
            CheckRunMeasurement(*r0);
            CheckRunMeasurement(*r1);
            if (HasErrors(*r0) || HasErrors(*r1))
                return;
        }
        // Group 2 has no measurement to rely on here, so the initial vibration is corrected.
        const int32_t source = g == 2 ? 0 : g;
        BalancingComplex p0, p1, a00, a01, a10, a11;
        double speed0 = 0.0, speed = 0.0;
        if (!GetMeasuredVectorAndSpeed(source, 0, p0, speed0)) {
            r0->disabled |= BalancingErrorVector;
            return;
        }
        if (!GetMeasuredVectorAndSpeed(source, 1, p1, speed)) {
            r1->disabled |= BalancingErrorVector;
            return;
        }
        // A coefficient that is missing is flagged in the plane whose vibration it describes, not
        // in the plane of the weight.
        if (!GetStoredInfluence(0, 0, speed, a00) || !GetStoredInfluence(1, 0, speed, a10)) {
            r0->disabled |= BalancingErrorVector;
            return;
        }
        if (!GetStoredInfluence(0, 1, speed, a01) || !GetStoredInfluence(1, 1, speed, a11)) {
            r1->disabled |= BalancingErrorVector;
            return;
        }
        SolveTwoPlanes(*r0, *r1, p0, p1, a00, a10, a01, a11);
        return;
    }
    // No way to compute the group applies, so the checks only mark what the runs lack.
    checks(true);
}

void ProjectBalancer::StoreCorrection(BalancingRun& run, const BalancingComplex& c) const {
    double k = 1.0, o = 0.0;
    // The solution is in kilograms and is stored in the run's own weight unit: 0.03 kg becomes 30
    // in grams. Units without a conversion leave the number unchanged.
    if (!GetUnitConversion(UnitKilogram, run.weightUnit, k, o)) {
        k = 1.0;
        o = 0.0;
    }
    run.values[3] = std::abs(c) * k + o;
    run.values[4] = AngleOf(c);
}

bool ProjectBalancer::SolveOnePlane(BalancingRun& run, const BalancingComplex& p,
                                    const BalancingComplex& alpha) {
    // Written as a negated comparison so that NaN, which DivideComplex returns for an unusable
    // trial weight, is refused too.
    if (!(std::abs(alpha) >= SmallestSolvable)) {
        run.disabled |= BalancingErrorNoSolution;
        return false;
    }
    // The weight that cancels p is -p / alpha. Fixed weights already on the rotor are part of the
    // measured state, so their present sum is added, and the result is what all of them together
    // must produce after being moved.
    const BalancingComplex f = WeightMode() == WeightModeFixed ? FixedWeightsVector(run) : BalancingComplex{};
    StoreCorrection(run, f - DivideComplex(p, alpha));
    return true;
}

bool ProjectBalancer::SolveTwoPlanes(BalancingRun& r0, BalancingRun& r1, const BalancingComplex& p0,
                                     const BalancingComplex& p1, const BalancingComplex& a00,
                                     const BalancingComplex& a10, const BalancingComplex& a01,
                                     const BalancingComplex& a11) {
    // The determinant of the two equations a00·w0 + a10·w1 = -p0 and a01·w0 + a11·w1 = -p1. It
    // vanishes when weights in the two planes act in proportion on both vibrations, and then no
    // single solution exists.
    const BalancingComplex d = a00 * a11 - a01 * a10;
    if (!(std::abs(d) >= SmallestSolvable)) {
        r0.disabled |= BalancingErrorNoSolution;
        r1.disabled |= BalancingErrorNoSolution;
        return false;
    }
    const bool fixed = WeightMode() == WeightModeFixed;
    const BalancingComplex f0 = fixed ? FixedWeightsVector(r0) : BalancingComplex{};
    const BalancingComplex f1 = fixed ? FixedWeightsVector(r1) : BalancingComplex{};
    // With a00 = a11 = 2, a10 = a01 = 1 and p0 = p1 = 3, d is 3 and both weights are -1, which
    // gives -2 - 1 = -3 in each plane and cancels the vibration. The cross coefficients come as
    // a10 before a01 in the parameters; exchanging them would swap the effects between the planes.
    StoreCorrection(r0, f0 - DivideComplex(a11 * p0 - a10 * p1, d));
    StoreCorrection(r1, f1 - DivideComplex(a00 * p1 - a01 * p0, d));
    return true;
}

} // namespace k220
