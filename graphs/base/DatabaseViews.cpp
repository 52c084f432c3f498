#include "graphs/base/DatabaseViews.h"

#include "controls/GraphHost.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbTransaction.h"
#include "graphs/base/GraphWnd.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"

void RefreshDatabaseViews(IGraphWnd* window, CDataCell*) {
    IGraphHost* host = window ? window->GetOwnerTab() : nullptr;
    if (!host)
        return;
    // The list shows the window's active cell; the tree's states change with any cell.
    host->RefreshDataList();
    host->RefreshTreeStates();
    host->InvalidateTree(true);
}

QString StoreEvaluatedCells(const std::vector<CDataCell*>& cells, bool kept) {
    if (cells.empty() || !cells.front())
        return {};
    // A lock held elsewhere is waited for once by the stores and the reads of the states.
    const SaveWaitBound lockWait(cells.front()->GetDb());
    EvaluatedNotStored notStored;
    StoreEvaluatedRows(cells, kept, notStored);
    QString text = EvaluatedNotStoredText(notStored);
    if (!text.isEmpty() && lockWait.RanOut())
        text += QStringLiteral("\n\n") + g_strDb.DataBusy;
    return text;
}

QString StoreRowsAfterEvaluation(I_Db* db, const std::vector<CDataCell*>& cells,
                                 const std::function<bool()>& evaluate) {
    // A lock held elsewhere is waited for once by the evaluation and the stores after it.
    const SaveWaitBound lockWait(db);
    const bool kept = evaluate();
    return StoreEvaluatedCells(cells, kept);
}

QString EvaluateCellsAndStoreRows(I_Db* db, const std::vector<CDataCell*>& cells) {
    if (!db)
        return {};
    // The cells of an evaluation the file did not keep are named in the answer, not by the
    // progress window as well.
    return StoreRowsAfterEvaluation(db, cells,
                                    [&] { return RecalculateCellsWithProgress(db, &cells, false); });
}

void TellEvaluationNotStored(QWidget* parent, const QString& text) {
    if (!text.isEmpty())
        platform::ui::ShowMessageBox(parent, text, g_strCommon.Warning,
                                     platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
}
