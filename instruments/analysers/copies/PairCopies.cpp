/*
 * Copies static pairs and triples and dynamic orbit records from analyser buffers into data cells.
 * A copy first checks the setup, the cell and the buffer's type, and on a mismatch does nothing
 * beyond a message at most. The static copies then collect the surviving entries as MeasValue
 * items and append them in one call, while the two orbit copies load the cell's record index and
 * hand RunRecordCopy a function that stores one entry. DBL_MAX marks a missing amplitude, phase or
 * speed. A return of 1 does not mean that something was stored.
 */
#include "instruments/analysers/copies/PairCopies.h"

#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferOrder.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"
#include "analyser/DefinitionValues.h"
#include "core/k220/NoValue.h"
#include "core/k220/PhysicalUnit.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"

#include <cfloat>
#include <memory>
#include <algorithm>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// An entry that survives the status check and has a first value; the empty list counts as 0.
bool KeepsEntry(const k220::RecordEntry& entry, const QString& name, TransferMessageList& messages, CDataCell* cell) {
    // The status comes first, so a rejected entry leaves a message, while one dropped for a
    // missing first value leaves none for that reason. An ICP entry kept by the setting goes on to
    // the value test like any other.
    const uint32_t status = uint32_t(entry.header.status);
    if (status != 0) {
        CheckEntryStatus(entry, name, messages, cell);
        if (!EntryStatusKeeps(status))
            return false;
    }
    return entry.values.empty() || entry.values.front() != DBL_MAX;
}

// The type differs by copy: 2 for pairs, 3 for centre lines, 4 for phase shifts. The ICP flag is
// set only while the setting keeps such entries, since KeepsEntry has dropped them otherwise.
void FillCommon(MeasValue& value, int type, const k220::RecordEntry& entry, int32_t instrumentType) {
    InitMeasValue(value);
    SetMeasValueType(value, type);
    SetRecordTime(value, EntryTicks(entry.header.recordTime));
    SetMeasValueInstrType(value, instrumentType);
    SetMeasValueIcpFlag(value, IsIcpStatus(uint32_t(entry.header.status)));
    SetMeasValueInstrMarker(value, k220::GetPhaseSignFlag(entry.header));
}

// 0 and no speed both store no speed.
double OwnSpeed(double speed) {
    return speed == 0.0 ? DBL_MAX : speed;
}

// Both pair copies run through here; the flag picks only the accepted cell type and the message
// texts, and the conversion is the same. Returns 0 when a check refuses the copy or the append
// fails, and 1 also when no entry survived.
int CopyPairs(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
              TransferMessageList& messages, bool complex) {
    if (!setup)
        return 0;
    const QString name = complex ? QStringLiteral("Copy SMAX Complex") : QStringLiteral("Copy APS");
    if (!cell) {
        AppendCopyFailure(messages, complex ? name + QStringLiteral(" : pcell = NULL") : QStringLiteral("Copy APC : pcell = NULL"),
                          nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    if (complex ? !cell->IsSMAXComplex() : !cell->IsAPS()) {
        AppendCopyFailure(
            messages, name + QStringLiteral(" : data type mismatch (%1 - %2)").arg(definition.DataType()).arg(cell->GetDataType()),
            cell);
        return 0;
    }
    auto* pairs = dynamic_cast<k220::DataBufferAps*>(buffer);
    if (!pairs)
        return 0;
    // Asked with integration, so the order may be other than 0, for example when velocity was
    // measured and the cell holds displacement.
    UnitConversion units;
    if (!ConvertMeasuredUnit(definition, cell, true, name + QStringLiteral(" : failed to read unit"), name, messages,
                             units))
        return 0;
    const double factor = units.factor, offset = units.offset;
    const int32_t order = units.order;
    std::vector<MeasValue> values;
    for (uint32_t i = 0; i < pairs->RecordCount(); ++i) {
        const k220::RecordEntry entry = pairs->records.entries[i];
        // The tests run from left to right: the status is reported even for an entry that cannot
        // be selected, and the amplitude is read only after SelectRecord has set it. An entry
        // without a speed is dropped, as the angular frequency is built from it.
        if (!KeepsEntry(entry, name, messages, cell) || !pairs->SelectRecord(i) || pairs->amplitude == DBL_MAX ||
            entry.header.speed == DBL_MAX)
            continue;
        // A missing phase does not lose the entry: it is calculated with 0 and the value is marked
        // as having no valid phase.
        const bool hasPhase = pairs->phase != DBL_MAX;
        const double phase = hasPhase ? pairs->phase : 0.0;
        double a = pairs->amplitude;
        double p = phase;
        bool converted = true;
        if (order != 0 || factor != 1.0) {
            a *= factor;
            converted = k220::IntegrateAmplitudePhase(a, p, kTwoPi * entry.header.speed, order,
                                                      k220::GetPhaseSignFlag(entry.header));
        }
        if (!converted) {
            // Starts again from the buffer, since a already carries the factor: an amplitude of 2
            // with factor 1000 and offset 0 gives 2000, not 2000000.
            a = factor * pairs->amplitude + offset;
            p = phase;
        }
        MeasValue value;
        FillCommon(value, 2, entry, instrumentType);
        SetMeasValueMain(value, a);
        SetMeasValueSecond(value, p);
        SetMeasValueValid(value, hasPhase);
        SetMeasValueSpeed(value, OwnSpeed(entry.header.speed));
        values.push_back(value);
    }
    // All values go in one append. An empty list skips it and counts as success; a failed append
    // returns 0 without a message.
    return values.empty() || cell->AppendStaticValues(values) ? 1 : 0;
}

} // namespace

int CopyAps(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
            TransferMessageList& messages) {
    return CopyPairs(setup, buffer, cell, instrumentType, messages, false);
}

int CopySmaxComplex(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                    TransferMessageList& messages) {
    return CopyPairs(setup, buffer, cell, instrumentType, messages, true);
}

// The three values are stored as measured, with no unit conversion, and the cell's unit is not
// consulted.
int CopyPhaseShift(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy Phase Shift : pcell = NULL"), nullptr);
        return 0;
    }
    if (!cell->IsPhaseShift()) {
        AppendCopyFailure(messages,
                          QStringLiteral("Copy Phase Shift : data type mismatch (%1 - %2)")
                              .arg(setup->body.measurement.params.DataType())
                              .arg(cell->GetDataType()),
                          cell);
        return 0;
    }
    auto* shifts = dynamic_cast<k220::DataBufferPhaseShift*>(buffer);
    if (!shifts)
        return 0;
    std::vector<MeasValue> values;
    for (uint32_t i = 0; i < shifts->RecordCount(); ++i) {
        const k220::RecordEntry entry = shifts->records.entries[i];
        // One missing value of the three drops the whole entry, so a stored triple is complete.
        if (!KeepsEntry(entry, QStringLiteral("Copy PShift"), messages, cell) || !shifts->SelectRecord(i) ||
            shifts->values[0] == DBL_MAX || shifts->values[1] == DBL_MAX || shifts->values[2] == DBL_MAX ||
            entry.header.speed == DBL_MAX)
            continue;
        MeasValue value;
        FillCommon(value, 4, entry, instrumentType);
        SetMeasValueMain(value, shifts->values[0]);
        SetMeasValueSecond(value, shifts->values[1]);
        SetMeasValueThird(value, shifts->values[2]);
        SetMeasValueSpeed(value, OwnSpeed(entry.header.speed));
        values.push_back(value);
    }
    return values.empty() || cell->AppendStaticValues(values) ? 1 : 0;
}

// Unlike the other static copies, this one reports a buffer of another kind and a failed append.
int CopyCenterLine(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy CL : pcell = NULL"), nullptr);
        return 0;
    }
    auto* gaps = dynamic_cast<k220::DataBufferGaps*>(buffer);
    if (!gaps) {
        AppendCopyFailure(messages, QStringLiteral("Copy CL : cannot create buffer"), cell);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    if (!cell->IsCenterLine()) {
        AppendCopyFailure(
            messages,
            QStringLiteral("Copy CL : data type mismatch (%1 - %2)").arg(definition.DataType()).arg(cell->GetDataType()),
            cell);
        return 0;
    }
    UnitConversion units;
    if (!ConvertMeasuredUnit(definition, cell, false, QStringLiteral("Copy CL :failed to read unit"),
                             QStringLiteral("Copy CL"), messages, units))
        return 0;
    const double factor = units.factor, offset = units.offset;
    // Lives outside the loop so that the speed ratio is looked up once for all entries.
    CellSpeedOfMachine cellSpeed(*cell);
    std::vector<MeasValue> values;
    for (uint32_t i = 0; i < gaps->RecordCount(); ++i) {
        // Selected before the status check, so an entry that cannot be selected leaves no status
        // message here.
        if (!gaps->SelectRecord(i))
            continue;
        const k220::RecordEntry entry = gaps->records.entries[i];
        if (!KeepsEntry(entry, QStringLiteral("Copy CL"), messages, cell))
            continue;
        MeasValue value;
        FillCommon(value, 3, entry, instrumentType);
        SetMeasValueComponent(value, 0, factor * gaps->first + offset);
        SetMeasValueComponent(value, 1, factor * gaps->second + offset);
        // A measured 0 arrives as DBL_MAX and takes the speed of the tree; a positive speed is
        // multiplied by the ratio, so 25 with a ratio of 2 gives 50.
        SetMeasValueSpeed(value, cellSpeed(OwnSpeed(entry.header.speed)));
        values.push_back(value);
    }
    if (values.empty() || cell->AppendStaticValues(values))
        return 1;
    AppendCopyFailure(messages, QStringLiteral("Copy CL : store static data failed"), cell);
    return 0;
}

namespace {

// One order of a filtered orbit record, as stored.
#pragma pack(push, 1)
struct FilteredOrbitItem {
    // The items are handed to the store as raw bytes, so the order, size and packing of these
    // members are the record's layout and cannot change without changing the stored data.
    float amplitudeX = 0, amplitudeY = 0;
    float phaseX = 0, phaseY = 0;
    uint32_t reserved[4] = {};
    float order = 0;
    uint8_t flags = 0; // bit 0 phase X missing, bit 1 phase Y missing
};
#pragma pack(pop)
// 4 floats, 4 reserved words, 1 float and 1 byte: 16 + 16 + 4 + 1 = 37. Without the packing the
// size would round up to 40.
static_assert(sizeof(FilteredOrbitItem) == 37);

// One channel of an order in the cell's unit; an amplitude that cannot be converted stays as
// measured.
void ConvertOrderChannel(double amplitude, double tablePhase, double frequency, double factor, int32_t order,
                         bool phaseLags, uint8_t missingBit, float& outAmplitude, float& outPhase, uint8_t& flags) {
    // A missing phase still lets the amplitude be converted: the calculation runs with 0, and the
    // missing bit tells readers that the stored 0 is no measurement. The caller passes 1 for X and
    // 2 for Y, so both can be set in one byte.
    const bool missing = tablePhase == DBL_MAX;
    const double phase = double(ClampToFloat(missing ? 0.0 : tablePhase));
    double a = amplitude;
    double p = phase;
    bool converted = true;
    if (order != 0 || factor != 1.0) {
        a *= factor;
        converted = k220::IntegrateAmplitudePhase(a, p, kTwoPi * frequency, order, phaseLags);
    }
    if (!converted) {
        a = amplitude;
        p = phase;
    }
    outAmplitude = ClampToFloat(a);
    if (missing || p == DBL_MAX) {
        outPhase = 0.0f;
        flags |= missingBit;
    } else {
        outPhase = ClampToFloat(p);
    }
    // A negative phase is raised by one turn, so -90 is stored as 270.
    if (outPhase < 0.0f)
        outPhase += 360.0f;
}

} // namespace

int CopyFilteredOrbit(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                      TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy FO : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    CDataCellDynamic* dynamic = cell->IsFilteredOrbit() ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendCopyFailure(
            messages,
            QStringLiteral("Copy FO : data type mismatch (%1 - %2)").arg(definition.DataType()).arg(cell->GetDataType()),
            cell);
        return 0;
    }
    auto* orders = dynamic_cast<k220::DataBufferFOrbit*>(buffer);
    if (!orders)
        return 0;
    UnitConversion units;
    if (!ConvertMeasuredUnit(definition, cell, true, QStringLiteral("Copy FO : failed to read unit"),
                             QStringLiteral("Copy FO"), messages, units))
        return 0;
    const double factor = units.factor;
    const int32_t order = units.order;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t indexCount = 0;
    // Loaded before the copy starts and kept alive until it ends, because RunRecordCopy tests
    // entries against this memory without owning it.
    if (!dynamic->GetRecordIndex(index, indexCount, nullptr, 0, DBL_MAX)) {
        AppendCopyFailure(messages, QStringLiteral("Copy FO : failed to load dynamic list"), cell);
        return 0;
    }
    int32_t averages = 1;
    if (!k220::GetSetupAverages(definition, averages))
        averages = 1;
    // The function captures by reference, which holds because RunRecordCopy calls it before
    // returning. A failed store adds a level 1 message and the copy goes on; from here only a
    // failed commit gives 0.
    return RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy FO"), index.get(), indexCount, progress, from, to, messages,
        [&](uint32_t i, const k220::RecordEntry& entry) {
            const double speed = entry.header.speed;
            const bool phaseLags = k220::GetPhaseSignFlag(entry.header);
            const uint32_t count = std::min<uint32_t>(entry.header.sampleCount, k220::OrderCount);
            std::vector<FilteredOrbitItem> items;
            for (uint32_t k = 0; k < count; ++k) {
                // An order needs both amplitudes. One left out makes a gap in the list, so an item
                // carries its order and its position says nothing about it.
                if (orders->firstAmplitudes[k] == DBL_MAX || orders->secondAmplitudes[k] == DBL_MAX)
                    continue;
                FilteredOrbitItem item;
                // Slot 0 is the half order and slot k the k-th: at a speed of 50 the first three
                // frequencies are 25, 50 and 100.
                item.order = k == 0 ? 0.5f : float(k);
                const double frequency = double(item.order) * speed;
                ConvertOrderChannel(orders->firstAmplitudes[k], orders->firstPhases[k], frequency, factor, order,
                                    phaseLags, 1, item.amplitudeX, item.phaseX, item.flags);
                ConvertOrderChannel(orders->secondAmplitudes[k], orders->secondPhases[k], frequency, factor, order,
                                    phaseLags, 2, item.amplitudeY, item.phaseY, item.flags);
                items.push_back(item);
            }
            int32_t id = -1;
            if (!dynamic->StoreFOrbitRecordValues(id, EntryTicks(entry.header.recordTime), int32_t(items.size()),
                                                  speed, averages, reinterpret_cast<const uint8_t*>(items.data()),
                                                  instrumentType, phaseLags ? 1 : 0,
                                                  IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0))
                messages.push_back(TransferMessage{
                    1, QStringLiteral("Copy FO : failed update(store) ord val(%1/%2)").arg(i).arg(id), cell});
        },
        // A speed of 0 gives no order frequencies.
        [](const k220::RecordEntry& entry) { return entry.header.speed != 0.0; });
}

int CopyOrbit(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
              TransferMessageList& messages, I_InfoWnd* progress, double from, double to) {
    if (!setup)
        return 0;
    if (!cell) {
        AppendCopyFailure(messages, QStringLiteral("Copy Orbit : pcell = NULL"), nullptr);
        return 0;
    }
    const k220::MeasDefinition& definition = setup->body.measurement.params;
    CDataCellDynamic* dynamic = cell->IsOrbit() ? cell->AsDynamic() : nullptr;
    if (!dynamic) {
        AppendTypeMismatch(messages, QStringLiteral("Copy Orbit"), definition.DataType(), cell);
        return 0;
    }
    auto* orbit = dynamic_cast<k220::DataBufferOrbit*>(buffer);
    if (!orbit)
        return 0;
    UnitConversion units;
    // The mismatch text is the one users and their scripts know.
    if (!ConvertMeasuredUnit(definition, cell, false, QStringLiteral("Copy Orbit : failed to read unit"),
                             QStringLiteral("Copy Orit"), messages, units))
        return 0;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t indexCount = 0;
    if (!dynamic->GetRecordIndex(index, indexCount, nullptr, 0, DBL_MAX)) {
        AppendCopyFailure(messages, QStringLiteral("Copy Orbit : failed to load dynamic list"), cell);
        return 0;
    }
    int32_t averages = 1;
    if (!k220::GetSetupAverages(definition, averages))
        averages = 1;
    CellSpeedOfMachine cellSpeed(*cell);
    return RunRecordCopy(
        *buffer, *cell, QStringLiteral("Copy ORBIT"), index.get(), indexCount, progress, from, to, messages,
        [&](uint32_t i, const k220::RecordEntry& entry) {
            // A negative capacity counts as 0. Cast directly, -1 would become 4294967295 and the
            // entry's count would no longer be limited.
            const uint32_t n = std::min(entry.header.sampleCount, uint32_t(std::max(orbit->capacity, 0)));
            const double measured = entry.header.speed;
            // A ratio of exactly 1 returns the measured speed unchanged, so the test for equality
            // below can be exact. With a measured 0 the speed comes from the tree, and the marks
            // stay only if that is 0 as well.
            const double speed = cellSpeed(OwnSpeed(measured));
            // Marks of the shaft that was measured mean nothing behind a gearbox.
            const bool marks = orbit->flags && speed == measured;
            std::vector<OrbitSample> items(n);
            // Only a flag of exactly 1 sets the mark. Without marks the flags are not read at all,
            // so a null pointer is allowed here.
            for (uint32_t s = 0; s < n; ++s)
                items[s] = OrbitSample{ClampToFloat(units.factor * orbit->x[s] + units.offset),
                                       ClampToFloat(units.factor * orbit->y[s] + units.offset),
                                       uint8_t(marks && orbit->flags[s] == 1 ? 1 : 0)};
            // An entry that describes fewer than two channels gives FLT_MAX for the angle it
            // lacks.
            const auto channelValue = [&](size_t c) {
                return c < entry.channelSetups.size() ? k220::GetChannelAngle(entry.channelSetups[c]) : FLT_MAX;
            };
            const double step = k220::GetSampleIntervalOf(entry.parameters.get());
            // The interval is passed times 1000, so 0.0005 arrives as 0.5. A failed store is
            // reported and still counts towards the next commit.
            if (!dynamic->StoreOrbitRecordValues(0, EntryTicks(entry.header.recordTime), int32_t(n), step * 1000.0, speed,
                                                 averages, items.data(), channelValue(0), channelValue(1),
                                                 entry.header.dcLevels[0], entry.header.dcLevels[1], instrumentType,
                                                 k220::GetPhaseSignFlag(entry.header) ? 1 : 0,
                                                 IsIcpStatus(uint32_t(entry.header.status)) ? 1 : 0))
                messages.push_back(TransferMessage{
                    1, QStringLiteral("Copy Orbit : failed update(store) orbit val(%1/%2)").arg(i).arg(0), cell});
        });
}
