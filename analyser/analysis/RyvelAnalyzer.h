#pragma once

#include "analyser/analysis/ConditionRecord.h"
#include "analyser/analysis/IndicatorStatistics.h"
#include "analyser/analysis/SpectrumView.h"
#include "analyser/signals/SampleWindow.h"
#include "platform/WinTime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The machine-condition evaluation: turns the latest velocity and acceleration spectra of every
// measuring point (and their comparison measurements) into condition records, merges the
// velocity results into one machine record and keeps the acceleration results per point.
namespace SignalAnalysis {

// One spectrum as the advisor hands it over, already converted to the quantity evaluated.
struct MeasurementInput {
    int32_t cellId = 0;
    int32_t pointId = 0;
    QString pointName;
    int32_t direction = 2; // 0 radial, 1 axial, 2 not defined
    uint8_t isReference = 0;
    const double* samples = nullptr;
    k220::SignalRange range;
    int32_t window = 0; // 0 Hanning, 1 rectangular, 4 flat top
    uint8_t ordersAbscissa = 0;
    FILETIME time;
    double speedRatio = 1.0;
    double speed = 0.0; // Hz; not positive: no speed
    IndicatorLimits limits = DefaultIndicatorLimits();
    int32_t harmonicCount = 0;
    double carpetHalfWidth = 500.0; // Hz
    int32_t peakWidth = 3;          // lines
    double speedTolerance = 0.0;    // Hz; 0 switches the refinement off
    double speedSearchLimit = 0.0;
};

struct PointInfo {
    QString name;
    int32_t direction = 2;
    uint8_t isReference = 0;
};

// What the report reads.
struct AnalyzerResults {
    QString machineName;
    ConditionRecord previous; // merged velocity results of the comparison measurements
    ConditionRecord current;  // and of the latest ones
    // Per point: (comparison, latest) acceleration results.
    std::map<int32_t, std::pair<ConditionRecord, ConditionRecord>> bearings;
    std::map<int32_t, PointInfo> points;
    // What the caller knows beyond the spectra, by point name: points with spectra whose
    // bearings had no acceleration spectrum to assess, and points whose readings are in alarm.
    // Either keeps the report from clearing the machine.
    std::vector<QString> unassessedBearings;
    std::vector<QString> alarmPoints;
};

// Flags of CheckInput.
inline constexpr int32_t InputSpeedMissing = 1;
inline constexpr int32_t InputDirectionUndefined = 2;
inline constexpr int32_t InputLimitsMissing = 4;
inline constexpr int32_t InputDangerTooHigh = 8;

struct InputCheck {
    int32_t flags = 0;
    std::vector<double> speedCandidates; // strongest first
};

// The record under evaluation.
struct EvaluationWork {
    const MeasurementInput* velocityInput = nullptr;
    const MeasurementInput* accelerationInput = nullptr;
    HarmonicLevelSet levels;
    double unbalance = 0.0;
    double looseness = 0.0;
    double misalignment = 0.0;
    double otherFault = 0.0;
    ConditionRecord record;
    std::array<std::unique_ptr<IndicatorStatistics>, 6> statistics;
};

class RyvelAnalyzer {
public:
    RyvelAnalyzer() = default;
    RyvelAnalyzer(const RyvelAnalyzer&) = delete;
    RyvelAnalyzer& operator=(const RyvelAnalyzer&) = delete;

    // The latest (latest = true) or comparison spectrum of a point.
    void EvaluateVelocity(const MeasurementInput& input, bool latest);
    void EvaluateAcceleration(const MeasurementInput& input, bool latest);
    // Speed carried over from other points measured at the same moment (may set input.speed),
    // else speed candidates from the spectrum's peaks; direction and limit checks.
    InputCheck CheckInput(MeasurementInput& input);
    // Applies the zero fix to every record and returns a copy.
    AnalyzerResults TakeResults();

    std::map<uint64_t, double> speedByTime;
    AnalyzerResults results;
    EvaluationWork work;
    ConditionRecord last;

private:
    void RegisterPoint(const MeasurementInput& input);
    void ResetWork();
    void CreateStatistics(int indicator);
    ConditionRecord Compute();

    MeasurementInput m_velocityCopy;
};

} // namespace SignalAnalysis
