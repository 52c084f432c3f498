#include "analyser/project/BalancingRecords.h"

#include "core/k220/BlockFrame.h"

namespace k220 {

namespace {

const BalancingData DefaultData{};
const BalancingRun DefaultRun{};

bool ReadUnit(BlockReader& reader, PhysicalUnit& unit) {
    return reader.ReadNestedRecord([&](Stream& s) { return ReadPhysicalUnit(unit, s); });
}

} // namespace

const BalancingData& DefaultBalancingData() {
    return DefaultData;
}

const BalancingRun& DefaultBalancingRun() {
    return DefaultRun;
}

BalancingData& InitBalancingData(BalancingData& data, const uint32_t* defaults) {
    data = DefaultData;
    data.defaults = defaults;
    return data;
}

bool ReadBalancingData(BalancingData& data, Stream& stream) {
    InitBalancingData(data, data.defaults);
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(data.planeConfig) || !reader.ReadField(data.bal1))
        return false;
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
    if (!reader.Begin(stream) || !reader.ReadField(run.disabled) || !reader.ReadField(run.run1) ||
        !reader.ReadFlag(run.f1) || !reader.ReadField(run.run0) || !reader.ReadField(run.run2) ||
        !reader.ReadField(run.run3) || !reader.ReadField(run.run4) || !reader.ReadField(run.run5) ||
        !reader.ReadField(run.run6) || !ReadUnit(reader, run.vibrationUnit) ||
        !ReadUnit(reader, run.speedUnit) || !ReadUnit(reader, run.weightUnit))
        return false;
    for (double& value : run.values) {
        if (!reader.ReadField(value))
            return false;
    }
    uint32_t count = 0;
    if (!reader.ReadNestedRecord([&](Stream& s) { return ReadBalancingVector(run.vector, s); }) ||
        !reader.ReadField(run.w1) || !reader.ReadField(run.w2) || !reader.ReadField(run.run7) ||
        !reader.ReadField(run.run8) || !reader.ReadCount(count, 8))
        return false;
    run.samples.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        double angle = 0.0; // a value beyond the block's end is not in the file
        if (!reader.ReadField(angle))
            return false;
        run.samples.push_back(angle);
    }
    return reader.End();
}

std::pair<double, double> GetBalancingRunVector(const BalancingRun& run) {
    return {run.vector.amplitude, run.vector.phase};
}

ProjectInfoRecord& InitProjectInfo(ProjectInfoRecord& info) {
    info = ProjectInfoRecord{};
    return info;
}

bool ReadProjectInfo(ProjectInfoRecord& info, Stream& stream) {
    InitProjectInfo(info);
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(info.infoFlag) && reader.ReadField(info.infoValue) &&
           reader.ReadField(info.time) && reader.End();
}

} // namespace k220
