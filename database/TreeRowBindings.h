#pragma once

// The columns of a tree row and of a cell row as one row of a read, shared by the back-ends.
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "database/sqlite/SqliteDb.h"
#include "model/tree/TreeNote.h"

#include <sqltypes.h>

inline SqlBindingList TreeRowBindings(TreeItemRec& r) {
    return {{&r.ID, 4, COLTYPE_INT},
            {&r.Name, 0, COLTYPE_TEXT},
            {&r.Parent, 4, COLTYPE_INT},
            {&r.SortId, 4, COLTYPE_INT},
            {&r.Type, 4, COLTYPE_INT},
            {&r.Speed_Hz, 8, COLTYPE_DOUBLE},
            {&r.Speed_Factor, 8, COLTYPE_DOUBLE},
            {&r.Tacho_Factor, 8, COLTYPE_DOUBLE},
            {&r.Stopped, 4, COLTYPE_INT},
            {&r.IcoId, 4, COLTYPE_INT},
            {&r.Labels, 0, COLTYPE_TEXT},
            {&r.Bands, 0, COLTYPE_TEXT},
            {&r.IgnrInhBands, 0, COLTYPE_TEXT},
            {&r.Groups, 0, COLTYPE_TEXT},
            {&r.XmlParams, 0, COLTYPE_TEXT},
            {&r.Modified, sizeof(SQL_TIMESTAMP_STRUCT), COLTYPE_DATETIME}};
}

inline SqlBindingList CellRowBindings(CellRec& r) {
    return {{&r.ID, 4, COLTYPE_INT},
            {&r.Name, 0, COLTYPE_TEXT},
            {&r.Parent, 4, COLTYPE_INT},
            {&r.DataType, 4, COLTYPE_INT},
            {&r.SortId, 4, COLTYPE_INT},
            {&r.SubType, 4, COLTYPE_INT},
            {&r.MeasConditions, sizeof(MeasParamBlock), COLTYPE_BLOB},
            {&r.Modified, sizeof(SQL_TIMESTAMP_STRUCT), COLTYPE_DATETIME},
            {&r.DbFlags, 4, COLTYPE_INT},
            {&r.LastMeasured, sizeof(SQL_TIMESTAMP_STRUCT), COLTYPE_DATETIME},
            {&r.IntervalType, 4, COLTYPE_INT},
            {&r.Interval, 4, COLTYPE_INT},
            {&r.ToRoute, 4, COLTYPE_INT},
            {&r.RouteEntry, 4, COLTYPE_INT},
            {&r.MaxSeverityId, 4, COLTYPE_INT},
            {&r.GraphView, 0, COLTYPE_TEXT},
            {&r.Labels, 0, COLTYPE_TEXT},
            {&r.Bands, 0, COLTYPE_TEXT},
            {&r.Limits, 0, COLTYPE_TEXT},
            {&r.IgnrInhBands, 0, COLTYPE_TEXT},
            {&r.XmlParams, 0, COLTYPE_TEXT}};
}

// The columns "ID, IDGraph, IDUnitType, TextPosX, TextPosY, Text, ValueX, ValueY, OldType,
// ShowLine" of a graph mark read, and the mark of such a row.
inline SqlBindingList GraphMarkRowBindings(GraphMarkRowRec& r) {
    return {{&r.ID, 4, COLTYPE_INT},          {&r.IDGraph, 4, COLTYPE_INT},
            {&r.IDUnitType, 4, COLTYPE_INT},  {&r.TextPosX, 8, COLTYPE_DOUBLE},
            {&r.TextPosY, 8, COLTYPE_DOUBLE}, {&r.Text, 0, COLTYPE_TEXT},
            {&r.ValueX, 8, COLTYPE_DOUBLE},   {&r.ValueY, 8, COLTYPE_DOUBLE},
            {&r.OldType, 4, COLTYPE_INT},     {&r.ShowLine, 4, COLTYPE_INT}};
}

inline GraphMarkRec GraphMarkFromRow(const GraphMarkRowRec& r, int recordId) {
    GraphMarkRec m;
    m.Text = r.Text;
    m.ID = r.ID;
    m.ValueX = r.ValueX;
    m.ValueY = r.ValueY;
    m.TextPosX = r.TextPosX;
    m.TextPosY = r.TextPosY;
    m.OldType = r.OldType;
    m.ShowLine = (r.ShowLine & 0xFF) != 0;
    m.IDGraph = r.IDGraph;
    m.IDData = recordId;
    m.IDUnitType = r.IDUnitType;
    return m;
}

// The note of a cell note row: only these come from the row; type and confirmation stay those
// of a new note.
inline TreeNoteRec CellNoteFromRow(const NoteRowRec& row) {
    TreeNoteRec note;
    InitTreeNoteRecord(note);
    note.id = row.Id;
    note.text = row.Text;
    note.time = SqlTimestampToFileTime(row.Time);
    note.treeId = row.OwnerId;
    return note;
}
