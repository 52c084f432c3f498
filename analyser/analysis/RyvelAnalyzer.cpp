/*
 * Turns one spectrum at a time into a condition record and merges it into the results: velocity
 * spectra into one machine record for the latest and one for the comparison measurements,
 * acceleration spectra into a pair of records per point. Both Evaluate methods register the point,
 * clear the shared work area, create the statistics this spectrum supports, run Compute and merge
 * its record. Compute reads its input from the work area alone, so the setup must come first.
 * CheckInput can fill in a missing speed, so it belongs before the evaluation. TakeResults alters
 * the stored records and comes last.
 */
#include "analyser/analysis/RyvelAnalyzer.h"

#include "analyser/ValueFunctions.h"
#include "analyser/analysis/PeakSearch.h"
#include "analyser/analysis/RunningPercentile.h"
#include "analyser/signals/SignalValueOps.h"
#include "core/NumericUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace SignalAnalysis {

namespace {

// The largest carpet half-width in lines that the filter is asked to hold.
constexpr double MaxCarpetHalfWidth = 16777216.0;

// A step that is 0, negative or not finite gives no usable axis: such a spectrum has no lines.
bool HasUsableAxis(const k220::SignalRange& range) {
    // NaN already fails the first test; an infinite step passes it and needs the finite check.
    return range.step > 0.0 && std::isfinite(range.step) && std::isfinite(range.start);
}

// Compute hands its views a range with no lines when the axis is unusable; the caller's range
// keeps its count.
k220::SignalRange EvaluatedRange(const k220::SignalRange& range) {
    k220::SignalRange r = range;
    if (!HasUsableAxis(r))
        r.count = 0;
    return r;
}

// The (weight) of the unbalance and looseness at the ratio r of the upper harmonics to 1x.
double UnbalanceWeight(double r) {
    if (r < 0.2)
        return 1.0;
    // The ramp meets both neighbours, as 1.8 - 4 * 0.2 = 1.0 and 1.8 - 4 * 0.4 = 0.2, so the
    // weight never jumps.
    if (r < 0.4)
        return 1.8 - 4.0 * r;
    return 0.2;
}

double LoosenessWeight(double r) {
    if (r < 0.1)
        return 0.0;
    if (r < 0.2)
        return 10.0 * r - 1.0;
    return 1.0;
}

} // namespace

// The first input of a point fixes its name and direction. Later ones can only raise the reference
// flag, so the order of arrival does not matter for it.
void RyvelAnalyzer::RegisterPoint(const MeasurementInput& input) {
    auto found = results.points.find(input.pointId);
    if (found == results.points.end()) {
        results.points.emplace(input.pointId, PointInfo{input.pointName, input.direction, input.isReference});
    } else if (input.isReference) {
        found->second.isReference = 1;
    }
}

// The statistics are dropped before the record they were created from is initialised again. A slot
// left null tells Compute to skip that indicator.
void RyvelAnalyzer::ResetWork() {
    for (auto& statistics : work.statistics)
        statistics.reset();
    work.velocityInput = nullptr;
    work.accelerationInput = nullptr;
    work.levels = HarmonicLevelSet{};
    work.unbalance = work.looseness = work.misalignment = work.otherFault = 0.0;
    InitConditionRecord(work.record);
}

void RyvelAnalyzer::CreateStatistics(int indicator) {
    work.statistics[indicator] =
        std::make_unique<IndicatorStatistics>(work.record.indicators[indicator], StatisticsPeriod0,
                                              StatisticsPeriod1, StatisticsPeriod2, StatisticsPeriod3);
}

// Works on a copy because the speed and the line range are adjusted here. The copy's samples
// pointer still refers to the caller's buffer.
void RyvelAnalyzer::EvaluateVelocity(const MeasurementInput& input, bool latest) {
    MeasurementInput copy = input;
    // The given speed moves to the strongest peak nearby: 25 Hz with a tolerance of 0.5 Hz
    // searches 24.5 to 25.5 Hz. If no peak is found, the given speed stays.
    if (copy.speedTolerance > 0.0 && HasUsableAxis(copy.range)) {
        const PeakFinder finder(copy.samples, copy.range.count,
                                std::make_shared<AbscissaForPeakByAbscissa>(&copy.range), copy.window);
        PeakCandidate best = finder.FindStrongestPeak(3, 0.0, copy.speed - copy.speedTolerance,
                                                      copy.speed + copy.speedTolerance);
        if (best.IsPeak())
            copy.speed = best.Abscissa(finder);
    }

    // The band opens down to 2 Hz for slow machines, since a 1x below 10 Hz would otherwise fall
    // outside it. The refined speed decides.
    const double low = copy.speed < 10.0 ? 2.0 : 10.0;
    const int lo = RoundToInt((low - copy.range.start) / copy.range.step);
    const int hi = RoundToInt((1000.0 - copy.range.start) / copy.range.step);
    k220::SetIndexRange(copy.range, std::max(copy.range.rangeFirst, lo), std::min(hi, copy.range.rangeLast));

    RegisterPoint(copy);
    ResetWork();
    // The work area points to this member because a pointer to the local copy would dangle after
    // the return.
    m_velocityCopy = copy;
    work.velocityInput = &m_velocityCopy;
    SetConditionPointId(work.record, static_cast<uint32_t>(copy.pointId));
    CreateStatistics(IndicatorMachine);
    // Radial readings feed unbalance and looseness, axial ones misalignment; an undefined
    // direction feeds all three.
    if (copy.direction == 0 || copy.direction == 2) {
        CreateStatistics(IndicatorUnbalance);
        CreateStatistics(IndicatorLooseness);
    }
    if (copy.direction == 1 || copy.direction == 2)
        CreateStatistics(IndicatorMisalignment);
    CreateStatistics(IndicatorOtherFault);

    last = Compute();
    MergeConditionRecord(latest ? results.current : results.previous, last);
}

// Uses the input in place, as nothing in it is adjusted. Only the bearing indicator gets
// statistics, and the record goes to the point's own pair instead of the machine record.
void RyvelAnalyzer::EvaluateAcceleration(const MeasurementInput& input, bool latest) {
    RegisterPoint(input);
    ResetWork();
    work.accelerationInput = &input;
    SetConditionPointId(work.record, static_cast<uint32_t>(input.pointId));
    CreateStatistics(IndicatorBearing);

    last = Compute();
    auto& pair = results.bearings[input.pointId];
    MergeConditionRecord(latest ? pair.second : pair.first, last);
    work.accelerationInput = nullptr; // the caller's input is not kept
}

ConditionRecord RyvelAnalyzer::Compute() {
    ConditionRecord& record = work.record;
    const MeasurementInput* velocity = work.velocityInput;
    const MeasurementInput* acceleration = work.accelerationInput;
    const MeasurementInput* input = velocity ? velocity : acceleration;

    SetConditionLimits(record, velocity ? velocity->limits : DefaultIndicatorLimits(),
                       acceleration ? acceleration->limits : DefaultIndicatorLimits());

    ConditionValue& speedValue = record.values[ValueSpeed];
    if (input) {
        speedValue.value = input->speed;
        speedValue.flags = input->speed == 0.0 ? ConditionFlagSpeedZero : 0;
    } else {
        speedValue.flags = ConditionFlagNoData;
    }
    const uint32_t speedFlags = speedValue.flags;

    work.levels = HarmonicLevelSet{};
    work.unbalance = work.looseness = work.misalignment = work.otherFault = 0.0;
    bool harmonicAnalysis = false;

    ConditionValue& velocityValue = record.values[ValueOverallVelocity];
    if (velocity) {
        velocityValue.flags = 0;
        const k220::SignalRange range = EvaluatedRange(velocity->range);
        const SpectrumView view(velocity->samples, range, k220::WindowNoiseBandwidth(velocity->window));
        if (velocity->speed > 0.0) {
            // On an axis in orders 1x lies at 1.0, so the speed in Hz cannot be used to find the
            // harmonics.
            view.HarmonicLevels(velocity->ordersAbscissa ? 1.0 : velocity->speed, work.levels,
                                velocity->harmonicCount);
            harmonicAnalysis = true;
        } else {
            // Without a positive speed no harmonics can be placed, so only an overall level is
            // taken from the band.
            work.levels.overall = std::sqrt(view.BandPowerBetween(10.0, 1000.0));
        }
        velocityValue.value = work.levels.overall;
    } else {
        velocityValue.value = DBL_MAX;
        velocityValue.flags = ConditionFlagNoData;
    }

    ConditionValue& accelerationValue = record.values[ValueOverallAcceleration];
    ConditionValue& carpetValue = record.values[ValueCarpet];
    if (acceleration) {
        accelerationValue.flags = 0;
        carpetValue.flags = 0;
        const k220::SignalRange range = EvaluatedRange(acceleration->range);
        const double noiseBandwidth = k220::WindowNoiseBandwidth(acceleration->window);
        const SpectrumView view(acceleration->samples, range, noiseBandwidth);
        const double overall = view.TotalRms(nullptr);
        accelerationValue.value = overall;

        // The carpet: a running median over the lines, as wide as carpetHalfWidth on each side.
        const double quotient = acceleration->carpetHalfWidth / acceleration->range.step;
        // Tested before the cast below, as converting a non-finite or too large double to an
        // integer is undefined. 500 Hz at a step of 1.25 Hz gives 400 lines on each side.
        if (!std::isfinite(quotient) || std::round(quotient) > MaxCarpetHalfWidth) {
            carpetValue.value = DBL_MAX;
            carpetValue.flags = ConditionFlagNoData;
        } else {
            const uint64_t h = quotient > 0.0 ? static_cast<uint64_t>(std::round(quotient)) : 0;
            const uint64_t count = range.count > 0 ? static_cast<uint64_t>(range.count) : 0;
            std::vector<double> filtered(count);
            RunningPercentile(h, 50).Apply(acceleration->samples, filtered.data(), count);
            const SpectrumView carpet(filtered.data(), range, noiseBandwidth);
            // A median can lift lines that lie in a dip, so the carpet is capped at the overall
            // level.
            carpetValue.value = std::min(overall, carpet.TotalRms(nullptr));
        }
    } else {
        accelerationValue.value = DBL_MAX;
        accelerationValue.flags = ConditionFlagNoData;
        carpetValue.value = DBL_MAX;
        carpetValue.flags = ConditionFlagNoData;
    }

    const FILETIME time = input ? input->time : FILETIME{};
    if (work.statistics[IndicatorMachine] && velocity) {
        const uint32_t flags = velocityValue.flags;
        work.statistics[IndicatorMachine]->Add(time, time, flags != 0 ? DBL_MAX : double(velocityValue.value),
                                               flags | speedFlags, true);
    }
    if (work.statistics[IndicatorBearing] && acceleration) {
        // With limitKind 1 a speed of 0 voids the value. Otherwise the carpet value is kept and
        // merely carries the speed flag.
        uint32_t f = accelerationValue.flags | carpetValue.flags;
        if (f == 0 && record.indicators[IndicatorBearing].limits.limitKind == 1)
            f = speedFlags;
        work.statistics[IndicatorBearing]->Add(time, time, f != 0 ? DBL_MAX : double(carpetValue.value),
                                               f | speedFlags, true);
    }

    if (velocity) {
        uint32_t faultFlags = velocityValue.flags | speedFlags;
        // A negative speed raises no zero flag but skips the harmonic analysis, so the severities
        // would come from cleared levels.
        if (faultFlags == 0 && !harmonicAnalysis)
            faultFlags = ConditionFlagNoData;
        const double order1 = work.levels.order1;
        const double harmonics = work.levels.harmonics;
        // Without a 1x line the ratio lies above every threshold.
        const double r =
            order1 == 0.0 ? std::numeric_limits<double>::infinity() : work.levels.upperHarmonics / order1;
        // With order1 = 4 and upper harmonics of 1.2, r is 0.3: unbalance becomes 4 * 0.6 = 2.4
        // and looseness takes the harmonics in full.
        work.unbalance = order1 * UnbalanceWeight(r);
        work.looseness = harmonics * LoosenessWeight(r);
        // Without a direction the two faults cannot be told apart, so both get the same severity.
        work.misalignment = velocity->direction == 2 ? work.looseness : harmonics;
        work.otherFault = work.levels.residual;
        double* severities[4] = {&work.unbalance, &work.looseness, &work.misalignment, &work.otherFault};
        const int indicators[4] = {IndicatorUnbalance, IndicatorLooseness, IndicatorMisalignment,
                                   IndicatorOtherFault};
        for (int i = 0; i < 4; ++i) {
            IndicatorStatistics* statistics = work.statistics[indicators[i]].get();
            if (!statistics)
                continue;
            if (faultFlags != 0)
                *severities[i] = DBL_MAX;
            statistics->Add(time, time, *severities[i], faultFlags, true);
        }
    }

    // Only the copy is finalised; work.record stays as the statistics left it.
    ConditionRecord result = record;
    FinaliseConditionRecord(result);
    return result;
}

// Inputs with a speed should be checked first, because only speeds already stored can be carried
// over to others with exactly the same time.
InputCheck RyvelAnalyzer::CheckInput(MeasurementInput& input) {
    InputCheck check;
    const uint64_t key = platform::FileTimeToTicks(input.time);
    if (input.speed > 0.0) {
        // Dividing by the ratio lets points share the speed: 50 Hz at ratio 2 stores 25 Hz, and a
        // point with ratio 0.5 then gets 12.5 Hz.
        speedByTime[key] = input.speed / input.speedRatio;
    } else {
        auto found = speedByTime.find(key);
        if (found != speedByTime.end() && found->second > 0.0)
            input.speed = input.speedRatio * found->second;
    }

    // The negated test also counts NaN as missing.
    if (!(input.speed > 0.0)) {
        check.flags |= InputSpeedMissing;
        int n = 0;
        if (HasUsableAxis(input.range)) {
            n = RoundToInt((input.speedSearchLimit - input.range.start) / input.range.step);
            // A limit of 100 Hz at a step of 0.5 Hz from 0 gives 200 lines. The clamp keeps the
            // search within the samples.
            n = std::clamp(n, 0, std::max(input.range.count, 0));
        }
        PeakList(input.samples, n, input.range.step, input.peakWidth, input.window)
            .Collect(check.speedCandidates);
    }

    if (input.direction > 1)
        check.flags |= InputDirectionUndefined;

    const IndicatorLimits& limits = input.limits;
    const double warning = limits.warning;
    const double danger = limits.danger;
    const double reference = limits.reference;
    if (danger > 5.0 * warning)
        check.flags |= InputDangerTooHigh;
    if (!(reference > 0.0) || !(warning > 0.0) || !(danger > 0.0))
        check.flags |= InputLimitsMissing;
    return check;
}

// The fix changes the stored records themselves, so an evaluation after this call would merge into
// records already fixed.
AnalyzerResults RyvelAnalyzer::TakeResults() {
    FixConditionZeroValues(results.previous);
    FixConditionZeroValues(results.current);
    for (auto& [pointId, pair] : results.bearings) {
        FixConditionZeroValues(pair.first);
        FixConditionZeroValues(pair.second);
    }
    return results;
}

} // namespace SignalAnalysis
