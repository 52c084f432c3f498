// The database window's services over its graph pane: the tab control, its pages and the
// graph windows on them.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd.h"

CGraphTabCtrl* CDBChild::GetGraphTabCtrl() const {
    return m_pPane ? m_pPane->GetTabCtrl() : nullptr;
}

IDbGraphWnd* CDBChild::GetActiveGraphWindow() const {
    return nullptr;
}

void CDBChild::UpdateTreeGraphsForSelection(bool clear) {
    if (m_pTree)
        m_pTree->UpdateGraphsForSelection(clear);
}

bool CDBChild::OpenPageSet(Protocol* pageSet) {
    (void)pageSet;
    return false;
}
bool CDBChild::OpenActualPage() {
    return false;
}
bool CDBChild::CloseActualPage() {
    return false;
}
void CDBChild::CloseFastviewPage() {}
void CDBChild::RelayoutActivePage() {}
bool CDBChild::ActivatePage(int index) {
    (void)index;
    return false;
}
bool CDBChild::IsGraphWindowOnActivePage(IDbGraphWnd* graph) const {
    (void)graph;
    return false;
}
void CDBChild::GetActivePageGraphWindows(std::vector<IDbGraphWnd*>& windows) const {
    windows.clear();
}
bool CDBChild::IsActivePageUserPage() const {
    return false;
}
bool CDBChild::IsActivePageAutoCreated() const {
    return false;
}
bool CDBChild::IsActivePageStacked() const {
    return false;
}
bool CDBChild::CanActivePagePrint() const {
    return false;
}
bool CDBChild::IsActivePageDataViewer() const {
    return false;
}
bool CDBChild::IsActualPageOpen() const {
    return false;
}
bool CDBChild::IsTreeGraphTypeSwitchOn() const {
    return m_pTree && m_pTree->HasGraphTypes();
}
