#pragma once

// What the lines of the record buffers (spectrum, time and orbit records) do alike: making
// their record the active one, the confirmation time of its cell and the description of the
// line for the labels stored with the record.
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/RecordLabels.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"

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
