#pragma once

#include "database/schema/TblDef.h"

#include <QString>

#include <vector>

// The key field of a table definition or a field list: its first column of type 1. False when
// there is none.
bool GetKeyFieldName(const t_TblDef& table, QString& name);
bool GetKeyFieldName(const std::vector<t_ColDef>& fields, QString& name);

// Frees each record's value (a QString for types 2, 8 and 9, raw storage for the others) and
// empties the list.
void ClearFieldValueList(std::vector<t_ColDef>& fields);

// Storage for a field list value: raw bytes freed by ClearFieldValueList, null when they cannot
// be had.
void* AllocFieldStorage(size_t bytes);
