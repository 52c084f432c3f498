// The views that follow the tree's selection: the preview and current-value tabs, the
// record list, the ribbon's graph menus and the tabs built from groups of cells.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd.h"
#include "model/cells/DataCell.h"

void CDBTree::UpdateGraphsForSelection(bool ensurePreview) {
    (void)ensurePreview;
}
void CDBTree::RefreshPreview() {}
void CDBTree::ResetGraphTabs() {}
void CDBTree::ForgetPreviewCell(CDataCell* cell) {
    (void)cell;
}
void CDBTree::ForgetPreviewCellOf(IDbGraphWnd* graph) {
    (void)graph;
}
void CDBTree::ShowItemsInPreview(const std::vector<I_DB_TreeItem*>& items) {
    (void)items;
}
void CDBTree::UpdateGraphRibbonMenus() {}
std::vector<CDBTree::CursorMenuEntry>
CDBTree::BuildCursorMenuEntries(const std::vector<std::pair<int, QString>>& kinds) {
    (void)kinds;
    return {};
}
void CDBTree::UpdateTabSeverityIcons() {}
void CDBTree::RefreshNotesTab() {}
std::vector<std::vector<CDataCell*>> CDBTree::SplitIntoGraphBatches(std::vector<CDataCell*> cells) {
    (void)cells;
    return {};
}
CTab* CDBTree::BuildGraphTabForCells(const QString& tabName, int& tabCounter, std::vector<CDataCell*> cells,
                                     std::vector<CTab*>& newTabs, std::vector<IGraphWnd*>& created,
                                     bool noStart) {
    (void)tabName, (void)tabCounter, (void)cells, (void)newTabs, (void)created, (void)noStart;
    return nullptr;
}
CGraphTabCtrl* CDBTree::GetGraphTabCtrl() const {
    return m_pOwner ? m_pOwner->GetGraphTabCtrl() : nullptr;
}
IGraphWnd* CDBTree::GetActiveGraphWindow() const {
    return nullptr;
}
void CDBTree::FocusNextGraphWindow() {}
bool CDBTree::ActivateGraphTab(int index) {
    (void)index;
    return false;
}
