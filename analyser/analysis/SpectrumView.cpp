/*
 * Turns spectrum lines into band powers and RMS levels by summing squared magnitudes and dividing
 * by the noise bandwidth. Abscissas are rounded to line indices, and the sums all end in
 * BandPower, which limits the band and throws when nothing is left of it. The abscissa and total
 * queries turn that exception into zero, while HarmonicLevels also uses it to stop at the end of
 * the range. The view keeps only pointers to the data and its range, so both must outlive it.
 */
#include "analyser/analysis/SpectrumView.h"

#include "analyser/analysis/PeakSearch.h"
#include "core/NumericUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace SignalAnalysis {

namespace {

// Band edges around a saturated nearest index must not overflow.
int Offset(int index, int64_t delta) {
    return static_cast<int>(std::clamp<int64_t>(int64_t(index) + delta, INT32_MIN, INT32_MAX));
}

} // namespace

void SpectrumView::CheckIndex(int index) const {
    if (range->count == 0)
        throw std::out_of_range("Signal: zero length");
    if (index < range->rangeFirst)
        throw std::out_of_range("Signal: index is less than min");
    if (index > range->rangeLast)
        throw std::out_of_range("Signal: index is greater than max");
}

double SpectrumView::BandPower(int low, int high) const {
    low = std::max(low, range->rangeFirst);
    high = std::min(high, range->rangeLast);
    CheckIndex(low);
    CheckIndex(high);
    if (high < low)
        throw std::out_of_range("Signal: lower index is greater than upper");
    return SumOfSquares(data + low, high - low + 1) / noiseBandwidth;
}

int SpectrumView::NearestIndex(double x) const {
    return RoundToInt((x - range->start) / range->step);
}

double SpectrumView::PowerAround(double x, int halfWidth) const {
    const int i = NearestIndex(x);
    try {
        return BandPower(Offset(i, -int64_t(halfWidth)), Offset(i, halfWidth));
    } catch (const std::out_of_range&) {
        return 0.0;
    }
}

double SpectrumView::BandPowerBetween(double xLow, double xHigh) const {
    xLow = std::max(xLow, range->start + range->rangeFirst * range->step);
    xHigh = std::min(xHigh, range->start + range->rangeLast * range->step);
    try {
        return BandPower(NearestIndex(xLow), NearestIndex(xHigh));
    } catch (const std::out_of_range&) {
        return 0.0;
    }
}

double SpectrumView::TotalPower() const {
    try {
        return BandPower(range->rangeFirst, range->rangeLast);
    } catch (const std::out_of_range&) {
        return 0.0;
    }
}

double SpectrumView::TotalRms(double* out) const {
    const double rms = std::sqrt(TotalPower());
    if (out)
        *out = rms;
    return rms;
}

double SpectrumView::HarmonicLevels(double speed, double* levels, int harmonicCount) const {
    const double total = TotalPower();
    const double p1 = PowerAround(speed, 1);
    const double p2 = PowerAround(2 * speed, 1);
    const double p3 = PowerAround(3 * speed, 1);
    double upper = p2 + p3;
    try {
        // Orders 2 and 3 are counted above even when harmonicCount is lower. From order 4 on
        // BandPower is called directly, because PowerAround would hide the exception that ends the
        // loop.
        for (int64_t k = 4; k <= harmonicCount; ++k) {
            const int m = NearestIndex(double(k) * speed);
            upper += BandPower(Offset(m, -1), Offset(m, 1));
        }
    } catch (const std::out_of_range&) {
        // An order beyond the usable range ends the harmonics.
    }
    const double harmonics = upper + p1;
    levels[LevelOverall] = std::sqrt(total);
    levels[LevelOrder1] = std::sqrt(p1);
    levels[LevelOrder2] = std::sqrt(p2);
    levels[LevelOrder3] = std::sqrt(p3);
    levels[LevelHarmonics] = std::sqrt(harmonics);
    levels[LevelUpperHarmonics] = std::sqrt(upper);
    levels[LevelResidual] = std::sqrt(std::max(total - harmonics, 0.0));
    return levels[LevelResidual];
}

double SpectrumView::HarmonicLevels(double speed, HarmonicLevelSet& levels, int harmonicCount) const {
    double values[HarmonicLevelCount];
    HarmonicLevels(speed, values, harmonicCount);
    levels = {values[LevelOverall],   values[LevelOrder1],         values[LevelOrder2],  values[LevelOrder3],
              values[LevelHarmonics], values[LevelUpperHarmonics], values[LevelResidual]};
    return levels.residual;
}

} // namespace SignalAnalysis
