#include "graphs/data/SpectrumHelpers.h"

#include "model/cells/CellDisplay.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A peak: at least both neighbours and not equal to both; the last line needs only the left.
bool IsPeak(const DynSample* a, int i, int n) {
    if (i <= 0 || i >= n)
        return false;
    const float v = a[i].value;
    if (i == n - 1)
        return v >= a[i - 1].value;
    const float left = a[i - 1].value, right = a[i + 1].value;
    return v >= left && v >= right && !(v == left && v == right);
}

// d at least the absolute change and d over the smaller magnitude at least the relative one.
bool IsLargeChange(double a, double b, double absChange, double relChange) {
    const double d = std::fabs(a - b);
    if (d < absChange)
        return false;
    return d / std::min(std::fabs(a), std::fabs(b)) >= relChange;
}

double PeakThreshold(double threshold, bool big) {
    return big ? 2.0 * threshold : threshold;
}

// Some line of the inclusive range above the threshold; a range not wholly inside holds none.
bool AnyLineAbove(const DynSample* lines, int count, int lo, int hi, double threshold) {
    if (!lines || lo < 0 || hi >= count || lo > hi)
        return false;
    for (int j = lo; j <= hi; ++j)
        if (lines[j].value > threshold)
            return true;
    return false;
}

// The cut lines near peak-check line i: the step's width around it when the step is coarser.
bool CutLineNear(const DynSample* cut, const DynRecordHeader& cutHdr, int i, double lineStep,
                 double threshold) {
    if (lineStep > cutHdr.DataStep && cutHdr.DataStep > 0) {
        const long lo = std::lround((i * lineStep - lineStep / 2) / cutHdr.DataStep);
        long hi = std::lround((i * lineStep + lineStep / 2) / cutHdr.DataStep);
        if (lo != hi)
            --hi;
        return AnyLineAbove(cut, cutHdr.ItemCount, int(lo), int(hi), threshold);
    }
    return AnyLineAbove(cut, cutHdr.ItemCount, i, i, threshold);
}

void Fill(ReductionResult& result, int line, double frequency, double current, double reference,
          const char* reason) {
    result.kept = true;
    result.line = line;
    result.frequency = float(frequency);
    result.currentAmplitude = float(current);
    result.referenceAmplitude = float(reference);
    result.reason = QString::fromLatin1(reason);
}

double MedianOfSorted(const std::vector<double>& v) {
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

bool SpectrumOverall(const DynSample* lines, const DynRecordHeader& hdr, float& out) {
    if (!lines || hdr.ItemCount <= 0)
        return false;
    double sum = 0;
    for (int i = 0; i < hdr.ItemCount; ++i)
        sum += double(lines[i].value) * lines[i].value;
    out = float(std::sqrt(sum / GetWindowNoiseBandwidth(hdr.FFTWindow)));
    return true;
}

bool CutSpectrumAt(const DynSample* lines, const DynRecordHeader& hdr, std::vector<DynSample>& outLines,
                   DynRecordHeader& outHdr, double cutHz, std::vector<OctaveBand>& bands) {
    const int length = std::max(0, hdr.ItemCount);
    if (length > 0 && (!lines || hdr.DataStep <= 0))
        return false;
    const long n = length > 0 ? std::lround(cutHz / hdr.DataStep) : 0;
    const int count = int(std::min<long>(length, n + 1));
    try {
        outLines.assign(lines, lines + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    outHdr = hdr;
    outHdr.ItemCount = count;
    if (count > 0) {
        const auto [lo, hi] =
            std::minmax_element(outLines.begin(), outLines.end(),
                                [](const DynSample& a, const DynSample& b) { return a.value < b.value; });
        outHdr.Min1 = lo->value;
        outHdr.Max1 = hi->value;
    }
    if (count < length) {
        const double factor = GetWindowNoiseBandwidth(hdr.FFTWindow);
        int lower = count;
        for (int k = 5; k <= 8; ++k) {
            const int upper = int(std::lround(std::ldexp(100.0, k) / hdr.DataStep));
            OctaveBand band{0, lower, upper};
            if (upper >= lower) {
                double sum = 0;
                for (int j = lower; j <= upper && j < length; ++j)
                    sum += double(lines[j].value) * lines[j].value;
                band.value = float(std::sqrt(sum / factor));
            }
            bands.push_back(band);
            lower = upper + 1;
        }
    }
    return true;
}

bool CopySpectrum(const DynSample* lines, const DynRecordHeader& hdr, std::vector<DynSample>& outLines,
                  DynRecordHeader& outHdr) {
    const int length = std::max(0, hdr.ItemCount);
    if (length > 0 && !lines)
        return false;
    try {
        outLines.assign(lines, lines + length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    outHdr = hdr;
    return true;
}

bool ReduceSpectrumLines(std::vector<DynSample>& lines, DynRecordHeader& hdr, double newStep) {
    if (!(newStep > hdr.DataStep))
        return true;
    const int length = std::min<int>(std::max(0, hdr.ItemCount), int(lines.size()));
    const long count = std::lround((length - 1) * hdr.DataStep / newStep + 1);
    if (length < 1 || count < 1)
        return false;
    // Kept per thread: the reduction calls this for every record.
    thread_local std::vector<double> energy;
    thread_local std::vector<DynSample> reduced;
    try {
        energy.assign(size_t(count), 0.0);
        reduced.assign(size_t(count), DynSample{0.f, 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Old line j falls into new line i when j x step lies in [i x s - s/2, i x s + s/2).
    for (int j = 0; j < length; ++j) {
        const long i = long(std::floor((j * hdr.DataStep + newStep / 2) / newStep));
        if (i >= 0 && i < count)
            energy[size_t(i)] += double(lines[size_t(j)].value) * lines[size_t(j)].value;
    }
    const double factor = GetWindowNoiseBandwidth(hdr.FFTWindow);
    float largest = 0;
    for (long i = 0; i < count; ++i) {
        reduced[size_t(i)].value = float(std::sqrt(energy[size_t(i)] / factor));
        largest = i == 0 ? reduced[0].value : std::max(largest, reduced[size_t(i)].value);
    }
    lines.assign(reduced.begin(), reduced.end());
    hdr.ItemCount = int32_t(count);
    hdr.FFTWindow = 1;
    hdr.Min1 = 0;
    hdr.Max1 = largest;
    hdr.DataStep = newStep;
    return true;
}

bool FindLowBandChange(const DynSample* refLines, const DynRecordHeader& refHdr, const DynSample* curLines,
                       const DynRecordHeader& curHdr, double upperHz, double absChange, double relChange,
                       double threshold, bool curBig, ReductionResult& result, bool refBig) {
    if (!refLines || !curLines || refHdr.ItemCount != curHdr.ItemCount)
        return false;
    const int n = refHdr.ItemCount;
    const double refThr = PeakThreshold(threshold, refBig), curThr = PeakThreshold(threshold, curBig);
    for (int i = 3; i < n && i * refHdr.DataStep <= upperHz; ++i) {
        const double l = refLines[i].value, h = curLines[i].value;
        if (!IsPeak(curLines, i, n) || !(h > curThr))
            continue;
        if (IsLargeChange(h, l, absChange, relChange)) {
            const bool refPeak = IsPeak(refLines, i, n) && l > refThr;
            Fill(result, i, i * refHdr.DataStep, h, l, refPeak ? "LA" : "LC");
            return true;
        }
    }
    return false;
}

bool FindSpectrumPeakChange(const DynSample* refPk, const DynRecordHeader& refPkHdr, const DynSample* curPk,
                            const DynRecordHeader& curPkHdr, const DynSample* refCut,
                            const DynRecordHeader& refCutHdr, const DynSample* curCut,
                            const DynRecordHeader& curCutHdr, double absChange, double relChange,
                            double threshold, double lineStep, bool curBig, ReductionResult& result,
                            bool refBig, QString& error) {
    if (!refPk || !curPk || !refCut || !curCut) {
        error = QStringLiteral("NULL reference");
        return false;
    }
    if (refPkHdr.ItemCount != curPkHdr.ItemCount || refCutHdr.ItemCount != curCutHdr.ItemCount) {
        error = QStringLiteral("Length conflict");
        return false;
    }
    const int n = refPkHdr.ItemCount;
    const double refThr = PeakThreshold(threshold, refBig), curThr = PeakThreshold(threshold, curBig);
    for (int i = 3; i < n; ++i) {
        const double m = refPk[i].value, o = curPk[i].value;
        if (!IsPeak(curPk, i, n) || !CutLineNear(curCut, curCutHdr, i, lineStep, curThr))
            continue;
        if (IsLargeChange(o, m, absChange, relChange)) {
            // Whether the reference had a counted peak here only names the reason.
            const bool refCounted =
                IsPeak(refPk, i, n) && CutLineNear(refCut, refCutHdr, i, lineStep, refThr);
            Fill(result, i, i * refPkHdr.DataStep, o, m, refCounted ? "SMA" : "SMC");
            return true;
        }
    }
    return false;
}

bool FindOctaveBandChange(const std::vector<OctaveBand>& refBands, const std::vector<OctaveBand>& curBands,
                          double absChange, double relChange, double threshold, const DynSample* refLines,
                          const DynRecordHeader& refHdr, const DynSample* curLines,
                          const DynRecordHeader& curHdr, ReductionResult& result, bool curBig, bool refBig) {
    if (refBands.empty() || refBands.size() != curBands.size())
        return false;
    const double refThr = PeakThreshold(threshold, refBig), curThr = PeakThreshold(threshold, curBig);
    for (size_t i = 0; i < refBands.size(); ++i) {
        const OctaveBand& r = refBands[i];
        const OctaveBand& c = curBands[i];
        if (!AnyLineAbove(curLines, curHdr.ItemCount, c.lower, c.upper, curThr))
            continue;
        if (IsLargeChange(c.value, r.value, absChange, relChange)) {
            const bool refContent = AnyLineAbove(refLines, refHdr.ItemCount, r.lower, r.upper, refThr);
            Fill(result, int(i), double(i), c.value, r.value, refContent ? "OA" : "OC");
            return true;
        }
    }
    return false;
}

bool ComputeLimitStatistics(const std::vector<CDataCell*>& cells, double& median, double& variance,
                            double& minimum, double& maximum, double& alert, double& danger,
                            k220::PhysicalUnit& unit) {
    std::vector<double> values;
    alert = danger = 0;
    CDataCell* first = cells.empty() ? nullptr : cells.front();
    if (first && first->IsStatic()) {
        const k220::PhysicalUnit firstUnit = first->GetUnit();
        const k220::PhysicalUnit firstDisplay = GetCellDisplayUnit(first);
        for (CDataCell* cell : cells) {
            auto* statics = dynamic_cast<CDataCellStatic*>(cell);
            if (!statics)
                break;
            if (k220::UnitsDiffer(GetCellDisplayUnit(cell), firstDisplay))
                continue;
            double factor = 1, offset = 0;
            if (k220::UnitsDiffer(cell->GetUnit(), firstUnit) &&
                !k220::GetUnitConversion(cell->GetUnit(), firstUnit, factor, offset))
                continue;
            std::vector<MeasValue> stored;
            if (!statics->GetReportValues(stored))
                continue;
            for (const MeasValue& v : stored) {
                double main = 0;
                if (GetMeasValueComponent(v, 0, main))
                    values.push_back(main * factor + offset);
            }
        }
        unit = firstUnit;
    }
    if (values.empty())
        return false;
    std::sort(values.begin(), values.end());
    const double firstMedian = MedianOfSorted(values);
    // The outliers above three times the median go; one value always stays.
    while (values.size() > 1 && values.back() > 3.0 * firstMedian)
        values.pop_back();
    median = MedianOfSorted(values);
    minimum = values.front();
    maximum = values.back();
    double sum = 0;
    for (double v : values)
        sum += (v - median) * (v - median);
    variance = sum / double(values.size());
    alert = median + 3.0 * std::sqrt(variance);
    danger = 1.5 * alert;
    return true;
}
