#include "analyser/analysis/PeakSearch.h"

#include "core/NumericUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace SignalAnalysis {

void DotProduct(const double* a, const double* b, int n, double* result) {
    double sum = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        sum += a[i] * b[i];
        sum += a[i + 1] * b[i + 1];
        sum += a[i + 2] * b[i + 2];
        sum += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        sum += a[i] * b[i];
    *result = sum;
}

double SumOfSquares(const double* v, int n) {
    double sum = 0.0;
    DotProduct(v, v, n, &sum);
    return sum;
}

// ---- axes ----

double AbscissaForPeakByAbscissa::Step() const {
    return m_range->step;
}
double AbscissaForPeakByAbscissa::AbscissaToIndex(double x) const {
    return (x - m_range->start) / m_range->step;
}
double AbscissaForPeakByAbscissa::IndexToAbscissa(double i) const {
    return i * m_range->step + m_range->start;
}
double AbscissaForPeakByAbscissa::IndexToAbscissa(int i) const {
    return i * m_range->step + m_range->start;
}

double AbscissaForPeakByParams::Step() const {
    return step;
}
double AbscissaForPeakByParams::AbscissaToIndex(double x) const {
    return (x - start) / step;
}
double AbscissaForPeakByParams::IndexToAbscissa(double i) const {
    return i * step + start;
}
double AbscissaForPeakByParams::IndexToAbscissa(int i) const {
    return i * step + start;
}

// ---- candidates ----

namespace {

// Rises to the centre and falls after it, ties allowed.
inline bool IsUnimodal(const double* w, int width) {
    const int c = width / 2;
    for (int k = 0; k < c; ++k) {
        if (!(w[k] <= w[k + 1]))
            return false;
    }
    for (int k = width - 1; k > c; --k) {
        if (!(w[k] <= w[k - 1]))
            return false;
    }
    return true;
}

// A candidate whose peak test and power are already known.
PeakCandidate PeakAt(const double* data, int64_t start, int width, double power, double low, double high) {
    PeakCandidate candidate;
    candidate.window = data + start;
    candidate.startIndex = static_cast<int32_t>(start);
    candidate.width = width;
    candidate.power = power;
    candidate.rangeLow = low;
    candidate.rangeHigh = high;
    candidate.isPeak = 1;
    return candidate;
}

} // namespace

bool PeakCandidate::IsPeak() {
    if (isPeak >= 0)
        return isPeak == 1;
    const bool peak = window != nullptr && width > 0 && IsUnimodal(window, width);
    isPeak = peak ? 1 : 0;
    return peak;
}

double PeakCandidate::Power() {
    if (std::isnan(power))
        power = IsPeak() ? SumOfSquares(window, width) : 0.0;
    return power;
}

double PeakCandidate::Abscissa(const PeakFinder& finder) {
    if (!std::isnan(abscissa))
        return abscissa;
    if (window == nullptr || width <= 0) {
        abscissa = 0.0;
        return abscissa;
    }
    const int c = width / 2;
    const double d = window[c];
    const double e = c - 1 < 0 ? 0.0 : window[c - 1];
    const double f = c + 1 >= width ? 0.0 : window[c + 1];
    double position;
    if (finder.window == 0 || finder.window == 1) {
        // The centre and its larger neighbour; equal neighbours take the right one.
        const bool leftPair = e > f;
        const double a = leftPair ? e : d;
        const double b = leftPair ? d : f;
        const int base = leftPair ? c - 1 : c;
        const double offset = finder.window == 0 ? (2.0 * b - a) / (b + a) : b / (b + a);
        position = base + offset;
    } else {
        // A plateau has no vertex: its centre line is the peak.
        const double denominator = e - 2.0 * d + f;
        const double offset = denominator == 0.0 ? 0.0 : 0.5 * (e - f) / denominator;
        position = c + offset;
    }
    abscissa = finder.axis->IndexToAbscissa(static_cast<double>(startIndex) + position);
    return abscissa;
}

// ---- finder ----

PeakFinder::PeakFinder(const double* data, int count, std::shared_ptr<AbscissaForPeak> axis, int window)
    : data(data), count(count), axis(std::move(axis)), window(window) {}

std::vector<PeakCandidate> PeakFinder::FindPeaks(int width, double threshold, int firstIndex,
                                                 int lastIndex) const {
    std::vector<PeakCandidate> result;
    const int64_t last = int64_t(count) - 1;
    const int64_t bound = lastIndex > last || lastIndex < 0 ? last : lastIndex;
    const int64_t half = width / 2;
    const int64_t first = std::max<int64_t>(int64_t(firstIndex) - half, 0);
    const int64_t end = std::min(last, bound + half) - width + 1;
    const double rangeLow = axis->IndexToAbscissa(firstIndex);
    const double rangeHigh = axis->IndexToAbscissa(lastIndex);
    if (data == nullptr || width <= 0)
        return result;
    if (width == 3) {
        // The common width, unrolled: the same test and the same order of summation.
        for (int64_t i = first; i <= end; ++i) {
            const double* w = data + i;
            if (!(w[0] <= w[1]) || !(w[2] <= w[1]))
                continue;
            double power = 0.0;
            power += w[0] * w[0];
            power += w[1] * w[1];
            power += w[2] * w[2];
            if (power > threshold)
                result.push_back(PeakAt(data, i, width, power, rangeLow, rangeHigh));
        }
        return result;
    }
    for (int64_t i = first; i <= end; ++i) {
        const double* w = data + i;
        if (!IsUnimodal(w, width))
            continue;
        const double power = SumOfSquares(w, width);
        if (power > threshold)
            result.push_back(PeakAt(data, i, width, power, rangeLow, rangeHigh));
    }
    return result;
}

PeakCandidate PeakFinder::FindStrongestPeak(int width, double threshold, double low, double high) const {
    const double first = axis->IndexToAbscissa(0);
    const double last = axis->IndexToAbscissa(count - 1);
    const double lowClamped = first > low ? first : std::min(last, low);
    const double highClamped = first > high ? first : std::min(last, high);
    const int64_t loIndex = TruncToInt(std::floor(axis->AbscissaToIndex(lowClamped)));
    int64_t hiIndex = TruncToInt(std::ceil(axis->AbscissaToIndex(highClamped)));
    if (hiIndex > int64_t(count) - 1 || hiIndex < 0)
        hiIndex = int64_t(count) - 1;

    PeakCandidate best;
    best.rangeLow = lowClamped;
    best.rangeHigh = highClamped;
    best.power = 0.0;
    if (data == nullptr || width <= 0)
        return best;
    const int64_t half = width / 2;
    const int64_t from = std::max<int64_t>(loIndex - half, 0);
    const int64_t to = std::min<int64_t>(int64_t(count) - 1, hiIndex + half) - width + 1;
    for (int64_t i = from; i <= to; ++i) {
        if (!IsUnimodal(data + i, width))
            continue;
        const double p = SumOfSquares(data + i, width);
        if (!(p > best.power) || !(p > threshold))
            continue;
        PeakCandidate candidate = PeakAt(data, i, width, p, lowClamped, highClamped);
        const double x = candidate.Abscissa(*this);
        if (lowClamped <= x && x <= highClamped)
            best = candidate;
    }
    return best;
}

void PeakList::Collect(std::vector<double>& out) const {
    const PeakFinder finder(data, count, std::make_shared<AbscissaForPeakByParams>(0.0, step), window);
    const double total = data != nullptr ? SumOfSquares(data, count) : 0.0;
    const double threshold = total * 5.0 / 100.0;
    std::vector<PeakCandidate> candidates = finder.FindPeaks(width, threshold, 0, INT_MAX);
    std::vector<std::pair<double, double>> pairs; // (abscissa, power)
    pairs.reserve(candidates.size());
    for (PeakCandidate& candidate : candidates)
        pairs.emplace_back(candidate.Abscissa(finder), candidate.Power());
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& pair : pairs)
        out.push_back(pair.first);
}

} // namespace SignalAnalysis
