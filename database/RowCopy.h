#pragma once

// The row copy that copies and restores move between back-ends: 23 records a row, read by
// one back-end and inserted by another.
#include "database/schema/TblDef.h"
#include "database/sqlite/SqliteDb.h"

#include <QStringList>

#include <functional>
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
// The blob columns of a row read with their lengths first: each a record of its stored bytes,
// read by readBlob(record, length) into the record's new storage; NULL stays NULL, no bytes an
// empty record. False, the list cleared, when storage cannot be had or a read fails.
bool ReadRowBlobs(std::vector<t_ColDef>& row, const std::vector<int>& blobColumns,
                  const std::function<bool(t_ColDef& record, int32_t length)>& readBlob);
// The ids of a table's count rows into ids through query(first, rows), which reads up to rows
// ids and sets rows to those read; noMemory reports ids that cannot be held. False, ids empty,
// when they cannot be had.
bool ReadRowIds(std::vector<int32_t>& ids, int count,
                const std::function<bool(int32_t* first, uint64_t& rows)>& query,
                const std::function<void()>& noMemory);
