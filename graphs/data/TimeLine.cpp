#include "graphs/data/TimeLine.h"

#include "core/NumericUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Sample positions are clamped in double before they become an int.
double ClampPosition(double t, int32_t count) {
    return std::clamp(t, -2.0, static_cast<double>(count) + 1.0);
}

int32_t BoundIndex(double t, int32_t count, double threshold) {
    t = ClampPosition(t, count);
    const double whole = std::trunc(t);
    auto index = static_cast<int32_t>(whole);
    if (t - whole > threshold)
        ++index;
    return index;
}

} // namespace

int32_t TimeLowerIndex(double t, int32_t count) {
    return BoundIndex(t, count, 0.05);
}

int32_t TimeUpperIndex(double t, int32_t count) {
    return BoundIndex(t, count, 0.95);
}

double TimeSampleAt(const float* samples, int32_t count, double t) {
    if (!samples || count <= 0 || std::isnan(t))
        return 0.0;
    t = ClampPosition(t, count);
    const double whole = std::trunc(t);
    const auto i = static_cast<int32_t>(whole);
    const double f = t - whole;
    auto at = [&](int32_t k) { return k >= 0 && k < count; };
    if (f < 0.05)
        return at(i) ? samples[i] : 0.0;
    if (f > 0.95)
        return at(i + 1) ? samples[i + 1] : 0.0;
    if (!at(i) || !at(i + 1))
        return 0.0;
    return samples[i] + (static_cast<double>(samples[i + 1]) - samples[i]) * f;
}

double SnapTimeX(double x, double dx, double from, double to) {
    if (dx != 0.0 && std::isfinite(x / dx))
        x = std::round(x / dx) * dx;
    if (from > to)
        std::swap(from, to);
    return std::clamp(x, from, to);
}

bool TimeBandValue(const float* samples, int32_t count, double a, double b, TimeBandMeasure measure,
                   double& value) {
    value = 0.0;
    if (!samples || count <= 0 || std::isnan(a) || std::isnan(b))
        return false;
    if (a > b)
        std::swap(a, b);
    const int32_t lo = TimeLowerIndex(a, count);
    const int32_t hi = std::min(TimeUpperIndex(b, count), count - 1);
    float result = 0.0f;
    float low = 0.0f;
    bool ok = false;
    switch (measure) {
    case TimeBandMeasure::Rms:
        ok = RmsOfRange(samples, count, lo, hi, result);
        break;
    case TimeBandMeasure::Peak:
        ok = FloatRangePeak(samples, count, lo, hi, result);
        break;
    case TimeBandMeasure::PeakToPeak:
        ok = FloatRangeMinMax(samples, count, lo, hi, low, result);
        result -= low;
        break;
    }
    if (ok)
        value = result;
    return ok;
}

bool CutAnalysisBand(const std::vector<float>& samples, double start, double width,
                     std::vector<float>& band) {
    band.clear();
    const auto count = static_cast<int32_t>(samples.size());
    if (count <= 0 || std::isnan(start) || std::isnan(width))
        return false;
    const double whole = std::trunc(ClampPosition(start, count));
    const double span = std::trunc(std::clamp(width, -static_cast<double>(count) - 4.0, count + 4.0));
    const auto first = static_cast<int32_t>(std::clamp(whole, 0.0, count - 1.0));
    const auto last = static_cast<int32_t>(std::clamp(whole + span, 0.0, count - 1.0));
    const int32_t k = last - first;
    if (k <= 4)
        return false;
    band.assign(samples.begin() + first, samples.begin() + first + k);
    return true;
}

void ApplyDecayingPeakHold(std::vector<float>& samples, double spacingMs) {
    const double decay = std::exp(-212.7659574468085 * spacingMs / 1000.0);
    double held = 0.0;
    for (float& v : samples) {
        const double out = held < v ? static_cast<double>(v) : held * decay;
        v = DoubleToFloatSafe(out);
        held = v;
    }
}

int32_t TimeXUnitCode(const k220::PhysicalUnit& unit) {
    // Row 19 is the second; prefix 5 milli, 4 none.
    if (unit.unit != 19)
        return 0;
    if (unit.prefix == 5)
        return 1;
    if (unit.prefix == 4)
        return 2;
    return 0;
}
