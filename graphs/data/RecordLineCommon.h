#pragma once

// What the lines of the record buffers (spectrum, time and orbit records) do alike: making
// their record the active one, the confirmation time of its cell and the description of the
// line for the labels stored with the record.
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrUnits.h"
#include "graphs/common/ProgramSpeedUnit.h"
#include "graphs/data/RecordLabels.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <QString>

#include <cfloat>
#include <vector>

// The record's vector becomes the buffer's active vector and its cell the graph's active
// cell; false without either. The caller then makes the record the vector's current one.
template <class Buffer, class Vector> bool ActivateRecordVector(Buffer* buffer, Vector* vector) {
    if (!buffer || !vector)
        return false;
    buffer->SetActiveVector(vector);
    if (GraphParams* params = buffer->GetParams(); params && vector->GetCell())
        params->ActiveCell = vector->GetCell()->GetId();
    return true;
}

// The cell's confirmation time, when the line has a buffer and a cell and the time is set.
inline bool RecordCellConfirmTime(bool hasBuffer, CDataCell* cell, double& ms) {
    if (!hasBuffer || !cell)
        return false;
    const double t = cell->GetConfirmTime();
    if (!(t > 0.0 && t < DBL_MAX))
        return false;
    ms = t;
    return true;
}

// The part of a line's label description every record line fills alike.
inline RecordLabelLine DescribeRecordLabelLine(CDataCell* cell, int32_t recordId, int32_t lineType,
                                               std::vector<CMovableLabel*>* labels, ILabelOwner* owner,
                                               const k220::PhysicalUnit& displayUnit) {
    RecordLabelLine line;
    line.Db = cell ? cell->GetDb() : nullptr;
    line.Cell = cell;
    line.RecordId = recordId;
    line.LineType = lineType;
    line.MovableLabels = labels;
    line.Owner = owner;
    line.DisplayYUnit = displayUnit;
    return line;
}

// The stored user labels are shown: by the view's "DisplayUserLabel" when it is not negative,
// else by the program setting.
inline bool ShowsStoredUserLabels(const GraphView* view) {
    if (view && view->DisplayUserLabel >= 0)
        return view->DisplayUserLabel != 0;
    return g_UserGlobalSettings.DisplayUserLabel != 0;
}

// A speed in Hz in the unit: unchanged when no conversion exists.
inline double SpeedHzInUnit(double hz, const k220::PhysicalUnit& unit) {
    double factor = 1.0;
    double offset = 0.0;
    if (!k220::GetUnitConversion(k220::UnitHz, unit, factor, offset))
        return hz;
    return hz * factor + offset;
}

// "Speed", the record's speed in the program's speed unit with "ValPrec" digits and the
// unit's text; empty for a speed below 0 or unset (DBL_MAX).
inline QString SpeedItemText(double hz) {
    if (!(hz >= 0.0 && hz < DBL_MAX))
        return QString();
    const k220::PhysicalUnit unit = ProgramSpeedUnit();
    return g_strUnits.SpeedShort + QStringLiteral(" ") +
           FormatValueText(SpeedHzInUnit(hz, unit), g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") +
           UnitToText(unit);
}

// Where a legend of several cells starts: the cell's measuring point when every cell sits on
// one and the same machine, else the cell's machine.
inline I_DB_TreeItem* LegendAnchor(CDataCell* cell, const std::vector<CDataCell*>& cells) {
    CBranch* machine = nullptr;
    bool same = true;
    for (CDataCell* entry : cells) {
        CBranch* m = entry ? entry->GetMachine() : nullptr;
        if (!m || (machine && m != machine)) {
            same = false;
            break;
        }
        machine = m;
    }
    return same ? static_cast<I_DB_TreeItem*>(cell->GetMeasPoint())
                : static_cast<I_DB_TreeItem*>(cell->GetMachine());
}
