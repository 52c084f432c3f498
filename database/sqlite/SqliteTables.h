#pragma once

#include "database/schema/TblDef.h"

class CSqliteDb;

// Tables of a SQLite database made from their schema objects. Each gives 1 on success and 0
// on failure, as the database object's operations of the same names do.

// Creates a missing table with every column, or adds to an existing one the columns it lacks,
// at the end in definition order; a missing identity column rebuilds the table under a
// savepoint. Stored columns are never dropped or changed; 0 where a statement failed, the stored
// columns unread included. The upgrade flag means nothing here.
int CreateOrAlterTable(CSqliteDb& db, const t_TblDef& table, int upgradeFlag);

// The one index "idx_<table>" over the table's flagged columns, when it is missing; a table
// without flagged columns gives 1 and creates nothing.
int CreateTableIndexes(CSqliteDb& db, const t_TblDef& table);

// The owner lookups' indexes "idx_<table>_<owner column in lower case>" (first of them
// "idx_Tbl_Cell_Dyns_cellid"), on the tables that exist, when missing.
int CreateCellIdIndexes(CSqliteDb& db);
