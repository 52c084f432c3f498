/*
 * Turns a measurement definition, read by byte offset, into the parameter record held in a cell's
 * block. A builder first refuses null pointers and a definition of another data type, then reads
 * the record already in the block, overwrites the fields it knows and writes it back, so fields it
 * does not set survive. Small mapping functions translate codes, channels and sample counts on the
 * way. The density builders run a plain builder first and then add settings on the cell itself, as
 * the min/max ones do after their record. A false result does not always mean that the block is
 * unchanged.
 */
#include "instruments/analysers/cellparams/CellParamBuilders.h"

#include "core/NumericUtils.h"
#include "core/k220/PhysicalUnit.h"
#include "model/cells/DataCell.h"
#include "model/cells/MeasParamRecords.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The cell classes' record sits after the type code.
constexpr size_t kRecordOffset = 4;

// Copies with memcpy because the block is raw bytes, so neither alignment nor aliasing matters.
// The assertion stops a record that would run past the block's end at compile time; WriteRecord
// has none of its own and relies on the read that comes before it.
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
    // With orOver set, a density definition whose inner type is 1 is accepted for type 1, which
    // lets BuildDensity hand its definition on to a plain builder. Without it only an exact match
    // counts.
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
    // Zero, negative, infinite and NaN rates are refused, and seconds then keeps the caller's
    // value. 2560 samples at a rate of 1280 give 2 seconds.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return false;
    seconds = DoubleToFloatSafe(double(float(count) / rate));
    return true;
}

using Builder = bool (*)(const k220::MeasDefinition&, CDataCell*, MeasParamBlock*);

// The maximum order of an order spectrum: 6.25 and 12.5 orders have their own codes, others
// keep their whole part.
int32_t MaximumOrderOf(float orders) {
    // Both fractional values are exact in binary, so comparing with == works. 6.25 gives 5, 12.5
    // gives 10 and 25.0 gives 25.
    return orders == 6.25f ? 5 : orders == 12.5f ? 10 : TruncToInt(double(orders));
}

// An order resolution factor of 0 to 4 becomes 4; compared unsigned, so a negative one passes.
int32_t OrderResolutionOf(int32_t factor) {
    // A factor of 3 becomes 4 and 5 stays 5. -1 counts as 4294967295 in the comparison and is
    // returned unchanged.
    return uint32_t(factor) <= 4u ? 4 : factor;
}

// Spectrum-average rule of most spectral classes: peak hold for code 1, linear otherwise.
int32_t SpectrumAverage(int32_t code) {
    return code == 1 ? 2 : 1;
}

// The orders an order analysis covers, from its half-orders and highest-order bytes.
int32_t OrderSetOf(uint8_t halfOrders, uint8_t highestOrder) {
    // The result is odd with half-orders and even without: a highest order of 5 gives 1 or 2,
    // another value 3 or 4.
    if (halfOrders != 0)
        return highestOrder == 5 ? 1 : 3;
    return highestOrder == 5 ? 2 : 4;
}

// The target's size decides how many bytes are read, so changing the type of a record field also
// changes what is taken from the definition. It suits fields that have the same representation on
// both sides; codes and widened bytes go through Get instead.
template <class T> void CopyField(T& target, const k220::MeasDefinition& definition, uint32_t offset) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&target, definition.bytes + offset, sizeof target);
}

// Length rule: a trigger count when the flag is set, else a duration from the band's rate.
template <class Record>
void ApplyLengthRule(Record& p, const k220::MeasDefinition& definition, uint32_t flagAt, uint32_t countAt,
                     float frequencyMax, float givenRate) {
    // Only one of trigCount and duration is written, the other keeps what the block held, and
    // trigControl tells which applies. With the flag at 0, 2560 samples, a band up to 1000 and no
    // given rate, the rate is 4096 and the duration 0.625 seconds.
    const int32_t count = definition.Get<int32_t>(countAt);
    if (definition.Get<uint8_t>(flagAt) != 0) {
        p.trigControl = 2;
        p.trigCount = count;
    } else {
        p.trigControl = 1;
        p.duration = DoubleToFloatSafe(double(count) / SampleRateForBand(double(frequencyMax), double(givenRate)));
    }
}

} // namespace

// Finds the 1-based position of the sensor that carries a channel, among the six sensors of the
// measuring point above the cell. 0 stands for no match, and also for a null cell, a parent that
// is not a branch, a failed sensor lookup or another kind of point. The builders store that 0 and
// carry on. On a 3D point, a channel found in sensors[4] gives position 5.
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
        // A 1D point has a single sensor, so the channel is not compared.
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
    // The range covers just the sensors of this kind of point, so a channel named in the other
    // entries is not matched. If two entries in the range name the same channel, the first wins.
    for (int i = first; i <= last; ++i)
        if (sensors[i].Channel == channel)
            return i + 1;
    return 0;
}

// The first two codes come out in reverse order, 0 as 2 and 1 as 1, while 2 to 4 move up by one.
// An unknown code gives 0, which no known code produces.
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

// Code 1 gives 4 and code 2 gives 3. An out-of-range code stores type 1 before false is returned;
// the builders here ignore the result and go on with that fallback.
bool MapAverageCode(int32_t code, int32_t& type) {
    static constexpr int32_t kTypes[] = {1, 4, 3, 5};
    if (code < 0 || code > 3) {
        type = 1;
        return false;
    }
    type = kTypes[code];
    return true;
}

// The cell types leave a gap at 7: code 5 gives 6, but code 6 gives 8 and code 7 gives 9. Unlike
// in MapAverageCode, an unknown code leaves type untouched, and the builders that call this return
// false for it.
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

// A rate above zero is used as given; zero or less lets the band decide. The highest frequency is
// then rounded up to a step of the series 25, 50, 100 and so on, and the rate is 2.56 times that
// step. A frequency of 1000 lands on 1600 and gives 4096. The last step tried is 102400.
double SampleRateForBand(double frequencyMax, double givenRate) {
    if (givenRate > 0.0)
        return givenRate;
    for (double c = 25.0; c < 197000.0; c *= 2.0)
        if (c >= frequencyMax)
            return 2.56 * c;
    return 65536.0;
}

// Also the first stage of BuildDensityWidebandParams, which is why a wrapped definition passes. An
// unknown detection code makes the result false, yet the record is still written with the new
// averages, average type and input; band, unit and length then stay as they were.
bool BuildWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 1, true))
        return false;
    WidebandParams p = ReadRecord<WidebandParams>(*block);
    p.averages = AtLeastOne(definition.Get<int32_t>(92));
    MapAverageCode(definition.Get<int32_t>(88), p.valueAverageType);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(32));
    const bool detected = MapDetectCode(definition.Get<int32_t>(20), p.detectType);
    if (detected) {
        CopyField(p.freqMin, definition, 24);
        CopyField(p.freqMax, definition, 100);
        CopyField(p.unit, definition, 44);
        // The class keeps no given sampling rate: the band alone decides.
        ApplyLengthRule(p, definition, 80, 36, p.freqMax, 0.0f);
    }
    WriteRecord(*block, p);
    return detected;
}

// The duration is worked out before the block is read or written, so a rate that SampleDuration
// refuses leaves the record unchanged. The rate at offset 24 serves twice, as the divisor and as
// the value of vornicFs.
bool BuildVornicParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 7, false))
        return false;
    const float rate = definition.Get<float>(24);
    float duration = 0.0f;
    if (!SampleDuration(definition.Get<int32_t>(32), rate, duration))
        return false;
    VornicParams p = ReadRecord<VornicParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    CopyField(p.unit, definition, 36);
    CopyField(p.vornicFs, definition, 24);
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
    CopyField(p.envFreqMin, definition, 20);
    CopyField(p.vornicFs, definition, 24);
    p.duration = duration;
    CopyField(p.unit, definition, 36);
    WriteRecord(*block, p);
    return true;
}

bool BuildTimeParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 2, false))
        return false;
    TimeParams p = ReadRecord<TimeParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    p.averages = AtLeastOne(definition.Get<int32_t>(80));
    CopyField(p.freqMin, definition, 20);
    CopyField(p.freqMax, definition, 88);
    CopyField(p.samplingFreq, definition, 84);
    CopyField(p.unit, definition, 40);
    // Has to run after freqMax and samplingFreq are copied, because it reads both. A sampling
    // frequency above zero sets the rate, otherwise the band does: 5120 samples at 2560 last 2
    // seconds.
    ApplyLengthRule(p, definition, 76, 32, p.freqMax, p.samplingFreq);
    WriteRecord(*block, p);
    return true;
}

namespace {

// The fields of the spectrum classes, shared with the full-spectrum and VFD spectrum cells.
template <class Record> void FillSpectrum(Record& p, const k220::MeasDefinition& definition) {
    p.averages = AtLeastOne(definition.Get<int32_t>(132));
    const int32_t averaging = definition.Get<int32_t>(96);
    // There are three outcomes here, unlike in SpectrumAverage: code 1 gives 2, code 3 gives 6 and
    // the rest give 1.
    p.specAverageType = averaging == 1 ? 2 : averaging == 3 ? 6 : 1;
    p.overlap = float(definition.Get<uint8_t>(37));
    p.lines = definition.Get<int32_t>(32);
    CopyField(p.freqMin, definition, 20);
    CopyField(p.bandRange, definition, 24);
    CopyField(p.unit, definition, 60);
}

// The data type is the one difference between the plain and the VFD spectrum; record and offsets
// are shared, so a change here affects both.
bool BuildSpectrum(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block, int32_t type) {
    if (!cell || !block || !IsOfType(definition, type, true))
        return false;
    SpecParams p = ReadRecord<SpecParams>(*block);
    FillSpectrum(p, definition);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    p.windowType = WindowCodeToCellWindow(definition.Get<int32_t>(44));
    WriteRecord(*block, p);
    return true;
}

} // namespace

bool BuildSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildSpectrum(definition, cell, block, 4);
}

bool BuildSpecVfdParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildSpectrum(definition, cell, block, 54);
}

// Tests the same data type as BuildSpecParams, so the type does not tell the two apart and the
// caller has to pick the builder that fits the cell's record. The second channel and its window
// come from offsets 109 and 116, away from the first pair at 28 and 44.
bool BuildFullSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 4, true))
        return false;
    FullSpecParams p = ReadRecord<FullSpecParams>(*block);
    FillSpectrum(p, definition);
    p.inputA = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    p.windowTypeA = WindowCodeToCellWindow(definition.Get<int32_t>(44));
    p.inputB = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(109));
    p.windowTypeB = WindowCodeToCellWindow(definition.Get<int32_t>(116));
    WriteRecord(*block, p);
    return true;
}

// BuildMinMaxOrderParams reads the fields it shares with this builder at the same offsets, so the
// two have to change together. Half-orders with a highest order of 5 give order set 1, and a
// resolution factor of 2 is raised to 4.
bool BuildOrderParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 9, false))
        return false;
    OrderParams p = ReadRecord<OrderParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(24));
    p.averages = AtLeastOne(definition.Get<int32_t>(76));
    p.specAverageType = SpectrumAverage(definition.Get<int32_t>(72));
    p.orderSet = OrderSetOf(definition.Get<uint8_t>(32), definition.Get<uint8_t>(33));
    CopyField(p.unit, definition, 36);
    p.resolutionFactor = OrderResolutionOf(definition.Get<int32_t>(80));
    CopyField(p.trackFreqMax, definition, 84);
    WriteRecord(*block, p);
    return true;
}

bool BuildApsParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 10, false))
        return false;
    ApsParams p = ReadRecord<ApsParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(24));
    p.averages = AtLeastOne(definition.Get<int32_t>(72));
    p.specAverageType = SpectrumAverage(definition.Get<int32_t>(68));
    CopyField(p.unit, definition, 28);
    p.resolutionCode = 1;
    // A fixed frequency is kept negated; else the order of the running speed.
    const double frequency = definition.Get<double>(88);
    // The sign tells the two meanings apart: a frequency of 50 is stored as -50, whereas with a
    // frequency of 0 an order of 2 is stored as 2. BuildPhaseShiftParams uses the opposite signs.
    if (frequency > 0.0)
        p.negFrequencySelector = DoubleToFloatSafe(-frequency);
    else
        CopyField(p.negFrequencySelector, definition, 76);
    p.resolutionFactor = definition.Get<int32_t>(80);
    CopyField(p.trackFreqMax, definition, 104);
    WriteRecord(*block, p);
    return true;
}

bool BuildPhaseShiftParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 24, false))
        return false;
    PhaseShiftParams p = ReadRecord<PhaseShiftParams>(*block);
    p.inputA = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    p.inputB = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(21));
    p.averages = AtLeastOne(definition.Get<int32_t>(32));
    // A frequency other than zero is kept with its sign; otherwise the float at offset 36 is
    // negated, so 1.0 becomes -1.0. This is the reverse of BuildApsParams, so the two selectors
    // cannot be exchanged.
    if (definition.Get<double>(24) != 0.0)
        CopyField(p.frequencySelector, definition, 24);
    else
        p.frequencySelector = -double(definition.Get<float>(36));
    const uint8_t resolution = definition.Get<uint8_t>(23);
    // Codes 1 to 4 become 2 to 5; 0 and anything above 4 fall back to 1.
    p.resolutionCode = resolution >= 1 && resolution <= 4 ? resolution + 1 : 1;
    p.resolutionFactor = definition.Get<int32_t>(40);
    CopyField(p.trackFreqMax, definition, 48);
    WriteRecord(*block, p);
    return true;
}

bool BuildRecordParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 25, false))
        return false;
    RecordParams p = ReadRecord<RecordParams>(*block);
    // The definition keeps two runs of four bytes, and the record interleaves them by channel:
    // channel 2 takes bytes 46 and 50 into switches 4 and 5.
    for (int channel = 0; channel < 4; ++channel) {
        p.channelSwitches[2 * channel] = definition.Get<uint8_t>(44 + channel);
        p.channelSwitches[2 * channel + 1] = definition.Get<uint8_t>(48 + channel);
    }
    p.duration = DoubleToFloatSafe(double(definition.Get<float>(64)) * 60.0);
    CopyField(p.recordFs, definition, 24);
    WriteRecord(*block, p);
    return true;
}

// The codes are checked one after another, and the first one out of range keeps the later ones
// from being set. The record is written even then, so a false result leaves a partly updated
// block: unit, averages and the fields accepted up to that point.
bool BuildOctaveParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 19, false))
        return false;
    OctaveSpecParams p = ReadRecord<OctaveSpecParams>(*block);
    // The octave record keeps no sensor position.
    CopyField(p.unit, definition, 44);
    p.averages = AtLeastOne(definition.Get<int32_t>(80));
    bool ok = true;
    const int32_t weighting = definition.Get<int32_t>(32);
    if (weighting >= 0 && weighting <= 4)
        p.freqWeighting = weighting;
    else
        ok = false;
    const int32_t levelAverage = definition.Get<int32_t>(36);
    if (ok && (levelAverage == 0 || levelAverage == 1))
        p.octaveAverageType = levelAverage + 1;
    else
        ok = false;
    // The range codes are reordered, not just shifted: 0 gives 2, 2 gives 5 and 5 gives 6.
    static constexpr int32_t kRanges[] = {2, 1, 5, 4, 3, 6, 7, 8, 9};
    const int32_t range = definition.Get<int32_t>(28);
    if (ok && range >= 0 && range <= 8) {
        p.octaveRange = kRanges[range];
    } else if (ok) {
        // Unlike the other refused codes, a bad range overwrites its field, provided that
        // weighting and level average were accepted.
        p.octaveRange = 1;
        ok = false;
    }
    const int32_t resolution = definition.Get<int32_t>(24);
    if (ok && resolution >= 0 && resolution <= 3)
        p.octaveResolution = resolution + 1;
    else
        ok = false;
    WriteRecord(*block, p);
    return ok;
}

bool BuildSoundLevelParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 20, false))
        return false;
    SoundLevelParams p = ReadRecord<SoundLevelParams>(*block);
    CopyField(p.unit, definition, 44);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    p.averages = AtLeastOne(definition.Get<int32_t>(80));
    p.octaveAverageType = SpectrumAverage(definition.Get<int32_t>(36));
    const int32_t weighting = definition.Get<int32_t>(32);
    // A weighting outside 0 to 4 keeps the value already in the block and the builder still
    // succeeds, where BuildOctaveParams returns false.
    if (weighting >= 0 && weighting <= 4)
        p.freqWeighting = weighting;
    WriteRecord(*block, p);
    return true;
}

bool BuildOrderSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 29, false))
        return false;
    OrderSpecParams p = ReadRecord<OrderSpecParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    p.averages = AtLeastOne(definition.Get<int32_t>(80));
    p.specAverageType = SpectrumAverage(definition.Get<int32_t>(60));
    CopyField(p.unit, definition, 24);
    p.lines = definition.Get<int32_t>(64);
    CopyField(p.freqMax, definition, 72);
    p.orders = MaximumOrderOf(definition.Get<float>(68));
    WriteRecord(*block, p);
    return true;
}

// Manual entry shares data type 1 with the wideband class, so the entry mode has to be tested as
// well. BuildWidebandParams does not look at that mode, so a manual definition passes its type
// check too. Only the unit is taken over.
bool BuildManualParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || definition.DataType() != 1 || definition.EntryMode() != k220::EntryModeManual)
        return false;
    ManualParams p = ReadRecord<ManualParams>(*block);
    CopyField(p.unit, definition, 44);
    WriteRecord(*block, p);
    return true;
}

bool BuildOrbitParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 3, false))
        return false;
    OrbitParams p = ReadRecord<OrbitParams>(*block);
    p.inputA = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(24));
    p.inputB = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(25));
    p.averages = AtLeastOne(definition.Get<int32_t>(80));
    CopyField(p.freqMax, definition, 88);
    CopyField(p.samplingFreq, definition, 84);
    CopyField(p.unit, definition, 36);
    ApplyLengthRule(p, definition, 72, 28, p.freqMax, p.samplingFreq);
    WriteRecord(*block, p);
    return true;
}

bool BuildSpeedParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 6, true))
        return false;
    SpeedParams p = ReadRecord<SpeedParams>(*block);
    p.averages = AtLeastOne(definition.Get<int32_t>(68));
    MapAverageCode(definition.Get<int32_t>(64), p.valueAverageType);
    CopyField(p.unit, definition, 24);
    // Kept as the raw channel number, not turned into a sensor position as the inputs of the other
    // builders are.
    p.speedChannel = definition.Get<uint8_t>(20);
    WriteRecord(*block, p);
    return true;
}

bool BuildFRespParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 11, false))
        return false;
    FRespParams p = ReadRecord<FRespParams>(*block);
    p.inputA = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    p.inputB = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(21));
    p.averages = AtLeastOne(definition.Get<int32_t>(80));
    p.lines = definition.Get<int32_t>(28);
    CopyField(p.bandRange, definition, 24);
    p.overlap = float(definition.Get<uint8_t>(33));
    const int32_t result = definition.Get<int32_t>(36);
    p.frfResultType = result >= 1 && result <= 3 ? result + 1 : 1;
    p.windowTypeA = WindowCodeToCellWindow(definition.Get<int32_t>(44));
    p.windowTypeB = WindowCodeToCellWindow(definition.Get<int32_t>(64));
    WriteRecord(*block, p);
    return true;
}

bool BuildEnvWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 12, true))
        return false;
    EnvWidebandParams p = ReadRecord<EnvWidebandParams>(*block);
    const bool detected = MapDetectCode(definition.Get<int32_t>(20), p.envDetectType);
    // With an unknown detection code no field is set and the write below puts the same record
    // back, whereas BuildWidebandParams has changed three fields by that point.
    if (detected) {
        p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(32));
        p.averages = AtLeastOne(definition.Get<int32_t>(88));
        MapAverageCode(definition.Get<int32_t>(84), p.valueAverageType);
        CopyField(p.envFreqMin, definition, 24);
        CopyField(p.envFreqMax, definition, 28);
        // The length is a duration in every case, with no trigger count, and the rate follows
        // envFreqMax, which must be copied first. 10000 lands on the step 12800, the rate is
        // 32768, and 16384 samples last 0.5 seconds.
        p.duration = DoubleToFloatSafe(double(definition.Get<int32_t>(36)) / SampleRateForBand(double(p.envFreqMax), 0.0));
        CopyField(p.unit, definition, 40);
        const int32_t component = definition.Get<int32_t>(92);
        p.signalComponent = component == 1 || component == 2 ? component : 0;
    }
    WriteRecord(*block, p);
    return detected;
}

bool BuildEnvSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 13, true))
        return false;
    EnvSpecParams p = ReadRecord<EnvSpecParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(36));
    p.averages = AtLeastOne(definition.Get<int32_t>(108));
    p.specAverageType = SpectrumAverage(definition.Get<int32_t>(104));
    p.overlap = float(definition.Get<uint8_t>(101));
    p.lines = definition.Get<int32_t>(40);
    CopyField(p.bandRange, definition, 32);
    CopyField(p.envFreqMin, definition, 20);
    CopyField(p.envFreqMax, definition, 24);
    CopyField(p.unit, definition, 64);
    p.windowType = WindowCodeToCellWindow(definition.Get<int32_t>(48));
    WriteRecord(*block, p);
    return true;
}

bool BuildEnvTimeParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 14, false))
        return false;
    EnvTimeParams p = ReadRecord<EnvTimeParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    CopyField(p.envFreqMin, definition, 20);
    CopyField(p.envFreqMax, definition, 24);
    // Passing 0 as the given rate makes the band decide. With an upper envelope frequency of 1000
    // the rate is 4096, so 4096 samples last 1 second.
    p.duration = DoubleToFloatSafe(double(definition.Get<int32_t>(32)) / SampleRateForBand(double(p.envFreqMax), 0.0));
    CopyField(p.unit, definition, 36);
    WriteRecord(*block, p);
    return true;
}

bool BuildDcParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 15, true))
        return false;
    DcParams p = ReadRecord<DcParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    p.averages = AtLeastOne(definition.Get<int32_t>(68));
    MapAverageCode(definition.Get<int32_t>(64), p.valueAverageType);
    CopyField(p.unit, definition, 24);
    WriteRecord(*block, p);
    return true;
}

bool BuildCenterLineParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 16, false))
        return false;
    CenterLineParams p = ReadRecord<CenterLineParams>(*block);
    p.inputA = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    p.inputB = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(21));
    p.averages = AtLeastOne(definition.Get<int32_t>(60));
    p.reserved = 1;
    CopyField(p.unit, definition, 24);
    WriteRecord(*block, p);
    return true;
}

namespace {

// The Smax classes: the complex one averages spectra and keeps its own given rate.
bool BuildSmax(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block, bool complex) {
    // The flag selects the type and how strictly it is matched: 33 must match exactly, while 17
    // may also stand inside a density or min/max definition, as BuildDensitySmaxParams needs.
    if (!cell || !block || !IsOfType(definition, complex ? 33 : 17, !complex))
        return false;
    SmaxParams p = ReadRecord<SmaxParams>(*block);
    p.inputA = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(24));
    p.inputB = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(25));
    p.averages = AtLeastOne(definition.Get<int32_t>(88));
    // The same stored code has two readings: code 1 gives 2 for the complex class and 4 for the
    // other.
    if (complex)
        p.averageType = SpectrumAverage(definition.Get<int32_t>(80));
    else
        MapAverageCode(definition.Get<int32_t>(80), p.averageType);
    CopyField(p.freqMax, definition, 96);
    if (!complex)
        CopyField(p.samplingFreq, definition, 92);
    CopyField(p.unit, definition, 36);
    // For the complex class samplingFreq was not copied above, so a rate already in the block's
    // record, if above zero, decides the duration.
    ApplyLengthRule(p, definition, 72, 28, p.freqMax, p.samplingFreq);
    WriteRecord(*block, p);
    return true;
}

} // namespace

bool BuildSmaxParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildSmax(definition, cell, block, false);
}

bool BuildSmaxComplexParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildSmax(definition, cell, block, true);
}

// Fills the spectrum record without FillSpectrum, since the average count sits at offset 96, where
// a spectrum definition keeps its averaging code. specAverageType is not set and keeps the block's
// value.
bool BuildCepstrumParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 22, true))
        return false;
    SpecParams p = ReadRecord<SpecParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    p.averages = AtLeastOne(definition.Get<int32_t>(96));
    p.overlap = float(definition.Get<uint8_t>(37));
    p.lines = definition.Get<int32_t>(32);
    CopyField(p.freqMin, definition, 20);
    CopyField(p.bandRange, definition, 24);
    CopyField(p.unit, definition, 60);
    p.windowType = WindowCodeToCellWindow(definition.Get<int32_t>(44));
    WriteRecord(*block, p);
    return true;
}

bool BuildDelvanParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 23, false))
        return false;
    DelvanParams p = ReadRecord<DelvanParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    // The two frequency words go over as they are stored.
    CopyField(p.velFmin, definition, 28);
    CopyField(p.accFmin, definition, 36);
    WriteRecord(*block, p);
    const float level = definition.Get<float>(32);
    // The two limits are kept by the cell, not by the record, so the call changes both cell and
    // block. A level of 4.5 is kept, and one outside 1 to 10 becomes 10. NaN fails the comparisons
    // and also ends as 10.
    cell->SetLimitLevel(level >= 1.0f && level <= 10.0f ? double(level) : 10.0);
    const float levelAcc = definition.Get<float>(40);
    cell->SetLimitLevelAcc(levelAcc >= 0.0f && levelAcc <= 12800.0f ? double(levelAcc) : 500.0);
    return true;
}

bool BuildFilteredOrbitParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 28, false))
        return false;
    FilteredOrbitParams p = ReadRecord<FilteredOrbitParams>(*block);
    p.inputA = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    p.inputB = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(21));
    p.averages = AtLeastOne(definition.Get<int32_t>(72));
    p.specAverageType = SpectrumAverage(definition.Get<int32_t>(68));
    p.orderSet = OrderSetOf(definition.Get<uint8_t>(28), definition.Get<uint8_t>(29));
    CopyField(p.unit, definition, 32);
    CopyField(p.trackFreqMax, definition, 80);
    WriteRecord(*block, p);
    return true;
}

bool BuildEnvVornicSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 49, true))
        return false;
    EnvVornicSpecParams p = ReadRecord<EnvVornicSpecParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    CopyField(p.vornicFs, definition, 24);
    CopyField(p.unit, definition, 32);
    p.averages = AtLeastOne(definition.Get<int32_t>(100));
    p.specAverageType = SpectrumAverage(definition.Get<int32_t>(96));
    CopyField(p.envFreqMin, definition, 20);
    p.lines = definition.Get<int32_t>(68);
    p.overlap = float(definition.Get<uint8_t>(72));
    p.windowType = WindowCodeToCellWindow(definition.Get<int32_t>(80));
    WriteRecord(*block, p);
    return true;
}

bool BuildVfdBearingParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!cell || !block || !IsOfType(definition, 53, true))
        return false;
    VfdBearingParams p = ReadRecord<VfdBearingParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    CopyField(p.vfdFreqMin, definition, 20);
    CopyField(p.vfdFreqMax, definition, 24);
    CopyField(p.unit, definition, 32);
    MapAverageCode(definition.Get<int32_t>(68), p.valueAverageType);
    p.averages = AtLeastOne(definition.Get<int32_t>(72));
    WriteRecord(*block, p);
    return true;
}

// This check and the three after it return a verdict on pointers and type but copy nothing, so the
// block stays as it is even on success. This one also accepts a density or min/max definition over
// type 26; the others need an exact match.
bool CheckIrTempSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return cell && block && IsOfType(definition, 26, true);
}

bool CheckUltrasoundSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return cell && block && IsOfType(definition, 27, false);
}

bool CheckThermalImageSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return cell && block && IsOfType(definition, 30, false);
}

bool CheckImageSetup(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return cell && block && IsOfType(definition, 31, false);
}

namespace {

bool IsOver(const k220::MeasDefinition& definition, int32_t outer, int32_t base) {
    return definition.DataType() == outer && definition.InnerType() == base;
}

// The base type and the base builder must belong together, and that builder must accept a wrapped
// definition, or the call to it fails for each definition that gets past the first check.
bool BuildDensity(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block, int32_t base,
                  Builder baseBuilder) {
    if (!cell || !block || !IsOver(definition, k220::DataTypeDensity, base))
        return false;
    // The base builder runs first, so when the cell turns out not to be a density branch, the
    // block has been rewritten although the result is false.
    if (!baseBuilder(definition, cell, block) || !cell->IsDensityBranch())
        return false;
    cell->SetDensBandsPerInterval(definition.Get<int32_t>(400));
    cell->SetAccumDuration(definition.Get<int32_t>(392));
    const int32_t interval = definition.Get<int32_t>(396);
    // Bands per interval and accumulation duration are already set on the cell here, so they stay
    // changed when an interval such as 5 is refused.
    if (interval != 2 && interval != 10)
        return false;
    cell->SetDensInterval(interval);
    return true;
}

// Changes neither cell nor block, so a min/max builder that stops here has no effect. Unlike with
// IsOfType, a plain definition of the base type is refused.
bool StartMinMax(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block, int32_t base) {
    return cell && block && IsOver(definition, k220::DataTypeMinMax, base);
}

} // namespace

bool BuildDensityWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildDensity(definition, cell, block, 1, BuildWidebandParams);
}

bool BuildDensitySpeedParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildDensity(definition, cell, block, 6, BuildSpeedParams);
}

bool BuildDensityEnvWidebandParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildDensity(definition, cell, block, 12, BuildEnvWidebandParams);
}

bool BuildDensityDcParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildDensity(definition, cell, block, 15, BuildDcParams);
}

bool BuildDensitySmaxParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    return BuildDensity(definition, cell, block, 17, BuildSmaxParams);
}

// Reads the offsets of the plain spectrum but sets no averages, averaging type or overlap. The
// accumulation duration goes to the cell, from the same offset 392 that BuildDensity uses.
bool BuildMinMaxSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!StartMinMax(definition, cell, block, 4))
        return false;
    MinMaxSpecParams p = ReadRecord<MinMaxSpecParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(28));
    p.lines = definition.Get<int32_t>(32);
    CopyField(p.freqMin, definition, 20);
    CopyField(p.bandRange, definition, 24);
    CopyField(p.unit, definition, 60);
    p.windowType = WindowCodeToCellWindow(definition.Get<int32_t>(44));
    WriteRecord(*block, p);
    cell->SetAccumDuration(definition.Get<int32_t>(392));
    return true;
}

bool BuildMinMaxOrderParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!StartMinMax(definition, cell, block, 9))
        return false;
    MinMaxOrderParams p = ReadRecord<MinMaxOrderParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(24));
    p.orderSet = OrderSetOf(definition.Get<uint8_t>(32), definition.Get<uint8_t>(33));
    CopyField(p.unit, definition, 36);
    p.resolutionFactor = OrderResolutionOf(definition.Get<int32_t>(80));
    CopyField(p.trackFreqMax, definition, 84);
    WriteRecord(*block, p);
    cell->SetAccumDuration(definition.Get<int32_t>(392));
    return true;
}

// Shares its offsets with BuildEnvSpecParams, so the two have to change together; windowType is
// not set here.
bool BuildMinMaxEnvSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!StartMinMax(definition, cell, block, 13))
        return false;
    MinMaxEnvSpecParams p = ReadRecord<MinMaxEnvSpecParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(36));
    CopyField(p.envFreqMin, definition, 20);
    CopyField(p.envFreqMax, definition, 24);
    p.lines = definition.Get<int32_t>(40);
    CopyField(p.bandRange, definition, 32);
    CopyField(p.unit, definition, 64);
    WriteRecord(*block, p);
    cell->SetAccumDuration(definition.Get<int32_t>(392));
    return true;
}

// Follows BuildOrderSpecParams in its offsets and its mapping of the orders, so 12.5 is stored as
// 10 in both.
bool BuildMinMaxOrderSpecParams(const k220::MeasDefinition& definition, CDataCell* cell, MeasParamBlock* block) {
    if (!StartMinMax(definition, cell, block, 29))
        return false;
    MinMaxOrderSpecParams p = ReadRecord<MinMaxOrderSpecParams>(*block);
    p.input = GetSensorPositionForChannel(cell, definition.Get<uint8_t>(20));
    CopyField(p.unit, definition, 24);
    p.lines = definition.Get<int32_t>(64);
    CopyField(p.freqMax, definition, 72);
    p.orders = MaximumOrderOf(definition.Get<float>(68));
    WriteRecord(*block, p);
    cell->SetAccumDuration(definition.Get<int32_t>(392));
    return true;
}
