// The database window's services over its graph pane: the tab control, its pages and the
// graph windows on them.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

// Null while there is no pane, so callers test the result before using it.
CGraphTabCtrl* CDBChild::GetGraphTabCtrl() const {
    return m_pPane ? m_pPane->GetTabCtrl() : nullptr;
}

// The active page, null without one.
static CTab* ActivePage(const CGraphTabCtrl* tabs) {
    return tabs ? tabs->GetActiveTab() : nullptr;
}

// Null when the pane, the active page or a focused graph is lacking, so one test is enough for
// callers.
IDbGraphWnd* CDBChild::GetActiveGraphWindow() const {
    CTab* page = ActivePage(GetGraphTabCtrl());
    return page ? page->GetFocusedGraph() : nullptr;
}

void CDBChild::UpdateTreeGraphsForSelection(bool clear) {
    if (m_pTree)
        m_pTree->UpdateGraphsForSelection(clear);
}

void CDBChild::UpdateRecordListForActiveGraph() {
    if (m_pTree)
        m_pTree->UpdateDataList();
}

// True says only that the pages were handed to the pane, not that any of them opened.
bool CDBChild::OpenPageSet(Protocol* pageSet) {
    if (!m_pPane || !pageSet)
        return false;
    m_pPane->OpenStoredPages(pageSet);
    return true;
}

bool CDBChild::OpenActualPage() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return false;
    tabs->ShowCurrentPage();
    // Asked after the show call, so the result tells whether the page really exists now.
    return tabs->GetCurrentTab() != nullptr;
}

bool CDBChild::CloseActualPage() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs || !tabs->GetCurrentTab())
        return false;
    tabs->CloseCurrentPage();
    return true;
}

void CDBChild::CloseFastviewPage() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs || !tabs->GetPreviewTab())
        return;
    // Has to be noted before the close, since afterwards the preview page can no longer be
    // compared with the active one.
    const bool wasActive = tabs->GetActiveTab() == tabs->GetPreviewTab();
    tabs->ClosePreviewPage();
    // The first page takes over only if the closed one was in front; otherwise the user's active
    // page is left alone. With no page left there is nothing to activate.
    if (wasActive && tabs->GetTabCount() > 0)
        tabs->ActivatePageIndex(0);
}

void CDBChild::RelayoutActivePage() {
    if (CTab* page = ActivePage(GetGraphTabCtrl())) {
        page->Relayout();
        page->show();
    }
}

bool CDBChild::ActivatePage(int index) {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    // With three pages the indexes 0 to 2 pass; anything else is refused before it reaches the tab
    // control.
    if (!tabs || index < 0 || index >= tabs->GetTabCount())
        return false;
    tabs->ActivatePageIndex(index);
    return true;
}

void CDBChild::GetActivePageGraphWindows(std::vector<IDbGraphWnd*>& windows) const {
    // Cleared first, so without an active page the caller gets an empty list and not its old
    // contents.
    windows.clear();
    CTab* page = ActivePage(GetGraphTabCtrl());
    if (!page)
        return;
    std::vector<IGraphWnd*> graphs;
    page->CollectGraphs(graphs);
    // The page collects IGraphWnd pointers; copying by range converts each one to the base type,
    // which a plain vector assignment could not do.
    windows.assign(graphs.begin(), graphs.end());
}

bool CDBChild::IsGraphWindowOnActivePage(IDbGraphWnd* graph) const {
    if (!graph)
        return false;
    std::vector<IDbGraphWnd*> windows;
    GetActivePageGraphWindows(windows);
    // The graph is only compared as a pointer and never called.
    return std::find(windows.begin(), windows.end(), graph) != windows.end();
}

bool CDBChild::IsActivePageUserPage() const {
    CTab* page = ActivePage(GetGraphTabCtrl());
    return page && page->IsUserPage();
}

bool CDBChild::IsActivePageAutoCreated() const {
    CTab* page = ActivePage(GetGraphTabCtrl());
    // The current page counts as auto-created whatever its own flags say. The tab control needs no
    // null test here, because the page came from it.
    return page && (page->IsAutoCreatedTab() || page->IsScratchPage() || page->IsSpecialPage() ||
                    page == GetGraphTabCtrl()->GetCurrentTab());
}

// The pages here have no stacked layout.
bool CDBChild::IsActivePageStacked() const {
    return false;
}

bool CDBChild::CanActivePagePrint() const {
    CTab* page = ActivePage(GetGraphTabCtrl());
    // Being a report or HTML page is not enough: one that IsActivePageAutoCreated accepts, the
    // current page included, cannot print.
    return page && !IsActivePageAutoCreated() && (page->IsReportPage() || page->IsHtmlPage());
}

bool CDBChild::IsActivePageDataViewer() const {
    CTab* page = ActivePage(GetGraphTabCtrl());
    return page && page->IsLayoutPage();
}

bool CDBChild::IsActualPageOpen() const {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    return tabs && tabs->GetCurrentTab();
}

// --- The services of the table that act on pages and graph windows ---

void CDBChild::UpdateAllGraphs(int reload, int keepCursor) {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl())
        tabs->RebuildAllGraphs(reload, keepCursor);
}

void CDBChild::ReloadGraphsOfCell(CDataCell* cell) {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl())
        tabs->RebuildGraphsOfCell(cell);
}

bool CDBChild::ReloadChangedGraphs() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    // The page is laid out again only when the refresh returns true; otherwise the screen is left
    // as it is.
    if (!tabs || !tabs->RefreshAllGraphs())
        return false;
    RelayoutActivePage();
    return true;
}

void CDBChild::UpdateTabSeverityIcons() {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl())
        tabs->UpdateAllTabPages();
}

void CDBChild::RefreshFastview() {
    if (m_pTree)
        m_pTree->RefreshPreview();
}

bool CDBChild::IsItemInActiveTab(I_DB_TreeItem* item) {
    // Branches and other items that are no data cell give false here, before any graph is asked.
    auto* cell = dynamic_cast<CDataCell*>(item);
    if (!cell)
        return false;
    std::vector<IDbGraphWnd*> windows;
    GetActivePageGraphWindows(windows);
    return std::any_of(windows.begin(), windows.end(),
                       [cell](IDbGraphWnd* w) { return w->UsesDataCell(cell); });
}

void CDBChild::FocusActiveTab() {
    if (CTab* page = ActivePage(GetGraphTabCtrl()))
        page->setFocus(Qt::OtherFocusReason);
}

void CDBChild::UpdateActiveTabGraphs() {
    if (CTab* page = ActivePage(GetGraphTabCtrl())) {
        // The rebuild comes first, so that the layout is worked out for the rebuilt graphs.
        page->RebuildGraphs(1, 1);
        page->Relayout();
    }
}

void CDBChild::FocusGraphsOfCell(CDataCell* cell) {
    if (m_pPane && cell)
        m_pPane->FocusGraphsOfCell(cell);
}

void CDBChild::RemoveGraphsOfCell(CDataCell* cell) {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl(); tabs && cell)
        tabs->RemoveWindowsOfCell(cell, false);
}

void CDBChild::ReloadNotesTab() {
    // Nothing is loaded while the notes page is closed; this does not open it.
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl(); tabs && tabs->GetNotesTab())
        tabs->GetNotesTab()->ReloadNotes();
}

void CDBChild::ApplyNotesTabSetting() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    // Brings the page in line with the setting in both directions, so it can be called after any
    // change of it.
    if (g_UserGlobalSettings.NotesTab)
        tabs->ShowNotesPage();
    else
        tabs->CloseNotesPage();
}

bool CDBChild::IsTreeGraphTypeSwitchOn() const {
    return m_pTree && m_pTree->HasGraphTypes();
}
