// The record operations of the leaf branches: time records (with the two-channel records of
// the Vornic cell), density records and their joining, the trend of one order, and the scaling
// of orbit records.
#include "core/NumericUtils.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCellTypes.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// --- Time records ---

bool CDataCellTimeType::ReadTimeRecord(int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& samples) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    if (!IsVornic())
        return db->ReadTimeRecord(this, id, hdr, samples);
    DynRecordHeader indexed;
    if (!ReadDynRecordHeader(id, indexed))
        return false;
    if (indexed.DataKind == 1)
        return db->ReadTimeRecord(this, id, hdr, samples);
    // Two channels: one series of alternating x and y, the larger channel of the first sample first.
    std::vector<OrbitSample> points;
    if (!db->ReadOrbitRecord(this, id, hdr, points) || points.empty())
        return false;
    const size_t r = std::fabs(points[0].x) <= std::fabs(points[0].y) ? 1 : 0;
    samples.assign(points.size(), DynSample{0, 0});
    for (size_t i = 0; i < points.size(); ++i)
        samples[i].value = (i + r) % 2 == 0 ? points[i].x : points[i].y;
    hdr.ItemCount = int32_t(samples.size());
    return true;
}

bool CDataCellTimeType::StoreTimeRecordValues(int32_t& id, uint64_t time, int32_t count, double step,
                                              double speed, int32_t averages, const DynSample* samples,
                                              float dcA, int32_t instrument, double zoom, int32_t ignored,
                                              uint8_t flag1) {
    (void)ignored;
    DynRecordHeader h;
    h.Time = time;
    h.ItemCount = count;
    h.DataStep = step;
    h.Speed = speed;
    h.Avg = averages;
    h.DC_A = dcA;
    h.Instrument = instrument;
    h.Zoom = DoubleToFloatSafe(zoom);
    h.Flags[0] = flag1;
    return WriteTimeRecord(id, h, samples);
}

bool CDataCellTimeType::WriteTimeRecord(int32_t& id, DynRecordHeader& hdr, const DynSample* samples) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    if (IsVornic())
        hdr.DataKind = 1;
    return db->StoreTimeRecord(this, id, hdr, samples);
}

// --- Density records ---

namespace {

// The lower edge of bin k of the density's scale.
double DensityEdge(const k220::DensityHistogram& density, int32_t k) {
    const double a = density.interval == 0 ? 2.0 : double(density.interval);
    return std::pow(a, double(k) / double(density.bandsPerInterval));
}

// The largest float for a value that is not a finite float, negated below 0.
float FiniteOrLargest(double value) {
    const float f = DoubleToFloatSafe(value);
    if (std::isfinite(f))
        return f;
    return f < 0 ? -FLT_MAX : FLT_MAX;
}

// Adds the bins and the zero count of one density into another of the same scale.
void AddDensity(k220::DensityHistogram& sum, const k220::DensityHistogram& other) {
    for (const auto& [k, n] : other.negativeBands)
        sum.negativeBands[k] += n;
    for (const auto& [k, n] : other.positiveBands)
        sum.positiveBands[k] += n;
    sum.zeroCount += other.zeroCount;
}

} // namespace

bool CDataCellDensity::ReadDensityRecord(int32_t id, DynRecordHeader& hdr, k220::DensityHistogram& density) {
    I_Db* db = GetDb();
    return db && db->ReadDensityRecord(this, id, hdr, density);
}

bool CDataCellDensity::WriteDensityRecord(int32_t& id, uint64_t time, int32_t instrument,
                                          const k220::DensityHistogram& density, uint8_t flag1) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    DynRecordHeader h;
    h.Time = time;
    h.Instrument = instrument;
    h.Flags[0] = flag1;
    h.RedVal = -1.0;
    h.Speed = DBL_MAX;
    double largest = 0;
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
    for (const auto& [k, n] : density.negativeBands) {
        largest = std::max(largest, double(n));
        lo = std::min(lo, -DensityEdge(density, k + 1));
        hi = std::max(hi, -DensityEdge(density, k));
    }
    if (density.zeroCount != 0) {
        largest = std::max(largest, double(density.zeroCount));
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    for (const auto& [k, n] : density.positiveBands) {
        largest = std::max(largest, double(n));
        lo = std::min(lo, DensityEdge(density, k));
        hi = std::max(hi, DensityEdge(density, k + 1));
    }
    h.Min1 = FiniteOrLargest(lo);
    h.Max1 = FiniteOrLargest(hi);
    h.Max2 = DoubleToFloatSafe(largest);
    return db->StoreDensityRecord(this, id, h, density);
}

bool CDataCellDensity_WB::JoinRecordsByCount(int32_t n) {
    if (n < 1)
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    if (count < 2)
        return true;
    for (uint64_t first = 0; first < count; first += uint64_t(n)) {
        const uint64_t end = std::min(count, first + uint64_t(n));
        DynRecordHeader hdr;
        k220::DensityHistogram sum;
        if (!ReadDensityRecord(entries[first].Id, hdr, sum))
            return false;
        std::vector<int32_t> ids{entries[first].Id};
        for (uint64_t i = first + 1; i < end; ++i) {
            k220::DensityHistogram other;
            DynRecordHeader otherHdr;
            if (!ReadDensityRecord(entries[i].Id, otherHdr, other))
                return false;
            ids.push_back(entries[i].Id);
            // Bins of another scale mean other values: such a record is not added.
            if (other.interval == sum.interval && other.bandsPerInterval == sum.bandsPerInterval)
                AddDensity(sum, other);
        }
        // The sum is stored before the group goes, so that a failed store loses nothing; a
        // deletion that fails part-way is undone with the stored sum, so that the group stays.
        CDbTransaction scope(GetDb());
        int32_t joined = 0;
        if (!WriteDensityRecord(joined, entries[first].Header.Time, 0, sum, 0))
            return false;
        if (!DeleteRecords(ids)) {
            if (!scope.Rollback())
                DeleteRecords({joined});
            ResetDataCache(-1);
            return false;
        }
    }
    return true;
}

// --- Order trend ---

bool CDataCellOrderType::CollectOrderTrend(double order, std::vector<MeasValue>& values,
                                           const k220::PhysicalUnit& unit, int32_t detection) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    const k220::PhysicalUnit cellUnit = GetUnit();
    for (uint64_t r = 0; r < count; ++r) {
        DynRecordHeader hdr;
        std::vector<uint8_t> data;
        if (!db->LoadPlainRecordBlob(this, entries[r].Id, hdr, data))
            return false;
        // Items of 21 bytes; the last one of exactly that order counts.
        const size_t items = data.size() / sizeof(OrderLineSample);
        OrderLineSample found{};
        bool hasOrder = false;
        for (size_t i = 0; i < items; ++i) {
            OrderLineSample item;
            std::memcpy(&item, data.data() + i * sizeof item, sizeof item);
            if (double(item.order) == order) {
                found = item;
                hasOrder = true;
            }
        }
        if (!hasOrder)
            continue;
        double amplitude = double(found.amplitude);
        if (!ConvertValueWithDetection(amplitude, cellUnit, unit, 1, detection))
            return false;
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 2);
        SetMeasValueMain(v, amplitude);
        SetMeasValueSecond(v, double(found.phase));
        SetMeasValueSpeed(v, hdr.Speed);
        SetRecordTime(v, hdr.Time);
        values.push_back(v);
    }
    return true;
}

// --- Orbit records ---

bool CDataCellOrbit::ScaleRecords(double factor) {
    I_Db* db = GetDb();
    if (!db || factor == 0)
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    const float f = float(factor);
    // The records are scaled together: a store that fails takes back the ones before it, so
    // that no cell is left with some records scaled and others not.
    CDbTransaction scope(db);
    // The index took the scaled headers: it is read again as the file holds them.
    const auto forget = [&] {
        ResetDataCache(-1);
        return false;
    };
    for (uint64_t r = 0; r < count; ++r) {
        int id = entries[r].Id;
        DynRecordHeader hdr;
        std::vector<OrbitSample> points;
        if (!db->LoadOrbitRecord(this, id, hdr, points))
            continue;
        for (OrbitSample& p : points) {
            p.x *= f;
            p.y *= f;
        }
        hdr.ItemCount = int32_t(points.size());
        if (!db->StoreOrbitRecord(this, id, hdr, points.data())) {
            scope.Rollback();
            return forget();
        }
    }
    if (count > 0 && !InsertIntoDb()) {
        scope.Rollback();
        return forget();
    }
    return scope.Commit() || forget();
}
