// The series helpers over cells and records: header search by timestamp, statistical limits of
// static cells, the band-value trend, and the checks of reduced spectra.
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/SeriesHelpers.h"
#include "model/tree/WindowBandwidth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

double MainOf(const MeasValue& v) {
    double out = 0;
    GetMeasValueComponent(v, 0, out);
    return out;
}

// The line nearest to f; -1 without a spacing.
int NearestLine(double f, double origin, double step) {
    // Both edges of a band get -1 this way, and GenerateBandTrend skips a record whose first line
    // is negative.
    if (step <= 0)
        return -1;
    const double q = (f - origin) / step;
    const double whole = std::floor(q);
    return int(whole) + (q - whole > 0.5 ? 1 : 0);
}

// Peak at line i: not below its left neighbour and, unless last, not below its right one;
// three equal lines are no peak.
bool IsPeak(const DynSample* v, int n, int i) {
    if (i < 1 || i > n - 1 || v[i].value < v[i - 1].value)
        return false;
    if (i == n - 1)
        return true;
    if (v[i].value < v[i + 1].value)
        return false;
    return !(v[i - 1].value == v[i].value && v[i].value == v[i + 1].value);
}

// Relates the difference to the smaller magnitude, so the order of the arguments does not matter:
// 2 and 3 give 0.5. One zero gives infinity, which reaches any finite tolerance; two zeros give
// NaN, which fails the comparison in Matter.
double RelativeDifference(double a, double b) {
    return std::fabs(a - b) / std::min(std::fabs(a), std::fabs(b));
}

struct Tolerances {
    float absolute;
    float relative;
    // Both limits must be reached. With absolute 0.5 and relative 0.1, the pair 10 and 10.6 passes
    // the first (0.6) but not the second (0.06).
    bool Matter(float a, float b) const {
        return std::fabs(double(b) - a) >= absolute && RelativeDifference(a, b) >= relative;
    }
};

void Report(ReductionCheckResult& result, int index, float position, float reduced, float unreduced,
            const char* code) {
    result.failed = true;
    result.index = index;
    result.position = position;
    result.reduced = reduced;
    result.unreduced = unreduced;
    result.code = QString::fromLatin1(code);
}

} // namespace

// The entries must ascend by time. A range outside the index fails before any entry is read, and
// an empty one (lo above hi) runs no step and gives -1 as well.
int FindHeaderByTimestamp(const DynRecordIndexEntry* headers, uint64_t count,
                          const SQL_TIMESTAMP_STRUCT& time, int lo, int hi) {
    if (!headers || lo < 0 || hi >= int64_t(count))
        return -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareSqlTimestamps(GetRecordDateTime(headers[mid].Header), time);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void CollectStaticValues(const CellSelection& cells, std::vector<MeasValue>& values,
                         k220::PhysicalUnit& unit) {
    if (cells.empty() || !cells.front() || !cells.front()->IsStatic())
        return;
    const k220::PhysicalUnit firstUnit = cells.front()->GetUnit();
    const k220::PhysicalUnit firstDisplay = GetCellDisplayUnit(cells.front());
    for (CDataCell* entry : cells) {
        auto* cell = dynamic_cast<CDataCellStatic*>(entry);
        if (!cell)
            return;
        // Cells are chosen by display unit, but the conversion below goes by the stored unit,
        // which can differ between cells that are displayed alike.
        if (!k220::UnitsEqual(GetCellDisplayUnit(cell), firstDisplay))
            continue;
        std::vector<MeasValue> read;
        if (!cell->GetReportValues(read))
            return;
        const k220::PhysicalUnit cellUnit = cell->GetUnit();
        if (!k220::UnitsEqual(cellUnit, firstUnit)) {
            double factor = 1, offset = 0;
            // A stored unit that cannot be converted costs only this cell. Values are appended
            // after the conversion, so the list never mixes units.
            if (!k220::GetUnitConversion(cellUnit, firstUnit, factor, offset))
                continue;
            for (MeasValue& v : read)
                SetMeasValueMain(v, factor * MainOf(v) + offset);
        }
        values.insert(values.end(), read.begin(), read.end());
    }
    unit = firstUnit;
}

bool ComputeStatisticalLimits(const CellSelection& cells, double& median, double& spread, double& min,
                              double& max, double& alarm, double& danger, k220::PhysicalUnit& unit) {
    std::vector<MeasValue> values;
    CollectStaticValues(cells, values, unit);
    if (values.empty())
        return false;
    double m = 0, s = 0, lowest = 0, highest = 0;
    ComputeValueStatistics(values, m, s, lowest, highest); // sorts by main value
    // The sort put the largest values last, so cutting from the back is enough, and m stays the
    // median of the full list throughout. For 1, 2, 2, 10 it is 2, so 10 goes because it is above
    // 6.
    while (!values.empty() && MainOf(values.back()) > 3 * m)
        values.pop_back();
    // The second pass gives the results from what is left; it fails if the cut emptied the list.
    if (!ComputeValueStatistics(values, median, spread, min, max))
        return false;
    // The spread is a mean square, hence the root. The remaining 1, 2, 2 have median 2 and spread
    // 1/3, which makes alarm about 3.73 and danger about 5.60.
    alarm = median + 3 * std::sqrt(spread);
    danger = 1.5 * alarm;
    return true;
}

// Units, kind and band unit are checked before any record is loaded. After that a record that
// cannot be used is merely skipped, so the call may return true with fewer values than records, or
// with none. New values are appended to what the list already holds.
bool GenerateBandTrend(CDataCellDynamic* cell, double bandStart, double bandWidth,
                       const k220::PhysicalUnit& bandUnit, int kind, int detection,
                       std::vector<MeasValue>& values, const k220::PhysicalUnit& valueUnit,
                       const std::atomic<int>* cancel, bool keepRecordIds) {
    if (!cell)
        return false;
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    if (!k220::AreUnitsCompatible(&cellUnit, &valueUnit, true, true))
        return false;
    double k = 1;
    int32_t order = 0;
    // Equal units with detection 1 need no conversion, so k stays 1 and order 0.
    if (!k220::UnitsEqual(cellUnit, valueUnit) || detection != 1) {
        double offset = 0;
        if (!k220::GetUnitConversionWithIntegration(cellUnit, valueUnit, k, offset, order))
            return false;
        if (detection == 2)
            k *= 1.4142135623730951;
        else if (detection == 3)
            k *= 2.8284271247461903;
    }
    if (order < -2 || order > 2)
        return false;
    if ((kind != 1 && kind != 2) || k220::IsUnitUndefined(bandUnit))
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!cell->GetRecordIndex(index, count, nullptr, 0, 0))
        return false;
    double low = bandStart, high = bandStart + bandWidth;
    ConvertUnitValue(low, bandUnit, k220::UnitHz);
    ConvertUnitValue(high, bandUnit, k220::UnitHz);

    for (uint64_t r = 0; r < count; ++r) {
        if (cancel && cancel->load())
            return false;
        DynRecordHeader info{};
        std::vector<DynSample> lines;
        if (!cell->LoadDynRecord(index[r].Id, info, lines))
            continue;
        // The smaller of the header's count and the number of loaded lines bounds the loops and
        // the band check below.
        const int n = std::min(info.ItemCount, int(lines.size()));
        for (int j = 0; j < n; ++j) {
            const double omega = kTwoPi * (j * info.DataStep + info.Zoom);
            // A positive order divides by that power of omega, a negative one multiplies. At 50 Hz
            // omega is about 314.16, so order 1 scales by k / 314.16 and order -1 by k x 314.16.
            // At 0 Hz the division is impossible and the line becomes 0.
            double scale = k;
            if (order > 0)
                scale = omega > 0 ? k / std::pow(omega, order) : 0;
            else if (order < 0)
                scale = k * std::pow(omega, -order);
            lines[size_t(j)].value = float(lines[size_t(j)].value * scale);
        }
        int first = NearestLine(low, info.Zoom, info.DataStep);
        int last = NearestLine(high, info.Zoom, info.DataStep);
        // A negative band width yields the edges in reverse, and the loops below need them
        // ascending.
        if (first > last)
            std::swap(first, last);
        // A band that reaches beyond the record is skipped, not clipped, so each value of the
        // trend covers the whole band.
        if (first < 0 || last >= n)
            continue;
        double value = 0;
        // A single line gives its amplitude as it is, whatever the kind and without the bandwidth
        // correction.
        if (first == last) {
            value = lines[size_t(first)].value;
        } else if (kind == 1) {
            const float bandwidth = GetWindowNoiseBandwidthF(info.FFTWindow);
            if (bandwidth <= 0)
                continue;
            double sum = 0;
            for (int j = first; j <= last; ++j)
                sum += double(lines[size_t(j)].value) * lines[size_t(j)].value;
            // The window spreads a tone over neighbouring lines, so the plain sum overstates its
            // power; the noise bandwidth corrects this. Amplitudes 3 and 4 with a bandwidth of 1.5
            // give sqrt(25 / 1.5), about 4.08.
            value = std::sqrt(sum / bandwidth);
        } else {
            value = lines[size_t(first)].value;
            for (int j = first + 1; j <= last; ++j)
                value = std::max(value, double(lines[size_t(j)].value));
        }
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetMeasValueMain(v, value);
        v.time = info.Time;
        SetMeasValueSpeed(v, info.Speed);
        // The severity of the value carries the id of its source record here.
        if (keepRecordIds)
            SetMeasValueSeverity(v, index[r].Id);
        values.push_back(v);
    }
    return true;
}

bool AnyLineAboveInRange(const DynSample* lines, int n, int first, int last, float threshold) {
    // A range that leaves the lines counts as nothing above the threshold and is not clipped.
    // AnyLineAboveInBin depends on this for bins near either end of the spectrum.
    if (!lines || n <= 0 || first < 0 || first > last || last >= n)
        return false;
    for (int i = first; i <= last; ++i)
        if (lines[i].value > threshold)
            return true;
    return false;
}

bool AnyLineAboveInBin(const DynSample* lines, const DynRecordHeader& info, float threshold, int line,
                       double binWidthHz) {
    const int n = info.ItemCount;
    if (n <= 0)
        return false;
    int first = line, last = line;
    // For a bin no wider than the spacing, the bin number itself serves as the line index.
    if (binWidthHz > info.DataStep) {
        const double centre = line * binWidthHz;
        first = RoundToInt((centre - binWidthHz / 2) / info.DataStep);
        last = RoundToInt((centre + binWidthHz / 2) / info.DataStep);
        if (last != first)
            --last;
    }
    return AnyLineAboveInRange(lines, n, first, last, threshold);
}

bool CheckLinePeaks(const DynSample* a, const DynRecordHeader& infoA, const DynSample* b,
                    const DynRecordHeader& infoB, double maxHz, float absTolerance, float relTolerance,
                    float threshold, bool doubleA, bool doubleB, ReductionCheckResult& result) {
    const int n = infoA.ItemCount;
    if (!a || !b || n != infoB.ItemCount || n == 0)
        return false;
    const float ta = doubleA ? 2 * threshold : threshold;
    const float tb = doubleB ? 2 * threshold : threshold;
    const Tolerances tolerances{absTolerance, relTolerance};
    for (int i = 3; i < n; ++i) {
        const float f = float(i * infoA.DataStep);
        if (f > maxHz)
            return false;
        const float av = a[i].value, bv = b[i].value;
        if (IsPeak(b, n, i) && bv > tb && tolerances.Matter(av, bv)) {
            // The search is for peaks of b; a only decides the code. "LA" means that a has a peak
            // above its own threshold on the same line, "LC" that it has none.
            Report(result, i, f, bv, av, IsPeak(a, n, i) && av > ta ? "LA" : "LC");
            return true;
        }
    }
    return false;
}

bool CheckResampledPeaks(const DynSample* a, const DynRecordHeader& infoA, const DynSample* b,
                         const DynRecordHeader& infoB, const DynSample* c, const DynRecordHeader& infoC,
                         const DynSample* d, const DynRecordHeader& infoD, float absTolerance,
                         float relTolerance, float threshold, double binWidthHz, bool doubleA, bool doubleB,
                         ReductionCheckResult& result) {
    if (!a || !b || !c || !d) {
        result.code = QStringLiteral("NULL reference");
        return false;
    }
    if (infoA.ItemCount != infoB.ItemCount || infoC.ItemCount != infoD.ItemCount) {
        result.code = QStringLiteral("Length conflict");
        return false;
    }
    const float ta = doubleA ? 2 * threshold : threshold;
    const float tb = doubleB ? 2 * threshold : threshold;
    const Tolerances tolerances{absTolerance, relTolerance};
    const int nA = infoA.ItemCount, nB = infoB.ItemCount;
    for (int i = 3; i < nA; ++i) {
        // The peak test uses the resampled lines, but the thresholds are applied to the
        // full-resolution ones: c with the limit of a, d with the limit of b. Bin i is centred on
        // i x binWidthHz, so binWidthHz has to match the spacing of a and b.
        const bool aboveC = AnyLineAboveInBin(c, infoC, ta, i, binWidthHz);
        const bool aboveD = AnyLineAboveInBin(d, infoD, tb, i, binWidthHz);
        const float av = a[i].value;
        if (i < nB && IsPeak(b, nB, i) && aboveD && tolerances.Matter(av, b[i].value)) {
            Report(result, i, float(i * infoA.DataStep), b[i].value, av,
                   IsPeak(a, nA, i) && aboveC ? "SMA" : "SMC");
            return true;
        }
    }
    return false;
}

bool CheckBandLevels(const std::vector<BandLevel>& bandsA, const std::vector<BandLevel>& bandsB,
                     const DynSample* a, const DynRecordHeader& infoA, const DynSample* b,
                     const DynRecordHeader& infoB, float absTolerance, float relTolerance, float threshold,
                     bool doubleA, bool doubleB, ReductionCheckResult& result) {
    if (bandsA.empty() || bandsA.size() != bandsB.size())
        return false;
    const float ta = doubleA ? 2 * threshold : threshold;
    const float tb = doubleB ? 2 * threshold : threshold;
    const Tolerances tolerances{absTolerance, relTolerance};
    for (size_t k = 0; k < bandsA.size(); ++k) {
        const BandLevel& ba = bandsA[k];
        const BandLevel& bb = bandsB[k];
        const bool aboveA = AnyLineAboveInRange(a, infoA.ItemCount, ba.first, ba.last, ta);
        // A level difference alone is not enough: b must also have a line above its threshold
        // inside the band. Whether a has one only selects the code.
        if (AnyLineAboveInRange(b, infoB.ItemCount, bb.first, bb.last, tb) &&
            tolerances.Matter(ba.level, bb.level)) {
            Report(result, int(k), float(k), bb.level, ba.level, aboveA ? "OA" : "OC");
            return true;
        }
    }
    return false;
}
