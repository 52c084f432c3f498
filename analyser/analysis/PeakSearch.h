#pragma once

#include "analyser/signals/SampleWindow.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// Spectral peak search of the condition evaluation: the strongest line near a given speed, and
// the peaks of a spectrum ordered by power as speed candidates. Spectra are arrays of line
// magnitudes over an equidistant axis (abscissa = start + index x step).
namespace SignalAnalysis {

// Σ a[i]·b[i] for i in [0, n), accumulated in index order, into *result.
void DotProduct(const double* a, const double* b, int n, double* result);
// Σ v[i]² for i in [0, n).
double SumOfSquares(const double* v, int n);

// The x axis of a spectrum as the peak search sees it.
class AbscissaForPeak {
public:
    virtual ~AbscissaForPeak() = default;
    virtual double Step() const = 0;
    // (x - start) / step, not rounded.
    virtual double AbscissaToIndex(double x) const = 0;
    virtual double IndexToAbscissa(double i) const = 0;
    virtual double IndexToAbscissa(int i) const = 0;
};

// Reads step and start of a range record on every call, so later changes of it are seen.
class AbscissaForPeakByAbscissa : public AbscissaForPeak {
public:
    explicit AbscissaForPeakByAbscissa(const k220::SignalRange* range) : m_range(range) {}
    double Step() const override;
    double AbscissaToIndex(double x) const override;
    double IndexToAbscissa(double i) const override;
    double IndexToAbscissa(int i) const override;

private:
    const k220::SignalRange* m_range;
};

// Start and step held by value.
class AbscissaForPeakByParams : public AbscissaForPeak {
public:
    AbscissaForPeakByParams(double start, double step) : start(start), step(step) {}
    double Step() const override;
    double AbscissaToIndex(double x) const override;
    double IndexToAbscissa(double i) const override;
    double IndexToAbscissa(int i) const override;

    double start;
    double step;
};

class PeakFinder;

// A window of consecutive lines that may hold a peak, with its power and interpolated abscissa
// computed on first use.
struct PeakCandidate {
    const double* window = nullptr; // null in the empty candidate
    int32_t startIndex = -1;
    int32_t width = 0;
    double power = std::numeric_limits<double>::quiet_NaN();
    double abscissa = std::numeric_limits<double>::quiet_NaN();
    double rangeLow = 0.0;
    double rangeHigh = 0.0;
    int32_t isPeak = -1; // -1 not yet tested

    // Rises to the centre line and falls after it, ties allowed.
    bool IsPeak();
    // The sum of squares of a peak's lines, 0 for a window that is no peak.
    double Power();
    // The peak's abscissa, interpolated by the finder's window code.
    double Abscissa(const PeakFinder& finder);
};

class PeakFinder {
public:
    // window: 0 Hanning, 1 rectangular, any other code a parabolic interpolation.
    PeakFinder(const double* data, int count, std::shared_ptr<AbscissaForPeak> axis, int window);

    // Every peak window of `width` lines whose centre lies in [firstIndex, lastIndex] (a last
    // index outside the spectrum means its last line) and whose power exceeds the threshold, in
    // increasing start order.
    std::vector<PeakCandidate> FindPeaks(int width, double threshold, int firstIndex, int lastIndex) const;
    // The strongest peak above the threshold whose interpolated abscissa lies in [low, high]
    // (clamped to the spectrum); the empty candidate when there is none.
    PeakCandidate FindStrongestPeak(int width, double threshold, double low, double high) const;

    const double* data;
    int32_t count;
    std::shared_ptr<AbscissaForPeak> axis;
    int32_t window;
};

// Speed candidates: the abscissas, from the first line of the array, of every peak holding
// more than 5 % of the spectrum's power, strongest first.
class PeakList {
public:
    PeakList(const double* data, int count, double step, int width, int window)
        : data(data), count(count), step(step), width(width), window(window) {}

    // Appends the abscissas to `out`.
    void Collect(std::vector<double>& out) const;

    const double* data;
    int32_t count;
    double step;
    int32_t width;
    int32_t window;
};

} // namespace SignalAnalysis
