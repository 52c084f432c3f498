#include "graphs/base/DatabaseViews.h"

#include "controls/GraphHost.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphWnd.h"
#include "model/alarms/CellReevaluation.h"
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
    EvaluatedNotStored notStored;
    StoreEvaluatedRows(cells, kept, notStored);
    return EvaluatedNotStoredText(notStored);
}

QString EvaluateCellsAndStoreRows(I_Db* db, const std::vector<CDataCell*>& cells) {
    if (!db)
        return {};
    // The cells of an evaluation the file did not keep are named in the answer, not by the
    // progress window as well.
    return StoreEvaluatedCells(cells, RecalculateCellsWithProgress(db, &cells, false));
}

void TellEvaluationNotStored(QWidget* parent, const QString& text) {
    if (!text.isEmpty())
        platform::ui::ShowMessageBox(parent, text, g_strCommon.Warning,
                                     platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
}
