#include "graphs/data/SpectrumHelpers.h"

#include "model/cells/CellDisplay.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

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

// The cut-line range [lo, hi] of peak-check line i: the step's width around it when the step is
// coarser, else the line itself.
std::pair<int, int> CutRangeAt(int i, double lineStep, double dataStep) {
    if (lineStep > dataStep && dataStep > 0) {
        const long lo = std::lround((i * lineStep - lineStep / 2) / dataStep);
        long hi = std::lround((i * lineStep + lineStep / 2) / dataStep);
        if (lo != hi)
            --hi;
        return {int(lo), int(hi)};
    }
    return {i, i};
}

// The ranges of peak-check lines 0 .. n - 1. They depend only on the two steps, and the
// reduction asks the same ranges for every record, so the last step pair keeps its table.
const std::vector<std::pair<int, int>>& CutRanges(int n, double lineStep, double dataStep) {
    thread_local double keptLineStep = -1, keptDataStep = -1;
    thread_local std::vector<std::pair<int, int>> kept;
    if (keptLineStep != lineStep || keptDataStep != dataStep) {
        keptLineStep = lineStep;
        keptDataStep = dataStep;
        kept.clear();
    }
    while (kept.size() < size_t(std::max(n, 0)))
        kept.push_back(CutRangeAt(int(kept.size()), lineStep, dataStep));
    return kept;
}

// Some cut line of the range of peak-check line i above the threshold.
bool CutLineNear(const DynSample* cut, const DynRecordHeader& cutHdr, const std::pair<int, int>& range,
                 double threshold) {
    return AnyLineAbove(cut, cutHdr.ItemCount, range.first, range.second, threshold);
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

// The sum of the squared values of lines [lo, hi) in double precision. Four running sums keep
// the additions from waiting on each other; this runs over every line of every record.
double SquareSum(const DynSample* lines, int lo, int hi) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int j = lo;
    for (; j + 3 < hi; j += 4) {
        s0 += double(lines[j].value) * lines[j].value;
        s1 += double(lines[j + 1].value) * lines[j + 1].value;
        s2 += double(lines[j + 2].value) * lines[j + 2].value;
        s3 += double(lines[j + 3].value) * lines[j + 3].value;
    }
    for (; j < hi; ++j)
        s0 += double(lines[j].value) * lines[j].value;
    return (s0 + s1) + (s2 + s3);
}

double MedianOfSorted(const std::vector<double>& v) {
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

bool SpectrumOverall(const DynSample* lines, const DynRecordHeader& hdr, float& out) {
    if (!lines || hdr.ItemCount <= 0)
        return false;
    out = float(std::sqrt(SquareSum(lines, 0, hdr.ItemCount) / GetWindowNoiseBandwidth(hdr.FFTWindow)));
    return true;
}

bool CutSpectrumAt(const DynSample* lines, const DynRecordHeader& hdr, std::vector<DynSample>& outLines,
                   DynRecordHeader& outHdr, double cutHz, std::vector<OctaveBand>& bands, float* overall) {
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
        // The first smallest and the last largest, without a branch per line.
        float lo = outLines[0].value, hi = lo;
        for (int j = 1; j < count; ++j) {
            const float v = outLines[size_t(j)].value;
            lo = v < lo ? v : lo;
            hi = v < hi ? hi : v;
        }
        outHdr.Min1 = lo;
        outHdr.Max1 = hi;
    }
    const double factor = GetWindowNoiseBandwidth(hdr.FFTWindow);
    // The lines [0, summed) are in `total`, while the bands follow each other from the cut on.
    double total = overall ? SquareSum(lines, 0, count) : 0;
    int summed = overall ? count : -1;
    if (count < length) {
        int lower = count;
        for (int k = 5; k <= 8; ++k) {
            const int upper = int(std::lround(std::ldexp(100.0, k) / hdr.DataStep));
            OctaveBand band{0, lower, upper};
            if (upper >= lower) {
                const int end = std::min(upper + 1, length);
                const double sum = SquareSum(lines, lower, end);
                band.value = float(std::sqrt(sum / factor));
                if (summed == lower && end > lower) {
                    total += sum;
                    summed = end;
                }
            }
            bands.push_back(band);
            lower = upper + 1;
        }
    }
    if (overall && length > 0)
        *overall = float(std::sqrt((total + SquareSum(lines, std::max(summed, 0), length)) / factor));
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
    const double factor = GetWindowNoiseBandwidth(hdr.FFTWindow);
    // Old line j falls into new line i when j x step lies in [i x s - s/2, i x s + s/2).
    auto newLineOf = [&](int j) { return long(std::floor((j * hdr.DataStep + newStep / 2) / newStep)); };
    float largest = 0;
    if (!(hdr.DataStep > 0)) {
        // A step that is not positive: new lines need not follow the old ones in order.
        std::vector<double> energy;
        try {
            energy.assign(size_t(count), 0.0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int j = 0; j < length; ++j)
            if (const long i = newLineOf(j); i >= 0 && i < count)
                energy[size_t(i)] += double(lines[size_t(j)].value) * lines[size_t(j)].value;
        lines.assign(size_t(count), DynSample{0.f, 0});
        for (long i = 0; i < count; ++i) {
            lines[size_t(i)].value = float(std::sqrt(energy[size_t(i)] / factor));
            largest = i == 0 ? lines[0].value : std::max(largest, float(lines[size_t(i)].value));
        }
    } else {
        // With a positive step the new line of each old one depends only on the steps and the
        // length, the same for every record of a reduction, so the last table is kept: for
        // each new line the run [first, end) of its old lines, which follow each other in order.
        struct Runs {
            int length = -1;
            long count = 0;
            double step = 0, newStep = 0;
            std::vector<std::pair<int, int>> of;
        };
        thread_local Runs runs;
        if (runs.length != length || runs.count != count || runs.step != hdr.DataStep ||
            runs.newStep != newStep) {
            runs = Runs{length, count, hdr.DataStep, newStep, {}};
            try {
                runs.of.assign(size_t(count), {0, 0});
            } catch (const std::bad_alloc&) {
                runs = Runs{};
                return false;
            }
            long last = -1;
            for (int j = 0; j < length; ++j) {
                const long i = newLineOf(j);
                if (i < 0 || i >= count)
                    continue;
                if (i != last)
                    runs.of[size_t(i)] = {j, j};
                runs.of[size_t(i)].second = j + 1;
                last = i;
            }
        }
        // The new step is the coarser, so new line i <= each of its old lines: line i is
        // written after its old lines are read and before any later one is, in place.
        const double perFactor = 1.0 / factor;
        for (long i = 0; i < count; ++i) {
            double energy = 0;
            for (int j = runs.of[size_t(i)].first; j < runs.of[size_t(i)].second; ++j)
                energy += double(lines[size_t(j)].value) * lines[size_t(j)].value;
            lines[size_t(i)] = DynSample{float(std::sqrt(energy * perFactor)), 0};
            largest = i == 0 ? lines[0].value : std::max(largest, float(lines[size_t(i)].value));
        }
        lines.resize(size_t(count));
    }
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
    const auto& curRanges = CutRanges(n, lineStep, curCutHdr.DataStep);
    for (int i = 3; i < n; ++i) {
        const double m = refPk[i].value, o = curPk[i].value;
        if (!IsPeak(curPk, i, n) || !CutLineNear(curCut, curCutHdr, curRanges[size_t(i)], curThr))
            continue;
        if (IsLargeChange(o, m, absChange, relChange)) {
            // Whether the reference had a counted peak here only names the reason.
            const bool refCounted =
                IsPeak(refPk, i, n) &&
                CutLineNear(refCut, refCutHdr, CutRangeAt(i, lineStep, refCutHdr.DataStep), refThr);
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
