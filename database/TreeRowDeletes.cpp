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
        const double share = (to - from) / double(children);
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
    for (const t_TblDef* table : {&Tbl_Tree_Sensors, &Tbl_TreeNotes, &Tbl_Tree_Bearings})
        exec(FormatString("DELETE FROM %s WHERE TreeId = %d;", table->name, item->GetId()));
    exec(FormatString("DELETE FROM %s WHERE CellId = %d AND IsBranch = %d;", Tbl_CellBands.name,
                      item->GetId(), 1));
    return true;
}

bool DeleteCellDataRows(I_Db& db, CDataCell* cell, const RowStatement& exec, const RowStatement& dropTable) {
    if (!cell)
        return false;
    const bool shared = db.UsesSharedTables();
    const QString deleteRows = QStringLiteral("DELETE FROM %s WHERE CellId = %d;");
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
    return ok && exec(FormatString("DELETE FROM %s WHERE Id = %d;", Tbl_Cell.name, cell->GetId()));
}
