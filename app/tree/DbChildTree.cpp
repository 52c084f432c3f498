// The database window's tree services, over its tree window.
#include "app/DbChild.h"
#include "app/route/RouteList.h"
#include "app/route/RouteWnd.h"
#include "app/tree/DBTree.h"
#include "app/tree/DbTreeMenu.h"
#include "app/tree/TreeClipboard.h"
#include "database/I_Db.h"

// Passes requests to the database window on to its tree window, which may be null.
// ReleaseTreeViews and ReattachTreeViews form a pair around a time when the views must not hold
// rows or routes: the first lets go of them, the second fills them again.
void CDBChild::FillTreeFromRoot() {
    if (m_pTree)
        m_pTree->ReloadRows();
}

void CDBChild::ReleaseTreeViews() {
    DetachDataList();
    if (m_pTree)
        m_pTree->ReleaseRows();
    if (m_pRouteWnd)
        m_pRouteWnd->GetRouteList()->ReleaseRoutes();
}

void CDBChild::ReattachTreeViews() {
    // The tree needs a database with a root, but the route list is reloaded even without one.
    if (m_pTree && m_pDb && m_pDb->GetTreeRoot())
        m_pTree->AttachRoot(m_pDb->GetTreeRoot());
    if (m_pRouteWnd)
        m_pRouteWnd->GetRouteList()->ReloadRoutes();
}

void CDBChild::RepaintTree() {
    if (m_pTree)
        m_pTree->viewport()->update();
}

bool CDBChild::SelectTreeItem(I_DB_TreeItem* item) {
    return m_pTree && m_pTree->SelectItem(item);
}

void CDBChild::RefillDataListFromTree() {
    if (m_pTree)
        m_pTree->UpdateDataList();
}

void CDBChild::GetSelectedTreeItems(std::vector<I_DB_TreeItem*>& items) const {
    // Cleared first, so that without a tree the caller gets an empty list and not its old entries.
    items.clear();
    if (m_pTree)
        m_pTree->GetSelectedDbItems(items);
}

I_DB_TreeItem* CDBChild::GetCurrentTreeItem() const {
    return m_pTree ? m_pTree->GetCurrentDbItem() : nullptr;
}

bool CDBChild::CanTreeCopy() const {
    return m_pTree && m_pTree->CanCopySelection();
}

bool CDBChild::CanTreePaste() const {
    // An empty clipboard settles the answer before the tree is asked.
    return m_pTree && g_TreeClipboard.mode != TreeClipboard::kNone && m_pTree->CanPaste();
}

bool CDBChild::CanTreeMultigraph() const {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    // An empty selection, which is also what a null tree gives, never reaches CanCreateMultigraph.
    return !items.empty() && CanCreateMultigraph(items);
}

bool CDBChild::CanTreeCopyProperties() const {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    return IsSinglePropertyCopySource(items);
}
