#pragma once

// The deletes of a branch's and of a cell's rows, the same statements on every back-end.
#include <QString>

#include <functional>

struct t_TblDef;

class CBranch;
class CDataCell;
class I_Db;
class I_InfoWnd;

// Runs one statement of the back-end; true when it ran.
using RowStatement = std::function<bool(const QString& sql)>;

// The branch's children first (each through its own delete), then its row and the rows that
// hang on it: sensors, notes, bearings and its bands. False, with the row kept, when a child or
// the row's delete fails; never the tree's root.
bool DeleteBranchRows(I_Db& db, CBranch* item, I_InfoWnd* progress, double from, double to,
                      const RowStatement& exec);
// The cell's data (its own table dropped by dropTable, which ignores a table never made, or
// its rows of the shared table), then its row.
bool DeleteCellDataRows(I_Db& db, CDataCell* cell, const RowStatement& exec, const RowStatement& dropTable);

// How a back-end moves the cells' own data tables into the shared ones: exec runs a statement,
// dropTable drops a table, ownTableExists asks for one, ident writes a column name.
struct SharedTableMoves {
    RowStatement exec;
    RowStatement dropTable;
    RowStatement ownTableExists;
    std::function<QString(const QString&)> ident;
};
// Every loaded cell's own table into the shared one, the cell's id into CellId, ten cells a
// transaction (when none is open); a table whose rows did not all move stays.
void MoveCellsToSharedTables(I_Db& db, I_InfoWnd* progress, const SharedTableMoves& moves);
