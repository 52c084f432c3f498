/*
 * Reads and writes balancing records and reads the project info record, each as a block framed by
 * Begin and End. Fields carry no names in the stream, so reader and writer must list them in
 * exactly the same order. A read first resets the record to its defaults, then takes field after
 * field and returns false at the first failure, leaving the record partly filled. A write must
 * know the block's length before its first field, so each writer adds up the sizes in advance.
 * Units and the run's vector are blocks nested inside the outer one.
 */
#include "analyser/project/BalancingRecords.h"

#include "core/k220/BlockFrame.h"

namespace k220 {

namespace {

const BalancingData DefaultData{};
const BalancingRun DefaultRun{};

// A unit is a record of its own inside the block, so it goes through ReadNestedRecord instead of
// ReadField.
bool ReadUnit(BlockReader& reader, PhysicalUnit& unit) {
    return reader.ReadNestedRecord([&](Stream& s) { return ReadPhysicalUnit(unit, s); });
}

// Writes to the stream behind the open block. The unit's bytes must already be counted in the
// length given to Begin, which is what GetPhysicalUnitBlockSize is used for below.
bool WriteUnit(BlockWriter& writer, const PhysicalUnit& unit) {
    return WritePhysicalUnit(unit, *writer.stream);
}

} // namespace

const BalancingData& DefaultBalancingData() {
    return DefaultData;
}

const BalancingRun& DefaultBalancingRun() {
    return DefaultRun;
}

BalancingData& InitBalancingData(BalancingData& data, const uint32_t* defaults) {
    // Overwrites the whole record, the defaults pointer included, so that pointer has to be set
    // after this line.
    data = DefaultData;
    data.defaults = defaults;
    return data;
}

bool ReadBalancingData(BalancingData& data, Stream& stream) {
    // The pointer is passed by value, so the caller's defaults survive the reset although the
    // record holding them is overwritten.
    InitBalancingData(data, data.defaults);
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(data.planeConfig) || !reader.ReadField(data.bal1))
        return false;
    // Only values below 3 are kept: 2 stays 2, while 5 becomes 0. The reading goes on, so an
    // unknown value does not reject the record.
    if (data.bal1 >= 3)
        data.bal1 = 0;
    if (!reader.ReadField(data.bal2))
        return false;
    if (data.bal2 >= 2)
        data.bal2 = 0;
    if (!reader.ReadField(data.bal3) || !reader.ReadField(data.characteristic) ||
        !reader.ReadField(data.bal4) || !reader.ReadField(data.bal5) || !reader.ReadField(data.bal6) ||
        !reader.ReadField(data.legacyMode) || !ReadUnit(reader, data.vibrationUnit) ||
        !ReadUnit(reader, data.speedUnit) || !ReadUnit(reader, data.weightUnit) ||
        !reader.ReadField(data.bal7) || !reader.ReadField(data.bal8) || !reader.ReadField(data.bal9) ||
        !reader.ReadField(data.bal10) || !reader.ReadField(data.bal11) || !reader.ReadField(data.bal12) ||
        !reader.ReadField(data.bal13) || !reader.ReadField(data.bal14) ||
        !ReadUnit(reader, data.rotorMassUnit) || !ReadUnit(reader, data.radiusUnit) ||
        !reader.ReadFlag(data.f1) || !reader.ReadField(data.bal15) || !ReadUnit(reader, data.unbalanceUnit) ||
        !reader.ReadFlag(data.f2) || !reader.ReadField(data.mode))
        return false;
    // Older files keep the mode in legacyMode; newer ones store 2 and above in mode.
    if (data.mode <= 1) {
        // With mode 0 and legacyMode 5 the record ends up with mode 5 and legacyMode 1. A stored
        // mode of 3 skips this branch and leaves legacyMode as read. The copy must come before
        // legacyMode is overwritten.
        data.mode = data.legacyMode;
        data.legacyMode = 1;
    }
    return reader.ReadField(data.bal16) && reader.ReadField(data.bal17) && reader.End();
}

bool ReadBalancingPlaneItem(BalancingPlaneItem& item, Stream& stream) {
    item = BalancingPlaneItem{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(item.option) && reader.End();
}

BalancingRun& InitBalancingRun(BalancingRun& run) {
    run = DefaultRun;
    return run;
}

void FreeBalancingRun(BalancingRun& run) {
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity. The other fields of the run are left as they are.
    std::vector<double>().swap(run.samples);
    for (std::vector<double>& v : run.work)
        std::vector<double>().swap(v);
}

bool ReadBalancingVector(BalancingVector& vector, Stream& stream) {
    vector = BalancingVector{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(vector.amplitude) && reader.ReadField(vector.phase) &&
           ReadUnit(reader, vector.unit) && reader.ReadField(vector.characteristic) && reader.End();
}

bool ReadBalancingRun(BalancingRun& run, Stream& stream) {
    InitBalancingRun(run);
    BlockReader reader;
    // The stored order does not follow the numbers in the names: run1 and f1 come before run0.
    // WriteBalancingRun uses the same order.
    if (!reader.Begin(stream) || !reader.ReadField(run.disabled) || !reader.ReadField(run.run1) ||
        !reader.ReadFlag(run.f1) || !reader.ReadField(run.run0) || !reader.ReadField(run.run2) ||
        !reader.ReadField(run.run3) || !reader.ReadField(run.run4) || !reader.ReadField(run.run5) ||
        !reader.ReadField(run.run6) || !ReadUnit(reader, run.vibrationUnit) ||
        !ReadUnit(reader, run.speedUnit) || !ReadUnit(reader, run.weightUnit))
        return false;
    // The number of values is not stored, so changing the array's length would shift each field
    // after it in existing files.
    for (double& value : run.values) {
        if (!reader.ReadField(value))
            return false;
    }
    uint32_t count = 0;
    // The 8 is the size in bytes of one stored double, matching the sizeof(double) by which
    // WriteBalancingRun multiplies its count.
    if (!reader.ReadNestedRecord([&](Stream& s) { return ReadBalancingVector(run.vector, s); }) ||
        !reader.ReadField(run.w1) || !reader.ReadField(run.w2) || !reader.ReadField(run.run7) ||
        !reader.ReadField(run.run8) || !reader.ReadCount(count, 8))
        return false;
    // The run was reset above, so the angles are appended to a fresh list; reserving avoids
    // repeated reallocation.
    run.samples.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        double angle = 0.0; // a value beyond the block's end is not in the file
        if (!reader.ReadField(angle))
            return false;
        run.samples.push_back(angle);
    }
    return reader.End();
}

bool WriteBalancingData(const BalancingData& d, Stream& stream) {
    const uint32_t unit = GetPhysicalUnitBlockSize();
    // Must cover exactly what is written below, so a new field needs an entry here, in the write
    // chain and in ReadBalancingData. The units are counted as 3, 2 and 1, six in all, matching
    // the six WriteUnit calls.
    const uint32_t length = 4 + sizeof d.planeConfig + sizeof d.bal1 + sizeof d.bal2 + sizeof d.bal3 +
                            sizeof d.characteristic + sizeof d.bal4 + sizeof d.bal5 + sizeof d.bal6 +
                            sizeof d.legacyMode + 3 * unit + sizeof d.bal7 + sizeof d.bal8 + sizeof d.bal9 +
                            sizeof d.bal10 + sizeof d.bal11 + sizeof d.bal12 + sizeof d.bal13 +
                            sizeof d.bal14 + 2 * unit + sizeof d.f1 + sizeof d.bal15 + unit + sizeof d.f2 +
                            sizeof d.mode + sizeof d.bal16 + sizeof d.bal17;
    BlockWriter w;
    // The chain stops at the first failed write, so after a false result the stream may already
    // hold part of the block.
    return w.Begin(stream, length) && w.WriteField(d.planeConfig) && w.WriteField(d.bal1) &&
           w.WriteField(d.bal2) && w.WriteField(d.bal3) && w.WriteField(d.characteristic) &&
           w.WriteField(d.bal4) && w.WriteField(d.bal5) && w.WriteField(d.bal6) &&
           w.WriteField(d.legacyMode) && WriteUnit(w, d.vibrationUnit) && WriteUnit(w, d.speedUnit) &&
           WriteUnit(w, d.weightUnit) && w.WriteField(d.bal7) && w.WriteField(d.bal8) &&
           w.WriteField(d.bal9) && w.WriteField(d.bal10) && w.WriteField(d.bal11) && w.WriteField(d.bal12) &&
           w.WriteField(d.bal13) && w.WriteField(d.bal14) && WriteUnit(w, d.rotorMassUnit) &&
           WriteUnit(w, d.radiusUnit) && w.WriteField(d.f1) && w.WriteField(d.bal15) &&
           WriteUnit(w, d.unbalanceUnit) && w.WriteField(d.f2) && w.WriteField(d.mode) &&
           w.WriteField(d.bal16) && w.WriteField(d.bal17) && w.End();
}

bool WriteBalancingPlaneItem(const BalancingPlaneItem& item, Stream& stream) {
    BlockWriter w;
    return w.Begin(stream, 4 + sizeof item.option) && w.WriteField(item.option) && w.End();
}

bool WriteBalancingVector(const BalancingVector& v, Stream& stream) {
    // WriteBalancingRun repeats this sum for the vector nested in a run; the two must change
    // together.
    const uint32_t length =
        4 + sizeof v.amplitude + sizeof v.phase + GetPhysicalUnitBlockSize() + sizeof v.characteristic;
    BlockWriter w;
    return w.Begin(stream, length) && w.WriteField(v.amplitude) && w.WriteField(v.phase) &&
           WriteUnit(w, v.unit) && w.WriteField(v.characteristic) && w.End();
}

bool WriteBalancingRun(const BalancingRun& r, Stream& stream) {
    const uint32_t unit = GetPhysicalUnitBlockSize();
    // The full size of the block that WriteBalancingVector writes, its leading 4 bytes included,
    // since the whole nested block lies inside the run's block.
    const uint32_t vector =
        4 + sizeof r.vector.amplitude + sizeof r.vector.phase + unit + sizeof r.vector.characteristic;
    const uint32_t count = static_cast<uint32_t>(r.samples.size());
    // The size of r.values covers the whole array written by the loop below. The samples add their
    // count and 8 bytes each, so three angles add 24 bytes to the size of the count.
    const uint32_t length = 4 + sizeof r.disabled + sizeof r.run1 + sizeof r.f1 + sizeof r.run0 +
                            sizeof r.run2 + sizeof r.run3 + sizeof r.run4 + sizeof r.run5 + sizeof r.run6 +
                            3 * unit + sizeof r.values + vector + sizeof r.w1 + sizeof r.w2 + sizeof r.run7 +
                            sizeof r.run8 + sizeof count + count * sizeof(double);
    BlockWriter w;
    if (!w.Begin(stream, length) || !w.WriteField(r.disabled) || !w.WriteField(r.run1) ||
        !w.WriteField(r.f1) || !w.WriteField(r.run0) || !w.WriteField(r.run2) || !w.WriteField(r.run3) ||
        !w.WriteField(r.run4) || !w.WriteField(r.run5) || !w.WriteField(r.run6) ||
        !WriteUnit(w, r.vibrationUnit) || !WriteUnit(w, r.speedUnit) || !WriteUnit(w, r.weightUnit))
        return false;
    for (const double value : r.values)
        if (!w.WriteField(value))
            return false;
    // Opens and ends its own block on the same stream while the run's block is still open, so it
    // must stand exactly here, between the values and w1.
    if (!WriteBalancingVector(r.vector, stream) || !w.WriteField(r.w1) || !w.WriteField(r.w2) ||
        !w.WriteField(r.run7) || !w.WriteField(r.run8) || !w.WriteField(count))
        return false;
    for (const double angle : r.samples)
        if (!w.WriteField(angle))
            return false;
    return w.End();
}

std::pair<double, double> GetBalancingRunVector(const BalancingRun& run) {
    // Amplitude first, phase second. The unit is not part of the pair and has to be taken from
    // run.vector.unit.
    return {run.vector.amplitude, run.vector.phase};
}

ProjectInfoRecord& InitProjectInfo(ProjectInfoRecord& info) {
    info = ProjectInfoRecord{};
    return info;
}

bool ReadProjectInfo(ProjectInfoRecord& info, Stream& stream) {
    // Clears what an earlier read left behind, so after a failure the fields not reached hold
    // their defaults and not old data.
    InitProjectInfo(info);
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(info.infoFlag) && reader.ReadField(info.infoValue) &&
           reader.ReadField(info.time) && reader.End();
}

} // namespace k220
