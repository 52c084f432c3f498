// The series helpers over the lines of one spectrum record.
#include "core/NumericUtils.h"
#include "core/SignalFunctions.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/SeriesHelpers.h"
#include "model/tree/WindowBandwidth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

int LineCount(const DynRecordHeader& info) {
    return info.ItemCount;
}

// Lines falling away from i on one side (direction ±1) that stay at or above t.
int Flank(const DynSample* v, int n, int i, int direction, float t) {
    int count = 0;
    // The walk starts next to i, so i itself is not counted, and it ends at either end of the
    // array. A flank of equal values stops at once, because each line must be strictly lower than
    // the one nearer to i.
    for (int k = i + direction; k >= 0 && k < n; k += direction) {
        if (v[k].value < t || !(v[k].value < v[k - direction].value))
            break;
        ++count;
    }
    return count;
}

// Takes the shorter of the two flanks, so a line with no strictly lower neighbour at or above t on
// one side gets 0, and so do the first and last lines. With the values 1, 3, 5, 4, 2, i = 2 and t
// = 2, the left flank counts 1 line (3) and the right one 2 (4 and 2), so the width is 1.
int WidthAbove(const DynSample* v, int n, int i, float t) {
    if (v[i].value < t)
        return 0;
    return std::min(Flank(v, n, i, -1, t), Flank(v, n, i, 1, t));
}

// An empty list leaves the start values in place, with min at FLT_MAX and max at -FLT_MAX, so min
// > max marks that there was nothing to measure.
void MinMaxOf(const std::vector<DynSample>& items, float& min, float& max) {
    min = FLT_MAX;
    max = -FLT_MAX;
    for (const DynSample& s : items) {
        // The samples are packed: their value is copied out before a reference can bind to it.
        const float v = s.value;
        min = std::min(min, v);
        max = std::max(max, v);
    }
}

} // namespace

bool OverallRms(const DynSample* items, const DynRecordHeader& info, float& rms) {
    const int n = LineCount(info);
    if (!items || n <= 0)
        return false;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += double(items[i].value) * items[i].value;
    rms = float(std::sqrt(sum / GetWindowNoiseBandwidthF(info.FFTWindow)));
    return true;
}

// The whole window must lie inside the array: it is refused near the ends, not shortened. The
// caller supplies work with exactly 2 * half + 1 elements, so that repeated calls need no new
// allocation; its old content is overwritten.
bool MedianAroundLine(const DynSample* items, int n, int centre, int half, std::vector<float>& work,
                      float& median) {
    if (!items || n <= 0 || half < 0 || centre - half < 0 || centre + half >= n ||
        work.size() != size_t(2 * half + 1))
        return false;
    for (int k = 0; k <= 2 * half; ++k)
        work[size_t(k)] = items[centre - half + k].value;
    std::sort(work.begin(), work.end());
    // The window size is odd, so the middle element is the true median and no averaging is needed.
    // With half = 2 this is element 2 of 5.
    median = work[work.size() / 2];
    return true;
}

// Blanks the lines outside the band, then replaces each line by a quantile of the sorted values
// around it. The results go into itemsOut while the windows read from lines, so no window sees a
// value that has already been filtered.
bool QuantileFilterLines(CDataCellDynamic* cell, int32_t recordId, int half, DynRecordHeader& infoOut,
                         std::vector<DynSample>& itemsOut, double fminHz, double fmaxHz, bool repeatEdges,
                         double quantile) {
    if (!cell)
        return false;
    DynRecordHeader info{};
    std::vector<DynSample> lines;
    if (!cell->LoadDynRecord(recordId, info, lines))
        return false;
    // The smaller count wins, so a header that names more lines than were loaded cannot lead past
    // the end of the vector.
    const int n = std::min(LineCount(info), int(lines.size()));
    if (info.DataStep <= 0 || half < 0)
        return false;
    const int a = RoundToInt(fminHz / info.DataStep);
    const int b = RoundToInt(fmaxHz / info.DataStep);
    if (b < a || a >= n || b <= 0)
        return false;
    for (int k = 0; k <= a; ++k)
        lines[size_t(k)].value = 0;
    for (int k = std::max(b, 0); k < n; ++k)
        lines[size_t(k)].value = 0;

    infoOut = info;
    // These start values lie beyond ordinary values at both ends, so the first filtered line
    // replaces both in the loop below.
    infoOut.Min1 = FLT_MAX;
    infoOut.Min2 = 0;
    infoOut.Max1 = -FLT_MAX;
    infoOut.Max2 = 0;
    itemsOut.assign(size_t(n), DynSample{0, 0});
    std::vector<float> window;
    window.reserve(size_t(2 * half + 1));
    for (int k = 0; k < n; ++k) {
        window.clear();
        // Repeating the edge line keeps each window at 2 * half + 1 values; otherwise the window
        // shrinks near the ends. For k = 0, half = 2 and n = 10 the lines are 0, 0, 0, 1, 2 in the
        // first case and 0, 1, 2 in the second.
        if (repeatEdges) {
            for (int j = k - half; j <= k + half; ++j)
                window.push_back(float(lines[size_t(std::clamp(j, 0, n - 1))].value));
        } else {
            for (int j = std::max(0, k - half); j <= std::min(n - 1, k + half); ++j)
                window.push_back(float(lines[size_t(j)].value));
        }
        std::sort(window.begin(), window.end());
        // The index is rounded down and nothing is interpolated: 0.5 of 5 values picks index 2,
        // and 0.25 of 3 values picks index 0. The quantile must lie within 0 to 1, since the index
        // is not clamped. The window holds at least line k itself.
        const float v = window[size_t(double(window.size() - 1) * quantile)];
        itemsOut[size_t(k)].value = v;
        // The header is packed: its fields are copied out before a reference binds to them.
        infoOut.Min1 = std::min(float(infoOut.Min1), v);
        infoOut.Max1 = std::max(float(infoOut.Max1), v);
    }
    return true;
}

// Both ends are included, so first == last clears one line. A range that reaches outside the array
// is refused as a whole, not clipped.
bool ZeroLineRange(DynSample* items, int n, int first, int last) {
    if (!items || last < first || first < 0 || last >= n)
        return false;
    for (int k = first; k <= last; ++k)
        items[k].value = 0;
    return true;
}

// Breaks up runs of equal values, because FindNextPeak compares strictly and would not see a flat
// top as a peak. The shift changes sign after each hit, so it does not pile up in one direction:
// 2, 2, 2, 2 with a step of 0.1 becomes 2, 2.1, 2, 1.9.
bool DitherEqualNeighbours(DynSample* items, int n, float step, int first, int last) {
    if (!items || last < first || first < 0 || last >= n)
        return false;
    // The pair that starts at last changes the line after it; k < n - 1 keeps that line inside the
    // array.
    for (int k = first; k <= last && k < n - 1; ++k) {
        if (items[k + 1].value == items[k].value) {
            items[k + 1].value += step;
            step = -step;
        }
    }
    return true;
}

bool FindNextPeak(const DynSample* items, int n, int start, int lower, int upper, int& leftFoot, int& peak,
                  int& rightFoot) {
    if (!items)
        return false;
    // Starting at 1 at the earliest gives the peak test a left neighbour.
    for (int i = std::max(start, 1); i <= n - 3; ++i) {
        if (!(items[i - 1].value < items[i].value && items[i].value > items[i + 1].value))
            continue;
        int left = i - 1;
        while (left > lower && left > 0 && items[left - 1].value < items[left].value)
            --left;
        // A descent that runs off the end has no foot.
        int right = i + 1;
        while (right < upper) {
            if (right + 1 >= n) {
                right = n;
                break;
            }
            if (!(items[right + 1].value < items[right].value))
                break;
            ++right;
        }
        if (right >= n || left < 0)
            return false;
        leftFoot = left;
        peak = i;
        rightFoot = right;
        return true;
    }
    return false;
}

// Replaces each peak in the band by a straight line between its feet, which leaves the floor under
// the peaks. It works in place, so a false result can come after the lines have already been
// changed.
bool BridgePeaks(DynSample* items, const DynRecordHeader& info, double fminHz, double fmaxHz,
                 float ditherStep) {
    const int n = LineCount(info);
    if (!items || info.DataStep <= 0)
        return false;
    const int s = int(std::floor(fminHz / info.DataStep));
    const int e = int(std::ceil(fmaxHz / info.DataStep));
    if (s < 0 || e >= n || e < s || s >= n)
        return false;
    for (int k = 0; k <= s; ++k)
        items[k].value = 0;
    if (!ZeroLineRange(items, n, e, n - 1))
        return false;
    // This must come before the search, which needs strict differences between neighbours.
    DitherEqualNeighbours(items, n, ditherStep, s, e);
    int pos = s;
    int left = 0, peak = 0, right = 0;
    while (FindNextPeak(items, n, pos, s, e, left, peak, right)) {
        if (left >= right || left < 0 || right >= n)
            return false;
        const double slope = (double(items[right].value) - items[left].value) / (right - left);
        const double base = items[left].value;
        for (int k = left; k <= right; ++k)
            items[k].value = float(base + (k - left) * slope);
        // The right foot lies beyond the peak, and the peak is not before pos, so each pass moves
        // forward and the loop ends.
        pos = right;
    }
    // True only if the last bridge reached the upper limit line.
    return pos >= e;
}

// A count of 0 is accepted and gives an empty list; a negative count is refused.
bool CopyRecordLines(const DynSample* items, const DynRecordHeader& info, std::vector<DynSample>& itemsOut,
                     DynRecordHeader& infoOut) {
    const int n = LineCount(info);
    if (!items || n < 0)
        return false;
    itemsOut.assign(items, items + n);
    infoOut = info;
    return true;
}

// Shrinks a record to newCount lines, each holding the largest source line around its position, so
// that narrow peaks survive where averaging would flatten them.
bool DecimateByMaximum(CDataCellDynamic* cell, int32_t recordId, int newCount,
                       std::vector<DynSample>& itemsOut, DynRecordHeader& infoOut) {
    if (!cell || newCount <= 0)
        return false;
    DynRecordHeader info{};
    std::vector<DynSample> lines;
    if (!cell->LoadDynRecord(recordId, info, lines))
        return false;
    const int n = std::min(LineCount(info), int(lines.size()));
    const double d = info.DataStep;
    if (n <= 0 || d <= 0)
        return false;
    const double w = (n - 1) * d / newCount;
    const int half = int(w / d) / 2;
    std::vector<DynSample> out(size_t(newCount), DynSample{0, 0});
    for (int i = 1; i < newCount; ++i) {
        const int g = int(std::floor(i * w / d));
        float v = 0;
        if (half > 0) {
            bool any = false;
            for (int j = std::max(0, g - half); j <= std::min(n - 1, g + half - 1); ++j) {
                const float line = lines[size_t(j)].value;
                // The first line sets v directly, so a window of only negative values does not end
                // up as 0.
                v = any ? std::max(v, line) : line;
                any = true;
            }
        } else if (g >= 0 && g < n) {
            v = lines[size_t(g)].value;
        }
        out[size_t(i)].value = v;
    }
    float smallest = 0, largest = 0;
    MinMaxOf(out, smallest, largest);
    itemsOut = std::move(out);
    // The header is filled field by field; Min2 and Max2 keep whatever the caller had in them.
    infoOut.DataKind = 0;
    infoOut.ItemCount = newCount;
    infoOut.Min1 = 0;
    infoOut.Max1 = largest;
    infoOut.Zoom = 0;
    infoOut.DataStep = w;
    infoOut.Avg = 1;
    infoOut.Instrument = 0;
    infoOut.MaxSeverityId = 0;
    infoOut.Time = info.Time;
    infoOut.FFTWindow = info.FFTWindow;
    infoOut.Speed = info.Speed;
    return true;
}

// Only ever makes the spacing coarser; a spacing at or below the present step succeeds and changes
// nothing.
bool ResampleToSpacing(std::vector<DynSample>& items, DynRecordHeader& info, double spacingHz) {
    const double step = info.DataStep;
    if (spacingHz <= step)
        return true;
    const int n = std::min(LineCount(info), int(items.size()));
    if (n <= 0 || step <= 0)
        return false;
    const int c = RoundToInt((n - 1) * step / spacingHz + 1);
    // Must be read before the next line overwrites the window that it depends on.
    const float bandwidth = GetWindowNoiseBandwidthF(info.FFTWindow);
    info.FFTWindow = 1;
    if (c <= 0)
        return false;
    std::vector<DynSample> out(size_t(c), DynSample{0, 0});
    float largest = 0;
    for (int i = 0; i < c; ++i) {
        const double low = i * spacingHz - spacingHz / 2;
        const double high = i * spacingHz + spacingHz / 2;
        double sum = 0;
        for (int j = std::max(0, RoundToInt(low / step)); j <= std::min(n - 1, RoundToInt(high / step) - 1);
             ++j) {
            const double f = j * step;
            // The upper edge is excluded, so a line exactly on the edge between two bins is
            // counted in the higher one only.
            if (f >= low && f < high)
                sum += double(items[size_t(j)].value) * items[size_t(j)].value;
        }
        out[size_t(i)].value = float(std::sqrt(sum / bandwidth));
        largest = std::max(largest, float(out[size_t(i)].value));
    }
    // Rounding can give the same count: 11 lines with a step of 1 and a spacing of 1.02 still give
    // 11. Then only the values are written back, and the other member of each sample is kept.
    if (c == n) {
        for (int i = 0; i < c; ++i)
            items[size_t(i)].value = out[size_t(i)].value;
    } else {
        items = std::move(out);
        info.ItemCount = c;
    }
    info.Min1 = 0;
    info.Max1 = largest;
    info.DataStep = spacingHz;
    return true;
}

// Keeps the lines up to cutHz and sums up the rest as band levels. If nothing is cut off, no band
// is added.
bool TruncateWithBandRms(const DynSample* items, const DynRecordHeader& info,
                         std::vector<DynSample>& itemsOut, DynRecordHeader& infoOut, double cutHz,
                         std::vector<BandLevel>& bands) {
    const int n = LineCount(info);
    if (!items || n <= 0 || info.DataStep <= 0)
        return false;
    const int b = RoundToInt(cutHz / info.DataStep);
    // A negative cut keeps nothing and a cut beyond the end keeps all lines.
    const int c = std::max(0, std::min(n, b + 1));
    std::vector<DynSample> kept(size_t(c), DynSample{0, 0});
    for (int i = 0; i < c; ++i)
        kept[size_t(i)].value = items[i].value;
    infoOut = info;
    float smallest = 0, largest = 0;
    MinMaxOf(kept, smallest, largest);
    infoOut.Min1 = smallest;
    infoOut.Max1 = largest;
    infoOut.ItemCount = c;
    itemsOut = std::move(kept);
    if (c == n)
        return true;
    const float bandwidth = GetWindowNoiseBandwidthF(info.FFTWindow);
    int from = c;
    for (int k = 5; k <= 8; ++k) {
        const int h = RoundToInt(std::ldexp(1.0, k) * 100 / info.DataStep);
        float sum = 0; // the band levels add up in float
        for (int j = from; j <= std::min(h, n - 1); ++j)
            sum += items[j].value * items[j].value;
        bands.push_back({std::sqrt(sum / bandwidth), from, h});
        from = h + 1;
    }
    return true;
}

// Adds to the counts already in the histogram, so several records can be gathered by calling it
// repeatedly.
bool PeakWidthHistogram(const DynSample* items, const DynRecordHeader& info, float threshold,
                        std::unordered_map<int, int>& histogram) {
    if (!items)
        return false;
    const int n = LineCount(info);
    for (int index = 0; index < n;) {
        const int w = WidthAbove(items, n, index, threshold);
        if (w > 0)
            ++histogram[w];
        index += w + 1;
    }
    return true;
}

// Looks for the peaks in a and clears them in b. The searched array must not be the one being
// cleared, or each cleared peak would change the widths found after it. count is added to, not
// reset.
bool RemoveNarrowPeaks(const DynSample* a, int countA, DynSample* b, int countB, float threshold,
                       int& count) {
    if (!a || !b || countA != countB)
        return false;
    for (int i = 0; i < countA; ++i) {
        // Width 1 means that the shorter flank has exactly one line; the other may be longer.
        // Width 0 is no peak here.
        if (WidthAbove(a, countA, i, threshold) != 1)
            continue;
        if (i < countB) {
            if (i > 0)
                b[i - 1].value = 0;
            b[i].value = 0;
            if (i + 1 < countB)
                b[i + 1].value = 0;
        }
        ++count;
    }
    return true;
}

bool SpectrumFromTimeRecord(const DynSample* samples, const DynRecordHeader& info,
                            std::vector<DynSample>& itemsOut, DynRecordHeader& infoOut) {
    const int n = LineCount(info);
    if (!samples || n <= 0 || info.DataStep <= 0)
        return false;
    std::vector<float> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        values[size_t(i)] = samples[i].value;
    // DataStep is taken as milliseconds, so 0.5 gives a rate of 2000 samples per second.
    const double rate = 1 / (info.DataStep / 1000);
    SpectrumLineRecord* lines = nullptr;
    int count = 0;
    double spacing = 0;
    if (!ComputeAmplitudeSpectrumItems(values.data(), n, rate, true, 1, lines, count, spacing))
        return false;
    // The line buffer is released with free on every way out from here, even if the allocation
    // below throws.
    std::unique_ptr<SpectrumLineRecord, decltype(&std::free)> owned(lines, &std::free);
    std::vector<DynSample> out(size_t(count), DynSample{0, 0});
    for (int i = 0; i < count; ++i)
        out[size_t(i)].value = lines[i].amplitude;
    // The outputs are written only after the spectrum has been computed, so a false result leaves
    // them unchanged.
    infoOut.ItemCount = count;
    float smallest = 0, largest = 0;
    MinMaxOf(out, smallest, largest);
    infoOut.Min1 = smallest;
    infoOut.Max1 = largest;
    infoOut.Min2 = 0;
    infoOut.Max2 = 0;
    infoOut.Zoom = 0;
    infoOut.DataKind = 0;
    infoOut.Avg = 1;
    infoOut.DataStep = spacing;
    infoOut.FFTWindow = 2;
    infoOut.Speed = info.Speed;
    infoOut.Time = info.Time;
    infoOut.Instrument = 0;
    itemsOut = std::move(out);
    return true;
}
