/*
 * Gives the tests one list of field addresses that serves both directions of a Tbl_Cell row: the
 * insert takes its values from it and the select fills the record through it. Column text, binding
 * list and placeholders are matched by position alone, so a column added or moved in one of them
 * must be changed in all three.
 */
#pragma once

// The Tbl_Cell row of a cell written and read through CSqliteDb with every column bound.
#include "database/DbRecords.h"
#include "database/sqlite/SqliteDb.h"

#include <QString>

namespace dbtest {

// Both statements splice this text in, so writing and reading share one column order.
inline const char* const kCellColumns =
    "ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, "
    "LastMeasured, IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, "
    "GraphView, Labels, Bands, Limits, IgnrInhBands, XmlParams";

// The entries point into r, so r must outlive the list. The blob entry also fixes the address and
// size that MeasConditions has at this moment.
inline SqlBindingList RowBindings(CellRec& r) {
    return {{&r.ID, 4, COLTYPE_INT},
            {&r.Name, 0, COLTYPE_TEXT},
            {&r.Parent, 4, COLTYPE_INT},
            {&r.DataType, 4, COLTYPE_INT},
            {&r.SortId, 4, COLTYPE_INT},
            {&r.SubType, 4, COLTYPE_INT},
            {r.MeasConditions.data(), r.MeasConditions.size(), COLTYPE_BLOB},
            {&r.Modified, sizeof r.Modified, COLTYPE_DATETIME},
            {&r.DbFlags, 4, COLTYPE_INT},
            {&r.LastMeasured, sizeof r.LastMeasured, COLTYPE_DATETIME},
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

// The row is taken by value because RowBindings needs a record it may write to.
inline bool WriteRow(CSqliteDb& db, CellRec row) {
    return db.ExecuteBound(
               QStringLiteral("INSERT INTO Tbl_Cell(%1) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                   .arg(QString::fromLatin1(kCellColumns)),
               RowBindings(row)) == 1;
}

inline bool ReadRow(CSqliteDb& db, int32_t id, CellRec& row) {
    return db.QueryRow(QStringLiteral("SELECT %1 FROM Tbl_Cell WHERE ID = %2")
                           .arg(QString::fromLatin1(kCellColumns))
                           .arg(id),
                       RowBindings(row));
}

} // namespace dbtest
