/*
 * Measures how far the flanks of a peak fall away in a spectrum's lines and uses that width to
 * count peaks or to zero narrow ones. The functions work on arrays given by the caller and store
 * nothing in the record. Zeroing needs an output that already holds a copy of the input, as
 * CopyRecordSamples makes it, because only the zeroed lines are written.
 */
#include "graphs/data/SpecRecordEdit.h"

#include "database/DbRecords.h"
#include "model/cells/PackedSamples.h"

#include <algorithm>
#include <new>

int32_t FlankWidthAt(const DynSample* samples, int32_t count, int32_t i, double threshold) {
    if (!samples || i < 0 || i >= count || double(samples[i].value) < threshold)
        return 0;
    int32_t left = 0;
    for (int32_t k = i - 1; k >= 0; --k) {
        const double v = samples[k].value;
        if (v < threshold || !(v < double(samples[k + 1].value)))
            break;
        ++left;
    }
    int32_t right = 0;
    for (int32_t k = i + 1; k < count; ++k) {
        const double v = samples[k].value;
        if (v < threshold || !(v < double(samples[k - 1].value)))
            break;
        ++right;
    }
    return std::min(left, right);
}

bool CopyRecordSamples(const std::vector<DynSample>& samples, const DynRecordHeader& header,
                       std::vector<DynSample>& outSamples, DynRecordHeader& outHeader) {
    try {
        outSamples = samples;
    } catch (const std::bad_alloc&) {
        outSamples.clear();
        return false;
    }
    outHeader = header;
    return true;
}

bool CountPeaksByFlankWidth(const std::vector<DynSample>& samples, const DynRecordHeader& header,
                            double threshold, std::map<int32_t, int32_t>& counts) {
    (void)header;
    if (samples.empty())
        return false;
    const int32_t n = int32_t(samples.size());
    for (int32_t i = 0; i < n;) {
        const int32_t w = FlankWidthAt(samples.data(), n, i, threshold);
        if (w > 0) {
            // The map is not cleared first, so counts from repeated calls add up. The jump passes
            // w lines of the right flank, which can't be peaks because each lies below its left
            // neighbour.
            ++counts[w];
            i += w + 1;
        } else {
            ++i;
        }
    }
    return true;
}

bool ZeroNarrowPeaks(const std::vector<DynSample>& samples, const DynRecordHeader& header,
                     std::vector<DynSample>& outSamples, DynRecordHeader& outHeader, double threshold,
                     int32_t& count) {
    count = 0;
    if (samples.empty() || header.ItemCount != outHeader.ItemCount || outSamples.size() != samples.size())
        return false;
    const int32_t n = int32_t(samples.size());
    // Widths are taken on the input, so a zeroed neighbour never hides or makes a peak.
    for (int32_t i = 0; i < n; ++i) {
        if (FlankWidthAt(samples.data(), n, i, threshold) != 1)
            continue;
        // Only the value is written, so the flag stays as copied. In 2, 5, 2, 5, 2 with threshold
        // 1 both 5s count and share the middle line.
        for (int32_t k = std::max(0, i - 1); k <= std::min(n - 1, i + 1); ++k)
            outSamples[size_t(k)].value = 0.f;
        ++count;
    }
    return true;
}
