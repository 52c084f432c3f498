/*
 * Turns the record entries of a measurement buffer into single MeasValue items for one data cell.
 * The three public functions share one worker and differ by a kind, which selects the message
 * texts, where the measured unit comes from, whether detect codes are compared and how entries are
 * filtered. Every check of cell, buffer, unit and detection comes before the first entry is read,
 * so a failed check appends nothing. The converted values are gathered in a vector and handed to
 * the cell in a single call at the end.
 */
#include "instruments/analysers/copies/StaticCopies.h"

#include "analyser/MeasSetup.h"
#include "analyser/buffers/DataBuffer.h"
#include "core/PhysicalUnitUtils.h"
#include "core/k220/PhysicalUnit.h"
#include "instruments/analysers/copies/CopyFrame.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"

#include <cfloat>
#include <vector>

namespace {

// The enumerators' values index the text table in TextsOf, so their order and the order of its
// rows must change together.
enum class StaticKind { Static, Speed, Temp };

struct StaticCopyTexts {
    const char* prefix;     // of the check messages
    const char* statusName; // for the status check
    const char* typeMismatch;
};

const StaticCopyTexts& TextsOf(StaticKind kind) {
    static const StaticCopyTexts texts[] = {
        {"Copy Static", "Copy Static", "Copy Static : data type mismatch (%1 - %2)"},
        {"Copy Speed", "", "Copy Speed :data type mismatch (%1 - %2)"},
        {"Copy Temp", "Copy TEMP", "Copy Temp : data type mismatch (%1 - %2)"},
    };
    return texts[int(kind)];
}

// The detect codes of measurement and cell agree, or the cell has none to compare.
bool DetectCodesAgree(const k220::MeasDefinition& definition, CDataCell* cell, TransferMessageList& messages) {
    // A value typed in on the route was never detected: the definition carries no detection of
    // the cell's (a manual cell has none, 0), so there is nothing to agree on.
    if (definition.EntryMode() == k220::EntryModeManual)
        return true;
    int32_t measured = 0;
    // A definition whose detect code can't be read counts as agreeing, just like a cell without a
    // detect type; only two known codes can disagree.
    if (!k220::GetSetupDetectCode(definition, measured) || !cell->HasDetectType())
        return true;
    int32_t mapped = 0;
    // The cell numbers its detect types differently from the definition, so its type is translated
    // first and the two codes are compared in the definition's numbering.
    if (!MapCellDetectCode(cell->GetDetectType(), mapped)) {
        AppendCopyFailure(messages, QStringLiteral("Copy Static : unknown detect type %1").arg(measured), cell);
        return false;
    }
    if (mapped != measured) {
        AppendCopyFailure(messages, QStringLiteral("Copy Static : different detect types %1 - %2").arg(measured).arg(mapped), cell);
        return false;
    }
    return true;
}

int CopyStaticValues(StaticKind kind, const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell,
                     int32_t instrumentType, TransferMessageList& messages) {
    const StaticCopyTexts& texts = TextsOf(kind);
    const QString prefix = QString::fromLatin1(texts.prefix);
    // The cell is checked before the buffer because the later messages are attached to it.
    if (!cell) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : pcell = NULL"), nullptr);
        return 0;
    }
    if (!buffer) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : cannot create buffer"), cell);
        return 0;
    }
    const k220::MeasDefinition& definition = setup.body.measurement.params;
    if (!cell->IsStatic()) {
        AppendCopyFailure(messages, QString::fromLatin1(texts.typeMismatch).arg(definition.DataType()).arg(cell->GetDataType()),
             cell);
        return 0;
    }
    k220::PhysicalUnit measuredUnit = k220::UnitCelsius;
    // For temperatures the left side of the condition is already false, so the definition's unit
    // is never read and Celsius stays in place.
    if (kind != StaticKind::Temp && !k220::GetSetupUnit(definition, measuredUnit)) {
        AppendCopyFailure(messages, prefix + QStringLiteral(" : failed to read unit"), cell);
        return 0;
    }
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    double factor = 1.0, offset = 0.0;
    if (!k220::GetUnitConversion(measuredUnit, cellUnit, factor, offset)) {
        AppendCopyFailure(messages,
             prefix + QStringLiteral(" : unit mismatch '%1' - '%2'").arg(UnitToText(measuredUnit), UnitToText(cellUnit)),
             cell);
        return 0;
    }
    if (kind == StaticKind::Static && !DetectCodesAgree(definition, cell, messages))
        return 0;

    // Speed cells store the speed of their own shaft.
    const double valueRatio = kind == StaticKind::Speed && cell->IsSpeed() ? cell->GetSpeedRatioToMachine() : 1.0;
    CellSpeedOfMachine cellSpeed(*cell);
    std::vector<MeasValue> values;
    for (size_t i = 0; i < buffer->records.entries.size(); ++i) {
        const k220::RecordEntry entry = buffer->records.entries[i];
        const uint32_t status = uint32_t(entry.header.status);
        double speed = entry.header.speed;
        // For speeds DBL_MAX in the header means that no speed was measured. The header's speed
        // only decides whether the entry is kept; the stored value still comes from the entry's
        // value list.
        if (kind == StaticKind::Speed) {
            if (speed == DBL_MAX)
                continue;
        } else if (status != 0) {
            // Reporting and filtering are separate steps: a non-zero status is passed to the check
            // with the message list, and the entry may still be kept afterwards.
            CheckEntryStatus(entry, QString::fromLatin1(texts.statusName), messages, cell);
            if (!EntryStatusKeeps(status))
                continue;
        }
        // An entry without values counts as a measured 0 and is converted like any other, while
        // DBL_MAX as first value drops the entry.
        const double first = entry.values.empty() ? 0.0 : entry.values.front();
        if (first == DBL_MAX)
            continue;
        MeasValue value;
        InitMeasValue(value);
        SetMeasValueType(value, 1);
        SetRecordTime(value, EntryTicks(entry.header.recordTime));
        // The unit conversion comes first and the shaft ratio last. With factor 1.8 and offset 32
        // a measured 100 becomes 212; a speed of 1500 with factor 1, offset 0 and ratio 2 is
        // stored as 3000.
        SetMeasValueMain(value, (factor * first + offset) * valueRatio);
        SetMeasValueInstrType(value, instrumentType);
        if (kind != StaticKind::Speed && IsIcpStatus(status))
            SetMeasValueIcpFlag(value, true);
        SetMeasValueInstrMarker(value, k220::GetPhaseSignFlag(entry.header));
        // A speed of 0 is turned into DBL_MAX, the marker for no speed, before it is converted for
        // the cell's shaft.
        if (speed == 0.0)
            speed = DBL_MAX;
        SetMeasValueSpeed(value, cellSpeed(speed));
        values.push_back(value);
    }
    // Having no entry left after filtering is a success, and the cell is not called at all.
    if (values.empty())
        return 1;
    if (cell->AppendStaticValues(values))
        return 1;
    if (kind == StaticKind::Speed)
        AppendCopyFailure(messages, QStringLiteral("Copy Static : store static data failed"), cell);
    return 0;
}

} // namespace

int CopyStatic(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages) {
    return CopyStaticValues(StaticKind::Static, setup, buffer, cell, instrumentType, messages);
}

int CopySpeed(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
              TransferMessageList& messages) {
    return CopyStaticValues(StaticKind::Speed, setup, buffer, cell, instrumentType, messages);
}

int CopyTemp(const k220::MeasSetup& setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
             TransferMessageList& messages) {
    return CopyStaticValues(StaticKind::Temp, setup, buffer, cell, instrumentType, messages);
}
