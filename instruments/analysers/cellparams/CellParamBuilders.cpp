#include "instruments/analysers/cellparams/CellParamBuilders.h"

#include "core/NumericUtils.h"
#include "core/k220/PhysicalUnit.h"
#include "model/cells/DataCell.h"
#include "model/cells/MeasParamRecords.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <cmath>
#include <cstring>

namespace {

// The cell classes' record sits after the type code.
constexpr size_t kRecordOffset = 4;

template <class Record> Record ReadRecord(const MeasParamBlock& block) {
    static_assert(sizeof(Record) <= kMeasParamBlockSize - kRecordOffset);
    Record record;
    std::memcpy(&record, block.data() + kRecordOffset, sizeof record);
    return record;
}
template <class Record> void WriteRecord(MeasParamBlock& block, const Record& record) {
    std::memcpy(block.data() + kRecordOffset, &record, sizeof record);
}

// The definition is of the builder's data type, or a density or min/max one over it.
bool IsOfType(const k220::MeasDefinition& definition, int32_t type, bool orOver) {
    const int32_t own = definition.DataType();
    if (own == type)
        return true;
    return orOver && (own == k220::DataTypeDensity || own == k220::DataTypeMinMax) && definition.InnerType() == type;
}

int32_t AtLeastOne(int32_t averages) {
    return averages < 1 ? 1 : averages;
}

// The duration of `count` samples at the rate, divided in single precision as the analyser
// does; false for a rate that would make it infinite.
bool SampleDuration(int32_t count, float rate, float& seconds) {
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return false;
    seconds = DoubleToFloatSafe(double(float(count) / rate));
    return true;
}

} // namespace

int32_t GetSensorPositionForChannel(const CDataCell* cell, int32_t channel) {
    auto* point = cell ? dynamic_cast<CBranch*>(cell->GetParentItem()) : nullptr;
    if (!point)
        return 0;
    ChannelSensorRec sensors[kChannelSensorCount];
    if (!point->GetChannelSensors(sensors, false))
        return 0;
    // The six sensors: 1D, 2D first and second, 3D first to third.
    int first = 0, last = -1;
    switch (point->GetType()) {
    case BRANCH_POINT_1D:
        return 1;
    case BRANCH_POINT_2D:
        first = 1, last = 2;
        break;
    case BRANCH_POINT_3D:
        first = 3, last = 5;
        break;
    default:
        return 0;
    }
    for (int i = first; i <= last; ++i)
        if (sensors[i].Channel == channel)
            return i + 1;
    return 0;
}

int32_t WindowCodeToCellWindow(int32_t code) {
    switch (code) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 0;
    }
}

bool MapAverageCode(int32_t code, int32_t& type) {
    static constexpr int32_t kTypes[] = {1, 4, 3, 5};
    if (code < 0 || code > 3) {
        type = 1;
        return false;
    }
    type = kTypes[code];
    return true;
}

bool MapDetectCode(int32_t code, int32_t& type) {
    if (code >= 0 && code <= 5) {
        type = code + 1;
        return true;
    }
    if (code == 6 || code == 7) {
        type = code + 2;
        return true;
    }
    return false;
}

double SampleRateForBand(double frequencyMax, double givenRate) {
    if (givenRate > 0.0)
        return givenRate;
    for (double c = 25.0; c < 197000.0; c *= 2.0)
        if (c >= frequencyMax)
            return 2.56 * c;
    return 65536.0;
}

bool BuildWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 1, true))
        return false;
    WidebandParams p = ReadRecord<WidebandParams>(*block);
    p.averages = AtLeastOne(definition.Get<int32_t>(92));
    MapAverageCode(definition.Get<int32_t>(88), p.valueAverageType);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(32));
    const bool detected = MapDetectCode(definition.Get<int32_t>(20), p.detectType);
    if (detected) {
        std::memcpy(&p.freqMin, definition.bytes + 24, sizeof p.freqMin);
        std::memcpy(&p.freqMax, definition.bytes + 100, sizeof p.freqMax);
        std::memcpy(&p.unit, definition.bytes + 44, sizeof p.unit);
        const int32_t count = definition.Get<int32_t>(36);
        if (definition.Get<uint8_t>(80) != 0) {
            p.trigControl = 2;
            p.trigCount = count;
        } else {
            // The class keeps no given sampling rate: the band alone decides.
            p.trigControl = 1;
            p.duration = DoubleToFloatSafe(double(count) / SampleRateForBand(double(p.freqMax), 0.0));
        }
    }
    WriteRecord(*block, p);
    return detected;
}

bool BuildVornicParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 7, false))
        return false;
    const float rate = definition.Get<float>(24);
    float duration = 0.0f;
    if (!SampleDuration(definition.Get<int32_t>(32), rate, duration))
        return false;
    VornicParams p = ReadRecord<VornicParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    std::memcpy(&p.unit, definition.bytes + 36, sizeof p.unit);
    std::memcpy(&p.vornicFs, definition.bytes + 24, sizeof p.vornicFs);
    p.duration = duration;
    p.reserved = 1;
    WriteRecord(*block, p);
    return true;
}

bool BuildEnvVornicTimeParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 47, false))
        return false;
    const float rate = definition.Get<float>(24);
    float duration = 0.0f;
    if (!SampleDuration(definition.Get<int32_t>(32), rate, duration))
        return false;
    EnvVornicTimeParams p = ReadRecord<EnvVornicTimeParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    std::memcpy(&p.envFreqMin, definition.bytes + 20, sizeof p.envFreqMin);
    std::memcpy(&p.vornicFs, definition.bytes + 24, sizeof p.vornicFs);
    p.duration = duration;
    std::memcpy(&p.unit, definition.bytes + 36, sizeof p.unit);
    WriteRecord(*block, p);
    return true;
}
