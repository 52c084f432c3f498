#pragma once

// The row copy that copies and restores move between back-ends: 23 records a row, read by
// one back-end and inserted by another.
#include "database/schema/TblDef.h"
#include "database/sqlite/SqliteDb.h"

#include <QStringList>

#include <vector>

// A row copy always has this many records.
constexpr int kRowCopyRecords = MAX_TABLE_COLUMNS;
// The size of a record that holds NULL.
constexpr int32_t kRowNullSize = -1;

// The records of a row of the table, the table's columns first, each with storage for its
// value (texts, XML and JSON as a QString of type 2); a blob column is first an INT record for
// its length and its index goes to blobColumns. False, the list empty, for an unknown column
// type or storage that cannot be had.
bool PrepareRowRecords(const t_TblDef& table, std::vector<t_ColDef>& row, std::vector<int>& blobColumns);
// The record holds NULL: its storage freed, its size -1.
void SetRowRecordNull(t_ColDef& r);
// The bindings of a row's insert in record order, with the column names: NULL records bound as
// NULL, texts, XML and JSON as text, an empty blob as an empty value.
void RowInsertBindings(const std::vector<t_ColDef>& row, QStringList& names, SqlBindingList& bindings);
