/*
 * Computes values, ranges, levels and peaks on evenly spaced spectrum lines, where line i lies at
 * first + i * step, and edits such lines in place. Position queries go through one quotient that
 * rejects unusable input and bounds the rest, so an x far off the axis becomes an index just
 * outside the lines instead of an integer overflow. Results built on that index need their own
 * range check before they touch the values. The functions share no state; the ones returning bool
 * report through it whether their output was set, and plain value functions give 0.0 where there
 * is no line.
 */
#include "graphs/data/SpecLineMath.h"

#include "core/NumericUtils.h"
#include "graphs/data/PeakSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

namespace {

// (x - first) / step, clamped so that its integer part is always an int near the lines.
bool LineQuotient(double x, double first, double step, int32_t count, double& u) {
    // Infinite x passes this test and is clamped below; the second NaN test catches quotients such
    // as infinity divided by infinity.
    if (step == 0 || std::isnan(x) || std::isnan(first) || std::isnan(step))
        return false;
    u = (x - first) / step;
    if (std::isnan(u))
        return false;
    // With 100 lines the result stays within -2 to 101. Both ends lie off the lines, so a clamped
    // position can't be mistaken for the first or last line.
    u = std::clamp(u, -2.0, static_cast<double>(count) + 1.0);
    return true;
}

// The lines of a strictly falling flank from i towards dir, at most limit.
int FallingFlank(const float* v, int32_t n, int32_t i, int dir, int limit) {
    // Counts strict descents only: an equal neighbour, a NaN, the end of the array or the limit
    // stops it. 5, 4, 4 gives a flank of 1.
    int flank = 0;
    for (int32_t j = i + dir; j >= 0 && j < n && flank < limit; j += dir) {
        if (!(v[j] < v[j - dir]))
            break;
        ++flank;
    }
    return flank;
}

} // namespace

bool SplitLinePosition(double x, double first, double step, int32_t count, LinePosition& pos) {
    double u = 0;
    if (!LineQuotient(x, first, step, count, u))
        return false;
    // floor, not a cast, keeps the fraction in 0 to 1 for positions before the first line: -0.25
    // gives index -1 and fraction 0.75.
    const double whole = std::floor(u);
    pos.index = static_cast<int32_t>(whole);
    pos.fraction = u - whole;
    return true;
}

// True only means that the quotient was usable. The index may still be negative or at least count,
// so callers compare it with their bounds.
bool NearestLineIndex(double x, double first, double step, int32_t count, int32_t& index) {
    double u = 0;
    if (!LineQuotient(x, first, step, count, u))
        return false;
    index = static_cast<int32_t>(RoundHalfAway(u));
    return true;
}

double LineValueAt(const float* v, int32_t n, double x, double first, double step) {
    LinePosition p;
    if (!v || n <= 0 || !SplitLinePosition(x, first, step, n, p))
        return 0.0;
    int32_t line = p.index;
    if (p.fraction > 0.95)
        ++line;
    if (p.fraction < 0.05 || p.fraction > 0.95)
        return line >= 0 && line < n ? v[line] : 0.0;
    if (p.index < 0 || p.index > n - 2)
        return 0.0;
    return v[p.index] + (static_cast<double>(v[p.index + 1]) - v[p.index]) * p.fraction;
}

// Mirrors the interpolating branch of LineValueAt; the 0.05 and 0.95 limits and the index bounds
// must stay equal in both, or the answer no longer describes the value returned there.
bool IsLineValueInterpolated(int32_t n, double x, double first, double step) {
    LinePosition p;
    if (n <= 0 || !SplitLinePosition(x, first, step, n, p))
        return false;
    return p.fraction >= 0.05 && p.fraction <= 0.95 && p.index >= 0 && p.index <= n - 2;
}

double NearestLineValue(const float* v, int32_t n, double x, double first, double step) {
    int32_t line = 0;
    if (!v || n <= 0 || !NearestLineIndex(x, first, step, n, line) || line < 0 || line >= n)
        return 0.0;
    return v[line];
}

bool LineRangeBetween(double x1, double x2, double first, double step, int32_t count, int32_t& lo,
                      int32_t& hi) {
    if (x1 > x2)
        std::swap(x1, x2);
    LinePosition a;
    LinePosition b;
    if (!SplitLinePosition(x1, first, step, count, a) || !SplitLinePosition(x2, first, step, count, b))
        return false;
    lo = a.index + (a.fraction > 0.05 ? 1 : 0);
    hi = b.index + (b.fraction > 0.95 ? 1 : 0);
    return true;
}

bool MaximumOfLines(const float* v, int32_t n, int32_t lo, int32_t hi, double& maximum) {
    if (!v || n <= 0 || lo < 0)
        return false;
    // Only the upper end is cut to the lines; a negative lo has already failed, unlike in
    // RmsOfLines, which raises it to 0.
    hi = std::min(hi, n - 1);
    if (lo > hi)
        return false;
    maximum = *std::max_element(v + lo, v + hi + 1);
    return true;
}

bool RmsOfLines(const float* v, int32_t n, int32_t lo, int32_t hi, double noiseBandwidth, bool decibel,
                double reference, double& rms) {
    if (!v || n <= 0)
        return false;
    lo = std::max(lo, 0);
    hi = std::min(hi, n - 1);
    if (lo > hi)
        return false;
    // Decibels can't be summed as energy, so they are turned back into amplitudes first. Two lines
    // of 20 dB with reference 1 and noise bandwidth 2 give 10 and 10, a sum of 200, an rms of 10
    // and so 20 dB again. With a reference of 0 the values are summed as they stand.
    const bool linearise = decibel && reference != 0;
    double sum = 0;
    for (int32_t i = lo; i <= hi; ++i) {
        const double value = linearise ? std::pow(10.0, v[i] / 20.0) * reference : v[i];
        sum += value * value;
    }
    rms = std::sqrt(sum / noiseBandwidth);
    // A ratio of 0 skips the logarithm, which would give minus infinity, and leaves rms at 0.
    if (linearise && rms / reference != 0)
        rms = 20.0 * std::log10(rms / reference);
    return true;
}

bool GetPeakEnergyAt(const float* v, int32_t n, double g, double step, double first, double noiseBandwidth,
                     double& energy) {
    LinePosition p;
    if (!v || n <= 0 || step <= 0 || !SplitLinePosition(g, first, step, n, p))
        return false;
    // Picks the line to test as the peak: the nearer one close to a line, otherwise the higher of
    // the two neighbours, with the lower index on a tie.
    int32_t i = p.index;
    if (p.fraction > 0.95)
        ++i;
    else if (p.fraction >= 0.05 && i + 1 < n && i >= 0 && v[i + 1] > v[i])
        ++i;
    if (i < 0 || i >= n)
        return false;
    // The peak's half width: its smaller falling flank, three lines at most.
    const int w = std::min(FallingFlank(v, n, i, -1, 3), FallingFlank(v, n, i, 1, 3));
    // The sum is symmetric, so the smaller flank decides. For 1, 2, 5, 9, 4, 3, 3 around the 9 the
    // flanks are 3 and 2, and the five values 2 to 3 are summed. A line that doesn't fall on both
    // sides has no peak energy.
    if (w < 1 || i - w < 0 || i + w >= n)
        return false;
    double sum = 0;
    for (int32_t j = i - w; j <= i + w; ++j)
        sum += static_cast<double>(v[j]) * v[j];
    energy = std::sqrt(sum / noiseBandwidth);
    return true;
}

double HarmonicLevelsTotal(const float* v, int32_t n, double f, double step, double first,
                           double noiseBandwidth, int from, int to) {
    // Levels add as squares: harmonics of 3 and 4 give 5. A harmonic without a peak adds nothing,
    // and from above to gives 0.
    double sum = 0;
    for (int k = from; k <= to; ++k) {
        double e = 0;
        if (GetPeakEnergyAt(v, n, k * f, step, first, noiseBandwidth, e))
            sum += e * e;
    }
    return std::sqrt(sum);
}

bool FindLinePeaks(const float* v, int32_t n, double first, double step, int count, bool byAmplitude,
                   std::vector<PeakPoint>& peaks) {
    peaks.clear();
    if (count <= 0 || step == 0 || !v || n <= 0)
        return false;
    PeakList list(static_cast<size_t>(count));
    for (int32_t i = 0; i < n; ++i) {
        // Equality counts, so each line of a flat top is a candidate, and an end line needs only
        // its one neighbour. A single line is no peak.
        const bool left = i == 0 || v[i - 1] <= v[i];
        const bool right = i == n - 1 || v[i + 1] <= v[i];
        if (!left || !right || (n == 1))
            continue;
        const SpectrumPeak candidate{first + i * step, v[i]};
        if (byAmplitude)
            InsertPeakByAmplitude(&list, &candidate);
        else
            ReplaceSmallestPeak(&list, &candidate);
    }
    for (const SpectrumPeak& p : list) {
        // Entries with a negative position or value are left out, while 0 passes; the function can
        // therefore return true with no peaks.
        if (p.position > -FLT_MIN && p.value > -FLT_MIN)
            peaks.emplace_back(p.position, p.value);
    }
    return true;
}

bool IsStrictPeakAt(const float* v, int32_t n, double x, double first, double step) {
    int32_t i = 0;
    // Two lines are needed on each side, so the outer two lines at either end never qualify.
    if (!v || !NearestLineIndex(x, first, step, n, i) || i - 2 < 0 || i + 2 >= n)
        return false;
    return v[i - 2] < v[i - 1] && v[i - 1] < v[i] && v[i] > v[i + 1] && v[i + 1] > v[i + 2];
}

void WriteSyntheticPeaks(std::vector<DynSample>& items, const std::vector<int32_t>& lines,
                         const PeakEditParams& shape) {
    // The fixed seed and local generator make the same input give the same spread on every call.
    std::mt19937 generator(5489u);
    const int32_t count = static_cast<int32_t>(items.size());
    const int32_t listed = static_cast<int32_t>(lines.size());
    const int32_t centre = listed / 2;
    double ratio = 0.25;
    for (int32_t k = 0; k < listed; ++k) {
        double g = shape.amplitude;
        if (shape.sidebandProfile == 1) {
            if (shape.profileValue >= 0) {
                // Falls by 0.7 per line away from the centre: five lines get 0.49, 0.7, 1, 0.7,
                // 0.49.
                g *= std::pow(0.7, std::abs(centre - k));
            } else {
                // Linear ramp carried from one pass to the next, so the lines must be visited in
                // order: five lines get 0.25, 0.625, 1, 0.625, 0.25.
                if (k == 0)
                    ratio = 0.25;
                else if (k == centre)
                    ratio = 1.0;
                else if (centre > 0)
                    ratio += (k < centre ? 0.75 : -0.75) / centre;
                g *= ratio;
            }
        }
        if (shape.randomSpread > 0) {
            const double u = std::generate_canonical<double, 53>(generator);
            // Centres the spread on the amplitude; a result below 0 is raised to 0 before it is
            // written.
            g += u * shape.randomSpread - shape.randomSpread / 2;
        }
        const float m = static_cast<float>(std::max(g, 0.0));
        const int32_t at = lines[k];
        auto put = [&](int32_t line, float value) {
            if (line >= 0 && line < count)
                items[line].value = value;
        };
        put(at, m);
        // Triangular flanks: a width of 8 gives h = 4 and sides of 0.75, 0.5 and 0.25 of the top.
        // Below a width of 4 only the middle line is written. Where peaks overlap, the later one
        // overwrites.
        const int32_t h = static_cast<int32_t>(shape.width / 2);
        for (int32_t d = 1; shape.width >= 2 && d < h; ++d) {
            const float side = static_cast<float>((1.0 - static_cast<double>(d) / h) * m);
            put(at - d, side);
            put(at + d, side);
        }
    }
}

void ScaleLinePeaks(std::vector<DynSample>& items, const std::vector<int32_t>& lines,
                    const std::vector<double>& factors) {
    const int32_t n = static_cast<int32_t>(items.size());
    const size_t pairs = std::min(lines.size(), factors.size());
    for (size_t k = 0; k < pairs; ++k) {
        int32_t a = lines[k];
        // Relies on ascending lines: the first one past the end stops the whole loop, whereas a
        // negative one is only skipped.
        if (a >= n)
            break;
        if (a < 0 || n <= 1)
            continue;
        auto v = [&](int32_t i) { return items[i].value; };
        // Moves at most one line to a higher neighbour, so a slightly misplaced line still scales
        // its peak. Two equal higher neighbours leave it where it is.
        if (a == 0) {
            if (v(1) > v(0))
                a = 1;
        } else if (a == n - 1) {
            if (v(a - 1) > v(a))
                --a;
        } else if (v(a - 1) > v(a) && v(a - 1) > v(a + 1)) {
            --a;
        } else if (v(a + 1) > v(a - 1) && v(a + 1) > v(a)) {
            ++a;
        }
        items[a].value = static_cast<float>(items[a].value * factors[k]);
    }
}

void SetLineMarks(std::vector<DynSample>& items, const std::vector<int32_t>& lines, bool keep) {
    if (!keep) {
        // Clears bit 0 alone; the other flag bits survive.
        for (DynSample& item : items)
            item.flag &= static_cast<uint8_t>(~1u);
    }
    for (int32_t line : lines) {
        if (line >= 0 && line < static_cast<int32_t>(items.size()))
            items[line].flag |= 1u;
    }
}

void ScaleHarmonicLines(std::vector<DynSample>& items, double f, double step, int harmonics, float gain,
                        float& minimum, float& maximum) {
    const int32_t n = static_cast<int32_t>(items.size());
    // Starts at the second harmonic, leaving the line at f itself to the caller.
    for (int k = 2; k <= harmonics; ++k) {
        double u = 0;
        if (step != 0 && LineQuotient(k * f, 0.0, step, n, u)) {
            const int32_t low = static_cast<int32_t>(std::floor(u));
            const int32_t high = static_cast<int32_t>(std::ceil(u));
            // Off the lines the value is -FLT_MAX, so an existing neighbour wins.
            auto value = [&](int32_t i) { return i >= 0 && i < n ? items[i].value : -FLT_MAX; };
            const int32_t peak = value(low) > value(high) ? low : high;
            // The peak is scaled with two lines on each side or not at all, which also drops
            // harmonics clamped past the end.
            if (peak - 2 >= 0 && peak + 2 < n) {
                for (int32_t j = peak - 2; j <= peak + 2; ++j)
                    items[j].value *= gain;
            }
        }
        if (minimum > 0)
            minimum = 0;
        if (maximum < 0)
            maximum = 0;
    }
}

InductionMotorLines ComputeInductionMotorLines(double lineHz, double speedHz, int32_t polesSetting) {
    InductionMotorLines m;
    // Rounds down because the motor turns slightly slower than its field: 50 Hz at 24.5 Hz gives
    // 2.04, so 2 pairs and 4 poles, slip 0.5 and pole pass 2. The range test turns the infinity or
    // NaN of zero speed into 0 poles.
    const double pairs = std::floor(lineHz / speedHz);
    m.poles = pairs >= 0 && pairs < 1e6 ? 2 * static_cast<int32_t>(pairs) : 0;
    // Only a positive even setting replaces the estimate.
    if (polesSetting > 0 && polesSetting % 2 == 0)
        m.poles = polesSetting;
    if (m.poles <= 0)
        return m;
    m.slip = 2.0 * lineHz / m.poles - speedHz;
    m.polePass = m.poles * m.slip;
    return m;
}

double SnapToLineSpacing(double x, double spacing, double from, double to) {
    if (spacing != 0.0 && std::isfinite(spacing)) {
        const double snapped = RoundHalfAway(x / spacing) * spacing;
        if (std::isfinite(snapped))
            x = snapped;
    }
    // Limits apply after snapping, so the result may lie off the grid: 11 with spacing 4 snaps to
    // 12, and an upper limit of 10 returns 10.
    if (x < from)
        x = from;
    if (x > to)
        x = to;
    return x;
}
