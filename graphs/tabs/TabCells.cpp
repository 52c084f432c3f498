// Cells on pages and the operations over their graph windows (placeholder bodies until they
// are built).
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd.h"

uint32_t CTab::OnDragOver(const QString&, const QByteArray&, uint32_t, POINT) {
    return DROPEFFECT_NONE;
}
bool CTab::OnDrop(const QString&, const QByteArray&, uint32_t, POINT) {
    return false;
}
uint32_t CTab::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point) {
    return OnDragOver(format, data, keyState, point);
}
bool CTab::Drop(const QString& format, const QByteArray& data, uint32_t effect, POINT point) {
    return OnDrop(format, data, effect, point);
}

void CTab::ShowCells(const std::vector<CDataCell*>&, std::vector<IGraphWnd*>*) {}
void CTab::ShowActualValues(const std::vector<CDataCell*>&, std::vector<IGraphWnd*>*) {}
void CTab::RemoveAllWindowsInTransaction() {}

IGraphWnd* CTab::GetFocusedGraph() {
    return nullptr;
}

IGraphWnd* CTab::GetFirstGraph() {
    for (ITabWnd* w : windows)
        if (w->IsGraphWindow())
            return static_cast<IGraphWnd*>(w);
    return nullptr;
}

IGraphWnd* CTab::FindOnlyGraphOfCell(CDataCell*) {
    return nullptr;
}

void CTab::CollectGraphs(std::vector<IGraphWnd*>& out) {
    for (ITabWnd* w : windows)
        if (w->IsGraphWindow())
            out.push_back(static_cast<IGraphWnd*>(w));
}

void CTab::RebuildGraphs(int, int) {}
void CTab::RebuildGraphsOfCell(CDataCell*) {}
void CTab::RemoveWindowsOfCell(CDataCell*, bool) {}
void CTab::InvalidateGraphs() {}
int CTab::SetCursorValueInOthers(IGraphWnd*, double) {
    return 0;
}
void CTab::SyncCursorToOthers(IGraphWnd*, ICCursor*) {}
void CTab::SyncTimeCursorToOthers(IGraphWnd*, double) {}
void CTab::SetCursorValueInAll(double) {}
void CTab::SetCursorValueInOne(IGraphWnd*, double) {}
void CTab::AlignCursors() {}
void CTab::FocusNextWindow(ITabWnd*) {}
void CTab::FocusPreviousWindow(ITabWnd*) {}
void CTab::FocusNextFromFocused() {}

void CTab::OnWindowDestroyed(ITabWnd* window) {
    RemoveWindow(window);
}

void CGraphTabCtrl::RebuildAllGraphs(int, int) {}
void CGraphTabCtrl::RebuildGraphsOfCell(CDataCell*) {}
bool CGraphTabCtrl::RefreshAllGraphs() {
    return false;
}
void CGraphTabCtrl::ResetAllGraphViews() {}
bool CGraphTabCtrl::SaveViewOfCell(CDataCell*) {
    return false;
}
void CGraphTabCtrl::RemoveWindowsOfCell(CDataCell*, bool) {}
bool CGraphTabCtrl::CopyActivePageToClipboard() {
    return false;
}

IGraphWnd* CGraphPane::GetActiveGraph() {
    return nullptr;
}
void CGraphPane::RemoveWindowsOfCellKeepView(CDataCell*) {}
void CGraphPane::FocusGraphsOfCell(CDataCell*) {}
