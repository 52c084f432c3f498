#pragma once

#include "database/schema/TblDef.h"

#include <functional>
#include <vector>

class I_Db;

// Appends the tables of the database's schema in creation order: the 31 fixed tables, then,
// in the per-cell layout (route format 0), each cell's own statistic table or else its own
// dynamic table where one exists. Without a version row only the fixed tables. False where a
// read failed: the list is then not the database's.
bool CollectSchemaTables(I_Db& db, std::vector<t_TblDef>& tables);

// At least one column of the table is indexed.
bool HasIndexedColumn(const t_TblDef& table);

// The pause after an unreadable version row; tests replace it. Null restores the sleep.
void SetSchemaPauseFunction(std::function<void(int ms)> pause);
