/*
 * Deletes the rows of a branch or a cell, and moves the cells' own data tables into the shared
 * ones, through functions that the back-end passes in. DeleteBranchRows works down the tree by
 * calling each child's own DeleteFromDb before it removes the branch's row. DeleteCellDataRows
 * removes data and notes ahead of the cell's row. MoveCellsToSharedTables drops a cell's table
 * only after the statement that copies its rows has run.
 */
#include "database/TreeRowDeletes.h"

#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "database/I_Db.h"
#include "database/schema/SchemaTables.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

bool DeleteBranchRows(I_Db& db, CBranch* item, I_InfoWnd* progress, double from, double to,
                      const RowStatement& exec) {
    if (!item || item == db.GetTreeRoot())
        return false;
    const uint64_t children = item->GetChildCount();
    if (children > 0) {
        // Each child gets an equal part of the range: from 0 to 100 with four children it is 25,
        // and the third child covers 50 to 75. The count is taken once because it shrinks in the
        // loop.
        const double share = (to - from) / double(children);
        // Takes child 0 every time and relies on a successful DeleteFromDb to remove that child
        // from the branch; the loop would not end otherwise.
        while (item->GetChildCount() > 0) {
            auto* child = dynamic_cast<I_DB_TreeItem*>(item->GetChild(0));
            if (!child)
                return false;
            if (progress)
                progress->SetInfoTextAndValue(FormatString("%2.1f%% - %s", from, GetTreeItemPath(item, true)),
                                              from);
            if (!child->DeleteFromDb(progress, from, from + share))
                return false;
            from += share;
        }
    }
    // A row that stays must keep its branch: the caller destroys the object on true.
    if (!exec(FormatString("DELETE FROM %s WHERE Id = %d;", Tbl_Tree.name, item->GetId())))
        return false;
    // The branch's row is gone by now, so the results of these deletes do not change the return
    // value.
    for (const t_TblDef* table : {&Tbl_Tree_Sensors, &Tbl_TreeNotes, &Tbl_Tree_Bearings})
        exec(FormatString("DELETE FROM %s WHERE TreeId = %d;", table->name, item->GetId()));
    // IsBranch keeps apart a branch and a cell that have the same id in this table.
    exec(FormatString("DELETE FROM %s WHERE CellId = %d AND IsBranch = %d;", Tbl_CellBands.name,
                      item->GetId(), 1));
    return true;
}

bool DeleteCellDataRows(I_Db& db, CDataCell* cell, const RowStatement& exec, const RowStatement& dropTable) {
    if (!cell)
        return false;
    const bool shared = db.UsesSharedTables();
    const QString deleteRows = QStringLiteral("DELETE FROM %s WHERE CellId = %d;");
    // Stays true for a cell of none of the types below: there is no data to delete, but its notes
    // and row still go. A failed step skips those after it, so the cell's row remains and the
    // delete can be tried again.
    bool ok = true;
    if (cell->IsStatic())
        ok = shared ? exec(FormatString(deleteRows, db.GetStatTableName(cell), cell->GetId()))
                    : dropTable(db.GetStatTableName(cell));
    else if (cell->IsDynamic())
        ok = shared ? exec(FormatString(deleteRows, db.GetDynTableName(cell), cell->GetId()))
                    : dropTable(db.GetDynTableName(cell));
    else if (cell->IsRecord())
        ok = exec(FormatString(deleteRows, Tbl_Records.name, cell->GetId()));
    else if (cell->IsBinType())
        ok = exec(FormatString(deleteRows, Tbl_Cell_Bin.name, cell->GetId()));
    // Notes left behind would be read by a new cell given the freed id.
    return ok && exec(FormatString(deleteRows, Tbl_CellNotes.name, cell->GetId())) &&
           exec(FormatString("DELETE FROM %s WHERE Id = %d;", Tbl_Cell.name, cell->GetId()));
}

// The statement that moves the rows of a cell's own data table into the shared one.
static QString MoveToSharedTableSql(const t_TblDef& own, const QString& shared, int32_t cellId,
                                    const std::function<QString(const QString&)>& ident) {
    QStringList columns;
    QStringList sources;
    for (const t_ColDef& c : own.cols) {
        // ID is skipped because the tables of two cells can hold the same ids, CellId because the
        // statement supplies it as a constant. For cell 7 with the columns A and B, the select
        // part reads SELECT 7, own.A,own.B FROM own.
        if (c.name == QLatin1String("ID") || c.name == QLatin1String("CellId"))
            continue;
        columns << ident(c.name);
        sources << own.name + QLatin1Char('.') + ident(c.name);
    }
    return FormatString("INSERT INTO %s ( CellId, %s ) SELECT %d, %s FROM %s;", shared,
                        columns.join(QLatin1Char(',')), cellId, sources.join(QLatin1Char(',')), own.name);
}

void MoveCellsToSharedTables(I_Db& db, I_InfoWnd* progress, const SharedTableMoves& moves) {
    auto* root = db.GetTreeRoot();
    if (!root)
        return;
    std::vector<CDataCell*> cells;
    root->CollectCells(cells);
    const int count = int(cells.size());
    const bool began = !db.IsInTransaction() && db.BeginTransaction();
    for (int f = 0; f < count; ++f) {
        // The value is a percentage of the cells already passed: index 3 of 12 reports 25.
        if (progress)
            progress->SetInfoValue(double(f) * 100.0 / double(count));
        CDataCell* cell = cells[size_t(f)];
        if (!cell)
            continue;
        if (progress)
            progress->SetInfoText(GetTreeItemPath(cell, true));
        // Committed every ten cells, so that no transaction grows without bound.
        if (f % 10 == 0 && db.IsInTransaction()) {
            db.CommitTransaction();
            db.BeginTransaction();
        }
        t_TblDef shared;
        t_TblDef own;
        if (cell->IsStatic()) {
            shared = Tbl_Cell_Stats;
            own = Tbl_Cell_Stat_Template;
            own.name = db.GetCellStatTableName(cell);
        } else if (cell->IsDynamic()) {
            shared = Tbl_Cell_Dyns;
            own = Tbl_Cell_Dyn_Template;
            own.name = db.GetCellDynTableName(cell);
        } else {
            continue;
        }
        // Without a table of its own the cell has nothing to move, as after an earlier run that
        // moved it.
        if (!moves.ownTableExists(own.name))
            continue;
        // The shared table must exist before the insert. The cell's own table is altered too,
        // because the statement names every column of the template and an older table may lack
        // some.
        db.CreateOrAlterTable(shared, 0);
        db.CreateOrAlterTable(own, 0);
        // Dropping the table after a failed insert would lose the cell's rows.
        if (moves.exec(MoveToSharedTableSql(own, shared.name, cell->GetId(), moves.ident)))
            moves.dropTable(own.name);
    }
    if (began)
        db.CommitTransaction();
}
