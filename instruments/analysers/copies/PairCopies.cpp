#include "instruments/analysers/copies/PairCopies.h"

#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "core/PhysicalUnitUtils.h"
#include "core/k220/NoValue.h"
#include "core/k220/PhysicalUnit.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"

#include <cfloat>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// An entry that survives the status check and has a first value; the empty list counts as 0.
bool KeepsEntry(const k220::RecordEntry& entry, const QString& name, TransferMessageList& messages, CDataCell* cell) {
    const uint32_t status = uint32_t(entry.header.status);
    if (status != 0) {
        CheckEntryStatus(entry, name, messages, cell);
        if (!EntryStatusKeeps(status))
            return false;
    }
    return entry.values.empty() || entry.values.front() != DBL_MAX;
}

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
    k220::PhysicalUnit measuredUnit;
    if (!k220::GetSetupUnit(definition, measuredUnit)) {
        AppendCopyFailure(messages, name + QStringLiteral(" : failed to read unit"), cell);
        return 0;
    }
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    double factor = 1.0, offset = 0.0;
    int32_t order = 0;
    if (!k220::GetUnitConversionWithIntegration(measuredUnit, cellUnit, factor, offset, order)) {
        AppendCopyFailure(
            messages, name + QStringLiteral(" : unit mismatch '%1' - '%2'").arg(UnitToText(measuredUnit), UnitToText(cellUnit)),
            cell);
        return 0;
    }
    std::vector<MeasValue> values;
    for (uint32_t i = 0; i < pairs->RecordCount(); ++i) {
        const k220::RecordEntry entry = pairs->records.entries[i];
        if (!KeepsEntry(entry, name, messages, cell) || !pairs->SelectRecord(i) || pairs->amplitude == DBL_MAX ||
            entry.header.speed == DBL_MAX)
            continue;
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
    k220::PhysicalUnit measuredUnit;
    if (!k220::GetSetupUnit(definition, measuredUnit)) {
        AppendCopyFailure(messages, QStringLiteral("Copy CL :failed to read unit"), cell);
        return 0;
    }
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    double factor = 1.0, offset = 0.0;
    if (!k220::GetUnitConversion(measuredUnit, cellUnit, factor, offset)) {
        AppendCopyFailure(
            messages,
            QStringLiteral("Copy CL : unit mismatch '%1' - '%2'").arg(UnitToText(measuredUnit), UnitToText(cellUnit)),
            cell);
        return 0;
    }
    std::vector<MeasValue> values;
    for (uint32_t i = 0; i < gaps->RecordCount(); ++i) {
        if (!gaps->SelectRecord(i))
            continue;
        const k220::RecordEntry entry = gaps->records.entries[i];
        if (!KeepsEntry(entry, QStringLiteral("Copy CL"), messages, cell))
            continue;
        MeasValue value;
        FillCommon(value, 3, entry, instrumentType);
        SetMeasValueComponent(value, 0, factor * gaps->first + offset);
        SetMeasValueComponent(value, 1, factor * gaps->second + offset);
        SetMeasValueSpeed(value, cell->MachineSpeedToCellSpeed(OwnSpeed(entry.header.speed)));
        values.push_back(value);
    }
    if (values.empty() || cell->AppendStaticValues(values))
        return 1;
    AppendCopyFailure(messages, QStringLiteral("Copy CL : store static data failed"), cell);
    return 0;
}
