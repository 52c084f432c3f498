// Filling the gaps of a cell's stored history with generated readings: static values drawn
// around the stored ones, records copied from randomly chosen stored ones and varied.
#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/SeriesHelpers.h"
#include "model/cells/ValueArrayConversion.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// The variation of the copied samples.
constexpr double kVariation = 0.7;
// The most draws of one generated static value.
constexpr int kDrawAttempts = 100;

bool ValidGapArguments(double intervalMs, double tolerance) {
    // A step of 0 or less, or a threshold below the step, would never reach the next reading.
    return intervalMs > 0 && tolerance >= 0 && std::isfinite(intervalMs * (1 + tolerance));
}

// Calls add(t) at t1 + interval, t1 + 2 × interval, ... while the gap to t2 is to be filled;
// add answers false to end this gap.
template <class Add> void FillGap(double t1, double t2, double intervalMs, double threshold, Add add) {
    if (!(t2 - t1 > threshold))
        return;
    double t = t1;
    do {
        t += intervalMs;
        if (!add(t))
            return;
    } while (t2 - t >= threshold);
}

using RecordRead = bool (*)(CDataCellDynamic& cell, int32_t id, DynRecordHeader& hdr,
                            std::vector<DynSample>& samples);
using RecordVary = bool (*)(DynSample* items, int64_t count, double fraction, std::mt19937& generator);
using RecordStore = bool (*)(CDataCellDynamic& cell, DynRecordHeader& hdr, std::vector<DynSample>& samples);

// The records of one call: one generator, seeded once, picks the copied records and varies
// them; every new record is stored inside one transaction.
bool FillRecordGaps(CDataCellDynamic& cell, double intervalMs, double tolerance, RecordRead read,
                    RecordVary vary, RecordStore store) {
    I_Db* db = cell.GetDb();
    if (!db || !cell.TestFlagRecursive() || !ValidGapArguments(intervalMs, tolerance))
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!cell.GetRecordIndexByTime(entries, count) || count < 2)
        return false;
    if (!db->BeginTransaction())
        return false;
    std::mt19937 generator = MakeClockSeededGenerator();
    std::uniform_int_distribution<uint64_t> pick(0, count - 1);
    const double threshold = intervalMs * (1 + tolerance);
    bool ok = true;
    for (uint64_t i = 0; ok && i + 1 < count; ++i) {
        FillGap(FileTimeToMs(entries[i].Header.Time), FileTimeToMs(entries[i + 1].Header.Time), intervalMs,
                threshold, [&](double t) {
                    DynRecordHeader hdr;
                    std::vector<DynSample> samples;
                    const int32_t id = entries[pick(generator)].Id;
                    if (!read(cell, id, hdr, samples) || samples.size() < 2 ||
                        !vary(samples.data(), int64_t(samples.size()), kVariation, generator))
                        return false;
                    hdr.Time = MsToFileTime(t);
                    hdr.ItemCount = int32_t(samples.size());
                    if (!store(cell, hdr, samples)) {
                        ok = false;
                        return false;
                    }
                    return true;
                });
    }
    if (!db->CommitTransaction()) {
        // Nothing of this call reached the file: the index must not show it either.
        db->RollbackTransaction();
        cell.ResetDataCache(-1);
        ok = false;
    }
    if (!cell.InsertIntoDb())
        ok = false;
    return ok;
}

} // namespace

bool CDataCell::FillDataGaps(double intervalMs, double tolerance, int reserved) {
    (void)intervalMs;
    (void)tolerance;
    (void)reserved;
    return false;
}

bool CDataCellStatic::FillDataGaps(double intervalMs, double tolerance, int reserved) {
    (void)reserved;
    const int32_t type = GetDataType();
    I_Db* db = GetDb();
    if ((type != 1 && type != 4) || !db || !TestFlagRecursive() || !ValidGapArguments(intervalMs, tolerance))
        return false;
    std::vector<MeasValue> values;
    if (!GetReportValues(values) || values.size() < 2)
        return false;
    double median = 0, spread = 0, min = 0, max = 0;
    if (!ComputeValueStatistics(values, median, spread, min, max))
        return false;
    // The statistics sorted the list by value.
    values.clear();
    if (!GetReportValues(values))
        return false;

    std::mt19937 engine; // the standard default seed, so that a repeated call gives the same values
    const double deviation = std::sqrt(spread);
    std::normal_distribution<double> distribution(median, deviation > 0 ? deviation : 1);
    auto draw = [&](double& out) {
        if (deviation > 0)
            return DrawNormalInRange(distribution, engine, kDrawAttempts, 0, DBL_MAX, out);
        // All values alike: the distribution is the single value.
        out = median;
        return median >= 0 && median <= DBL_MAX;
    };
    const double threshold = intervalMs * (1 + tolerance);
    std::vector<MeasValue> filled;
    filled.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        filled.push_back(values[i]);
        if (i + 1 == values.size())
            break;
        FillGap(GetRecordTimeMs(values[i]), GetRecordTimeMs(values[i + 1]), intervalMs, threshold,
                [&](double t) {
                    double v = 0;
                    if (!draw(v))
                        return false;
                    MeasValue added = values[i];
                    SetMeasValueMain(added, v);
                    SetRecordTimeMs(added, t);
                    filled.push_back(added);
                    return true;
                });
    }
    const bool stored = db->ReplaceStaticValues(this, filled);
    return InsertIntoDb() && stored;
}

bool CDataCellSpecType::FillDataGaps(double intervalMs, double tolerance, int reserved) {
    (void)reserved;
    return FillRecordGaps(
        *this, intervalMs, tolerance,
        [](CDataCellDynamic& cell, int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& samples) {
            return cell.LoadDynRecord(id, hdr, samples);
        },
        [](DynSample* items, int64_t count, double fraction, std::mt19937& generator) {
            return AddProportionalNoise(items, count, fraction, generator);
        },
        [](CDataCellDynamic& cell, DynRecordHeader& hdr, std::vector<DynSample>& samples) {
            int32_t id = -1;
            return cell.StoreDynRecord(id, hdr, samples.data());
        });
}

bool CDataCellTimeType::FillDataGaps(double intervalMs, double tolerance, int reserved) {
    (void)reserved;
    return FillRecordGaps(
        *this, intervalMs, tolerance,
        [](CDataCellDynamic& cell, int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& samples) {
            return static_cast<CDataCellTimeType&>(cell).ReadTimeRecord(id, hdr, samples);
        },
        [](DynSample* items, int64_t count, double fraction, std::mt19937& generator) {
            return ReplaceWithRandomNoise(items, count, fraction, generator);
        },
        [](CDataCellDynamic& cell, DynRecordHeader& hdr, std::vector<DynSample>& samples) {
            int32_t id = -1;
            return static_cast<CDataCellTimeType&>(cell).WriteTimeRecord(id, hdr, samples.data());
        });
}
