/*
 * Builds new spectra in memory, either by transforming time samples or by thinning out an existing
 * spectrum. Both ways clear the output lines first and write the header last, so after a failure
 * the lines are empty and the header is unchanged. The header is rebuilt from zero and not copied,
 * so a field of the source survives only where it is assigned.
 */
#include "graphs/data/SpectrumDerive.h"

#include "core/SignalFunctions.h"
#include "model/cells/DataCellBranches.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool TimeRecordToSpectrum(const std::vector<DynSample>& samples, const DynRecordHeader& timeHdr,
                          std::vector<DynSample>& lines, DynRecordHeader& hdr) {
    // The samples must not be the same vector as the output, which is emptied before they are
    // read.
    lines.clear();
    if (samples.empty() || !(timeHdr.DataStep > 0))
        return false;
    std::vector<float> values(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        values[i] = samples[i].value;
    float* amplitudes = nullptr;
    int count = 0;
    double step = 0;
    // DataStep is in milliseconds here: a step of 0.5 gives a sampling frequency of 2000 Hz.
    if (!ComputeAmplitudeSpectrum(values.data(), int(values.size()), 1000.0 / timeHdr.DataStep, true, 1,
                                  amplitudes, count, step) ||
        !amplitudes || count < 1) {
        // The transform may have allocated the array even when its result is unusable; free()
        // accepts null.
        std::free(amplitudes);
        return false;
    }
    lines.resize(size_t(count));
    float minimum = amplitudes[0], maximum = amplitudes[0];
    for (int i = 0; i < count; ++i) {
        lines[size_t(i)] = {amplitudes[i], 0};
        minimum = std::min(minimum, amplitudes[i]);
        maximum = std::max(maximum, amplitudes[i]);
    }
    std::free(amplitudes);
    hdr = DynRecordHeader{};
    hdr.Time = timeHdr.Time;
    hdr.Speed = timeHdr.Speed;
    hdr.ItemCount = count;
    hdr.DataStep = step;
    hdr.Max1 = maximum;
    hdr.Min1 = minimum;
    hdr.Avg = 1;
    hdr.FFTWindow = 2;
    return true;
}

bool DecimateSpectrumLinesByMax(const DynRecordHeader& source, const std::vector<DynSample>& samples, int n,
                                std::vector<DynSample>& lines, DynRecordHeader& hdr) {
    lines.clear();
    const int64_t length = int64_t(samples.size());
    const double d = source.DataStep;
    if (n < 1 || length < 1 || !(d > 0))
        return false;
    const double e = double(length - 1) * d / n;
    const int64_t h = int64_t(std::floor(std::floor(e / d) / 2.0));
    lines.assign(size_t(n), DynSample{0.f, 0});
    float maximum = 0.f;
    for (int i = 1; i < n; ++i) {
        const int64_t c = int64_t(std::floor(i * e / d));
        float v = 0.f;
        if (h == 0) {
            v = samples[size_t(std::clamp<int64_t>(c, 0, length - 1))].value;
        } else {
            const int64_t first = std::max<int64_t>(c - h, 0);
            const int64_t last = std::min<int64_t>(c + h - 1, length - 1);
            bool any = false;
            for (int64_t k = first; k <= last; ++k) {
                // The first sample replaces the initial 0, which would otherwise win over negative
                // values.
                v = any ? std::max(v, float(samples[size_t(k)].value)) : samples[size_t(k)].value;
                any = true;
            }
        }
        lines[size_t(i)].value = v;
        maximum = std::max(maximum, v);
    }
    hdr = DynRecordHeader{};
    hdr.Time = source.Time;
    hdr.FFTWindow = source.FFTWindow;
    hdr.Speed = source.Speed;
    hdr.ItemCount = n;
    hdr.DataStep = e;
    hdr.Max1 = maximum;
    hdr.Avg = 1;
    return true;
}

bool DecimateSpectrumByMax(CDataCellDynamic* cell, int32_t recordId, int n, std::vector<DynSample>& lines,
                           DynRecordHeader& hdr) {
    lines.clear();
    DynRecordHeader source{};
    std::vector<DynSample> samples;
    // The lines are already cleared, so a failed load cannot leave an earlier result behind.
    if (!cell || !cell->LoadDynRecord(recordId, source, samples))
        return false;
    return DecimateSpectrumLinesByMax(source, samples, n, lines, hdr);
}
