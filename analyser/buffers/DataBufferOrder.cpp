/*
 * Keeps one record's order tables in member arrays and moves them between the data file, the
 * interleaved exchange form and the trend tables. ReadRecordData and SetValues fill the arrays;
 * UpdateDerivedValues, WriteData, GetValues and FillCharacteristics then work on what they hold.
 * FillTrendCharacteristics instead reads each record from the file into local arrays, so the
 * loaded record stays as it is while the stream position moves. Order analysis can carry two extra
 * columns in vectors, and its pointer lists must be rebuilt whenever these change.
 */
#include "analyser/buffers/DataBufferOrder.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace k220 {

namespace {

// One table in the file: 11 orders of 8 bytes, so 88 bytes. The record lengths below are multiples
// of it.
constexpr uint32_t TableBytes = OrderCount * 8;

void FillNone(double* values, size_t n) {
    std::fill(values, values + n, BufferNoValue);
}

// Rows 4k to 4k + 3 of one channel's orders, from `firstRow` on with a stride of `stride`.
void SetOrderRows(TrendTable& table, const double* amplitudes, const double* phases, uint32_t firstRow,
                  uint32_t stride) {
    // With firstRow 4 and stride 8, order index 2 lands in rows 20 to 23. SetValue is given a row
    // but no point, so the caller has to append the point first.
    for (uint32_t k = 0; k < OrderCount; ++k) {
        double x, y;
        AmplitudePhaseToCartesian(amplitudes[k], phases[k], x, y);
        const uint32_t row = firstRow + stride * k;
        table.SetValue(row, amplitudes[k]);
        table.SetValue(row + 1, phases[k]);
        table.SetValue(row + 2, x);
        table.SetValue(row + 3, y);
    }
}

} // namespace

// {2.5, DBL_MAX, 7} gives 7, while {-3, 0} gives 1 because its largest value is not above 0. The
// result can therefore be used as a divisor or axis end without a zero check.
double OrderScaleMaximum(const double* values, size_t n) {
    double maximum = -DBL_MAX;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const double v = values[i];
        // The negated comparison also drops NaN, for which each ordered comparison is false; a
        // plain `v <= -DBL_MAX` would let it through.
        if (v == DBL_MAX || !(v > -DBL_MAX))
            continue;
        maximum = any ? std::max(maximum, v) : v;
        any = true;
    }
    return any && maximum > 0.0 ? maximum : 1.0;
}

// ---- order analysis ----

DataBufferOrda::DataBufferOrda() {
    dataClass = 3;
    signalKinds.insert(signalKinds.end(), {7, 9, 22, 23});
    FillNone(amplitudes, OrderCount);
    FillNone(phases, OrderCount);
    // The views and lists hold addresses of this object's own arrays, so they stay right only
    // while the object remains where it was built.
    arrayViews[0] = {amplitudes, OrderCount};
    arrayViews[1] = {phases, OrderCount};
    RebuildOrderLists();
}

DataBufferOrda::~DataBufferOrda() {
    // Runs while this class's overrides are still in place; from the base destructor, virtual
    // calls would reach the base versions only.
    Close();
}

void DataBufferOrda::RebuildOrderLists() {
    // The vectors' data pointers change when they are assigned or grown, so this must follow each
    // such change. The second extra column is listed only after the first, which keeps it at index
    // 3.
    primaryArrays = {amplitudes, phases};
    if (!firstExtra.empty()) {
        primaryArrays.push_back(firstExtra.data());
        if (!secondExtra.empty())
            primaryArrays.push_back(secondExtra.data());
    }
}

uint32_t DataBufferOrda::GetDataSize(uint32_t count) {
    // For 11 orders this is 176 bytes, 264 with the first extra column and 352 with both. An extra
    // column counts only when it has exactly `count` values.
    uint32_t size = 16 * count;
    if (firstExtra.size() == count)
        size += 8 * count;
    if (secondExtra.size() == count)
        size += 8 * count;
    return size;
}

void DataBufferOrda::GetValues(DataBufferOld& out) {
    // The exchange form alternates amplitude and phase per order, unlike the file, which holds one
    // whole table after the other. It reports 11 items for 22 doubles and leaves the extra columns
    // out.
    double pairs[2 * OrderCount];
    for (uint32_t k = 0; k < OrderCount; ++k) {
        pairs[2 * k] = amplitudes[k];
        pairs[2 * k + 1] = phases[k];
    }
    PackDoubles(out, OrderCount, pairs, 2 * OrderCount);
}

void DataBufferOrda::SetValues(const DataBufferOld& in) {
    double pairs[2 * OrderCount];
    // A short payload is filled up with zeros, so missing orders come out as 0 and not as
    // BufferNoValue.
    UnpackDoubles(in, pairs, 2 * OrderCount);
    for (uint32_t k = 0; k < OrderCount; ++k) {
        amplitudes[k] = pairs[2 * k];
        phases[k] = pairs[2 * k + 1];
    }
}

void DataBufferOrda::UpdateDerivedValues() {
    // A complete second extra column sets the scale in place of the amplitudes.
    scaleMaximum = secondExtra.size() == OrderCount ? OrderScaleMaximum(secondExtra.data(), OrderCount)
                                                    : OrderScaleMaximum(amplitudes, OrderCount);
}

void DataBufferOrda::ClearValues() {
    FillNone(amplitudes, OrderCount);
    FillNone(phases, OrderCount);
    firstExtra.clear();
    secondExtra.clear();
    RebuildOrderLists();
}

uint32_t DataBufferOrda::WriteData(Stream& out) {
    // The table order is the file format and must match ReadRecordData. The first failing write
    // stops the rest and turns the result into 0.
    bool ok = out.Write(amplitudes, TableBytes) && out.Write(phases, TableBytes);
    if (ok && firstExtra.size() == OrderCount)
        ok = out.Write(firstExtra.data(), TableBytes);
    if (ok && secondExtra.size() == OrderCount)
        ok = out.Write(secondExtra.data(), TableBytes);
    return ok ? GetDataSize(OrderCount) : 0;
}

bool DataBufferOrda::ReadRecordData(uint32_t index) {
    const RecordEntry& entry = records.entries[index];
    const uint32_t s = entry.header.dataLength;
    if (!stream.Seek(entry.dataOffset)) {
        firstExtra.clear();
        secondExtra.clear();
        RebuildOrderLists();
        return false;
    }
    if (stream.Read(amplitudes, TableBytes))
        stream.Read(phases, TableBytes);
    // Only the record length tells which extra columns exist: 176 bytes hold none, 264 the first,
    // 352 both.
    if (s < 3 * TableBytes) {
        firstExtra.clear();
        secondExtra.clear();
    } else {
        // Sizes the vector before Read writes through its data pointer.
        firstExtra.assign(OrderCount, 0.0);
        stream.Read(firstExtra.data(), TableBytes);
        if (s < 4 * TableBytes) {
            secondExtra.clear();
        } else {
            secondExtra.assign(OrderCount, 0.0);
            stream.Read(secondExtra.data(), TableBytes);
        }
    }
    RebuildOrderLists();
    return true;
}

void DataBufferOrda::FillCharacteristics() {
    if (!currentTable)
        return;
    AppendTrendPoint(*currentTable, *currentHeader);
    SetOrderRows(*currentTable, amplitudes, phases, 0, 4);
}

void DataBufferOrda::FillTrendCharacteristics() {
    if (!trendTable)
        return;
    TrendTable& table = *trendTable;
    table.unit = DefinitionUnitOrDefault(*currentDefinition);
    double a[OrderCount], p[OrderCount];
    for (const RecordEntry& entry : records.entries) {
        // A block that cannot be reached gives a point without values.
        if (!stream.Seek(entry.dataOffset) || !stream.Read(a, TableBytes) || !stream.Read(p, TableBytes)) {
            FillNone(a, OrderCount);
            FillNone(p, OrderCount);
        }
        AppendTrendPoint(table, entry.header);
        SetOrderRows(table, a, p, 0, 4);
    }
    RebuildOrderLists();
}

bool DataBufferOrda::LoadReference(const QString&) {
    // The folder is ignored: any earlier reference is dropped, and true is still the answer.
    reference.reset();
    return true;
}

// ---- filtered orbit ----

DataBufferFOrbit::DataBufferFOrbit() {
    dataClass = 3;
    signalKinds.insert(signalKinds.end(), {7, 9, 7, 9});
    ClearValues();
    // All four tables are fixed members, so this list is set once and needs no rebuilding.
    primaryArrays = {firstAmplitudes, firstPhases, secondAmplitudes, secondPhases};
}

DataBufferFOrbit::~DataBufferFOrbit() {
    Close();
}

uint32_t DataBufferFOrbit::GetDataSize(uint32_t count) {
    // Four doubles per order, 352 bytes for 11 orders.
    return 32 * count;
}

void DataBufferFOrbit::GetValues(DataBufferOld& out) {
    // Each order takes four neighbouring places: order index 2 occupies 8 to 11, with the first
    // channel's pair before the second's.
    double groups[4 * OrderCount];
    for (uint32_t k = 0; k < OrderCount; ++k) {
        groups[4 * k] = firstAmplitudes[k];
        groups[4 * k + 1] = firstPhases[k];
        groups[4 * k + 2] = secondAmplitudes[k];
        groups[4 * k + 3] = secondPhases[k];
    }
    PackDoubles(out, OrderCount, groups, 4 * OrderCount);
}

void DataBufferFOrbit::SetValues(const DataBufferOld& in) {
    double groups[4 * OrderCount];
    UnpackDoubles(in, groups, 4 * OrderCount);
    for (uint32_t k = 0; k < OrderCount; ++k) {
        firstAmplitudes[k] = groups[4 * k];
        firstPhases[k] = groups[4 * k + 1];
        secondAmplitudes[k] = groups[4 * k + 2];
        secondPhases[k] = groups[4 * k + 3];
    }
}

void DataBufferFOrbit::UpdateDerivedValues() {
    // Both channels go through one search, so they share a scale: maxima of 3 and 5 give 5 for
    // both.
    double both[2 * OrderCount];
    std::memcpy(both, firstAmplitudes, TableBytes);
    std::memcpy(both + OrderCount, secondAmplitudes, TableBytes);
    scaleMaximum = OrderScaleMaximum(both, 2 * OrderCount);
}

void DataBufferFOrbit::ClearValues() {
    FillNone(firstAmplitudes, OrderCount);
    FillNone(firstPhases, OrderCount);
    FillNone(secondAmplitudes, OrderCount);
    FillNone(secondPhases, OrderCount);
}

uint32_t DataBufferFOrbit::WriteData(Stream& out) {
    const bool ok = out.Write(firstAmplitudes, TableBytes) && out.Write(firstPhases, TableBytes) &&
                    out.Write(secondAmplitudes, TableBytes) && out.Write(secondPhases, TableBytes);
    return ok ? 4 * TableBytes : 0;
}

namespace {

// The four tables at the stream's position.
bool ReadFourTables(Stream& stream, double* a1, double* p1, double* a2, double* p2) {
    // Reads in the same order as WriteData writes; exchanging two tables here would swap channels
    // or mix amplitudes with phases.
    return stream.Read(a1, TableBytes) && stream.Read(p1, TableBytes) && stream.Read(a2, TableBytes) &&
           stream.Read(p2, TableBytes);
}

} // namespace

bool DataBufferFOrbit::ReadRecordData(uint32_t index) {
    if (stream.Seek(records.entries[index].dataOffset))
        ReadFourTables(stream, firstAmplitudes, firstPhases, secondAmplitudes, secondPhases);
    return true;
}

void DataBufferFOrbit::FillCharacteristics() {
    if (!currentTable)
        return;
    AppendTrendPoint(*currentTable, *currentHeader);
    // The channels interleave per order: order k has rows 8k to 8k + 3 for the first and 8k + 4 to
    // 8k + 7 for the second, 88 rows in all.
    SetOrderRows(*currentTable, firstAmplitudes, firstPhases, 0, 8);
    SetOrderRows(*currentTable, secondAmplitudes, secondPhases, 4, 8);
}

void DataBufferFOrbit::FillTrendCharacteristics() {
    if (!trendTable)
        return;
    TrendTable& table = *trendTable;
    table.unit = DefinitionUnitOrDefault(*currentDefinition);
    double a1[OrderCount], p1[OrderCount], a2[OrderCount], p2[OrderCount];
    for (const RecordEntry& entry : records.entries) {
        if (!stream.Seek(entry.dataOffset) || !ReadFourTables(stream, a1, p1, a2, p2)) {
            // One failed table blanks all four, since the arrays may still hold the previous
            // record. The point is appended anyway, which keeps one point per record.
            for (double* t : {a1, p1, a2, p2})
                FillNone(t, OrderCount);
        }
        AppendTrendPoint(table, entry.header);
        SetOrderRows(table, a1, p1, 0, 8);
        SetOrderRows(table, a2, p2, 4, 8);
    }
}

bool DataBufferFOrbit::LoadReference(const QString&) {
    reference.reset();
    return true;
}

} // namespace k220
