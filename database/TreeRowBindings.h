#pragma once

// The columns of a tree row and of a cell row as one row of a read or a write, shared by the
// back-ends.
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/SqliteDb.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeNote.h"

#include <sqltypes.h>

#include <cfloat>

// The id of the item's parent, 0 without one.
inline int32_t ParentIdOf(const I_TreeItem* item) {
    if (const I_TreeItem* parent = item->GetParent())
        if (const I_DB_TreeItem* dbParent = parent->AsDbItem())
            return dbParent->GetId();
    return 0;
}

// A negative speed means none, except the two markers that keep their meaning.
inline double StoredSpeed(double speedHz) {
    if (speedHz < 0 && speedHz != -DBL_MAX && speedHz != -1000000.0)
        return DBL_MAX;
    return speedHz;
}

// A cell's row as its insert or its update writes it, the values taken from the cell, the
// modification time now. The bindings point into the object, which stays where it is made.
struct CellWriteRow {
    explicit CellWriteRow(CDataCell* cell)
        : name(cell->GetName()), texts(cell->GetXmlTexts(false)), ignored(cell->GetIgnoredInheritedBands()),
          parentId(ParentIdOf(cell)), dataType(cell->GetDataType()), sortId(cell->GetSortId()),
          subType(cell->GetSubType()), dbFlags(cell->GetDbFlags()), intervalType(cell->GetIntervalType()),
          interval(cell->GetInterval()), toRoute(cell->GetToRoute()), routeEntry(cell->GetRouteEntry()),
          severity(cell->GetSeverityId()), lastMeasured(SystemTimeToSqlTimestamp(cell->GetLastMeasured())),
          modified(GetLocalSqlTimestamp()) {
        cell->GetMeasParamBlock(block);
    }
    CellWriteRow(const CellWriteRow&) = delete;
    CellWriteRow& operator=(const CellWriteRow&) = delete;

    // Name, Parent, DataType, SortId, SubType, MeasConditions, DbFlags, LastMeasured,
    // IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, Labels, Bands, Limits,
    // IgnrInhBands, XmlParams, Modified.
    SqlBindingList Bindings() {
        return {{&name, 0, COLTYPE_TEXT},
                {&parentId, 4, COLTYPE_INT},
                {&dataType, 4, COLTYPE_INT},
                {&sortId, 4, COLTYPE_INT},
                {&subType, 4, COLTYPE_INT},
                {&block, sizeof(MeasParamBlock), COLTYPE_BLOB},
                {&dbFlags, 4, COLTYPE_INT},
                {&lastMeasured, sizeof lastMeasured, COLTYPE_DATETIME},
                {&intervalType, 4, COLTYPE_INT},
                {&interval, 4, COLTYPE_INT},
                {&toRoute, 4, COLTYPE_INT},
                {&routeEntry, 4, COLTYPE_INT},
                {&severity, 4, COLTYPE_INT},
                {&texts.Labels, 0, COLTYPE_TEXT},
                {&texts.Bands, 0, COLTYPE_TEXT},
                {&texts.Limits, 0, COLTYPE_TEXT},
                {&ignored, 0, COLTYPE_TEXT},
                {&texts.XmlParams, 0, COLTYPE_TEXT},
                {&modified, sizeof modified, COLTYPE_DATETIME}};
    }
    static constexpr int kColumns = 19;

    QString name;
    CellXmlTexts texts;
    QString ignored;
    int32_t parentId, dataType, sortId, subType, dbFlags, intervalType, interval, toRoute, routeEntry,
        severity;
    SQL_TIMESTAMP_STRUCT lastMeasured, modified;
    MeasParamBlock block{};
};

// A tree note's row as its insert or update writes it: "Time, ConfirmTime, Text, Type,
// Confirm, XmlData", then the item's id (an insert's TreeId) or the note's (an update's ID).
// The bindings point into the object and the note, which stay where they are.
struct TreeNoteWriteRow {
    TreeNoteWriteRow(I_DB_TreeItem* item, TreeNoteRec& note)
        : time(FileTimeToSqlTimestamp(note.time)), confirmTime(FileTimeToSqlTimestamp(note.confirmTime)),
          xml(TreeNoteToXmlData(note)), itemId(item->GetId()), noteId(note.id), insert(note.id <= 0),
          m_Note(note) {}
    TreeNoteWriteRow(const TreeNoteWriteRow&) = delete;
    TreeNoteWriteRow& operator=(const TreeNoteWriteRow&) = delete;

    SqlBindingList Bindings() {
        return {{&time, 16, COLTYPE_DATETIME},
                {&confirmTime, 16, COLTYPE_DATETIME},
                {&m_Note.text, 0, COLTYPE_TEXT},
                {&m_Note.type, 4, COLTYPE_INT},
                {&m_Note.confirm, 4, COLTYPE_INT},
                {&xml, 0, COLTYPE_TEXT},
                {insert ? &itemId : &noteId, 4, COLTYPE_INT}};
    }

    SQL_TIMESTAMP_STRUCT time;
    SQL_TIMESTAMP_STRUCT confirmTime;
    QString xml;
    int32_t itemId;
    int32_t noteId;
    const bool insert;

private:
    TreeNoteRec& m_Note;
};

// A new cell's own data table, unless the database keeps the rows of all cells in shared tables.
inline void CreateCellDataTable(I_Db& db, CDataCell* cell) {
    if (db.UsesSharedTables())
        return;
    t_TblDef table;
    if (cell->IsStatic()) {
        table = Tbl_Cell_Stat_Template;
        table.name = db.GetStatTableName(cell);
    } else if (cell->IsDynamic()) {
        table = Tbl_Cell_Dyn_Template;
        table.name = db.GetDynTableName(cell);
    }
    if (!table.name.isEmpty())
        db.CreateOrAlterTable(table, 0);
}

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
