#pragma once

#include "analyser/project/BalancingRecords.h"
#include "analyser/project/Project.h"
#include "core/k220/Stream.h"

#include <QString>

#include <complex>
#include <cstdint>
#include <vector>

// A balancing project file: the configuration, one item per plane and the runs, group after
// group (initial run, one trial group per plane, correction and trim runs). Loading recomputes
// every influence coefficient and correction weight from the stored runs and flags each run.
namespace k220 {

using BalancingComplex = std::complex<double>;

// Error flags of a run (`disabled`).
enum BalancingRunError : uint8_t {
    BalancingErrorVector = 1, // a needed vector cannot be obtained
    BalancingErrorSpeedDeviation = 2,
    BalancingErrorTrialWeight = 4,
    BalancingErrorWeightEffect = 8, // below 1 %
    BalancingErrorSpeed = 16,       // missing or below 0.01 Hz
    BalancingErrorNoSolution = 32,
    BalancingErrorPhase = 64,
    BalancingErrorAmplitude = 128,
};
// Warning flag of a run (`run1`): the trial weight's effect is below 20 %.
inline constexpr uint8_t BalancingWarningWeightEffect = 8;

// The most equal fixed weights (`bal17`) a rotor carries in the fixed weight mode; a project
// with more is refused by Load with BalancingErrorTooManyFixedWeights.
inline constexpr uint32_t MaxFixedWeights = 360;
inline constexpr int32_t BalancingErrorTooManyFixedWeights = 5;

struct WeightDistribution {
    int32_t kind = 0; // 0 single, 1 two angles, 2 two fixed positions, 3 equal fixed weights
    double mass = 1.7976931348623157e308;
    double angle = 1.7976931348623157e308;
    double angle1 = 1.7976931348623157e308;
    double angle2 = 1.7976931348623157e308;
    int32_t position1 = 0; // 1-based
    int32_t position2 = 0;
    double mass1 = 1.7976931348623157e308;
    double mass2 = 1.7976931348623157e308;
    std::vector<double> fixedAngles; // ascending
    double remainder = 0.0;
};

// Complex division by the scaled method; NaN components for a zero or non-finite divisor.
BalancingComplex DivideComplex(const BalancingComplex& a, const BalancingComplex& b);

class ProjectBalancer : public Project {
public:
    // `defaults` points at the program's default characteristic code (may be null).
    explicit ProjectBalancer(const uint32_t* defaults = nullptr);
    ~ProjectBalancer() override;

    // The project file JoinPath (folder, name); 0 or the error number.
    int32_t Open(const QString& folder, const QString& name);
    int32_t Load(const QString& folder, const QString& name) { return Open(folder, name); }
    // 0; 4 below version 3, 3 above version 5, BalancingErrorTooManyFixedWeights, else the
    // stream's error number.
    int32_t Load(Stream& stream);
    // Writes the project as version 5: the configuration, an item per plane and the runs; the
    // computed values are not stored (Load computes them again).
    bool Save(Stream& stream) const;
    void Clear();

    static int32_t PlaneCount(const BalancingData& data);
    int32_t PlaneCount() const { return PlaneCount(data); }
    int32_t GroupCount() const;
    BalancingRun* GetRun(int32_t group, int32_t plane);
    const BalancingRun* GetRun(int32_t group, int32_t plane) const;

    bool ConvertRunMeasurement(int32_t group, int32_t plane, double& amplitude, double& phase,
                               double& speed) const;
    bool GetTrialWeight(int32_t plane, double& mass, double& angle) const;
    bool GetCorrectionWeight(int32_t group, int32_t plane, double& mass, double& angle) const;
    bool ComputeWeightDistribution(int32_t group, int32_t plane, WeightDistribution& out) const;
    bool IsTrialWeightKept(int32_t plane) const;

    // ---- vector operations ----
    bool IsValidMeasurement(const BalancingRun& run) const;
    bool HasMeasurement(const BalancingRun& run) const;
    bool GetMeasuredVector(int32_t group, int32_t plane, BalancingComplex& v) const;
    bool GetMeasuredVectorAndSpeed(int32_t group, int32_t plane, BalancingComplex& v, double& speed) const;
    bool GetTrialWeightVector(int32_t plane, BalancingComplex& w) const;
    bool StoreInfluence(int32_t weightPlane, int32_t vibrationPlane, const BalancingComplex& alpha);
    bool GetStoredInfluence(int32_t weightPlane, int32_t vibrationPlane, double speed,
                            BalancingComplex& alpha) const;
    BalancingComplex FixedWeightsVector(const BalancingRun& run) const;
    // The project's amplitude characteristic: its own, else the default's, else RMS.
    int32_t ProjectCharacteristic() const;

    BalancingData data;
    std::vector<BalancingPlaneItem> planeItems;
    std::vector<BalancingRun> runs; // run of group g, plane p at g x PlaneCount + p

private:
    int32_t WeightMode() const { return data.bal11; }
    bool KeptForReference(int32_t planeIndex) const;
    void Recompute();
    bool IsGroupComplete(int32_t group) const;
    void ComputeGroup(int32_t group);
    void ComputeGroupOnePlane(int32_t group);
    void ComputeGroupTwoPlanes(int32_t group);
    bool AllTrialRunsMeasured() const;
    bool AllTrialRunsHaveInfluence() const;
    void CheckRunSpeed(BalancingRun& run) const;
    void CheckRunMeasurement(BalancingRun& run) const;
    void CheckTrialWeight(BalancingRun& run, int32_t plane) const;
    void CheckWeightEffect(BalancingRun& run, int32_t group, int32_t plane) const;
    bool TrialWeightEffect(int32_t group, int32_t plane, double& percent) const;
    bool ConvertedAmplitude(int32_t group, int32_t plane, double& amplitude) const;
    bool SolveOnePlane(BalancingRun& run, const BalancingComplex& p, const BalancingComplex& alpha);
    bool SolveTwoPlanes(BalancingRun& r0, BalancingRun& r1, const BalancingComplex& p0,
                        const BalancingComplex& p1, const BalancingComplex& a00, const BalancingComplex& a10,
                        const BalancingComplex& a01, const BalancingComplex& a11);
    void StoreCorrection(BalancingRun& run, const BalancingComplex& c) const;
};

} // namespace k220
