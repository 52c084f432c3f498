// The services of the database window that the frame, the tree, the graph windows and the
// dialogs call. Those that act on a place find no window there until it comes.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/dbwindow/DbLayout.h"
#include "app/dbwindow/LBDataList.h"
#include "app/route/RouteList.h"
#include "app/route/RouteWnd.h"
#include "app/tree/DBTree.h"
#include "controls/DbGraphWnd.h"
#include "controls/OneParamDlg.h"
#include "controls/SplitWnd.h"
#include "controls/StatusBarEx.h"
#include "core/texts/StrCommon.h"
#include "database/DbHelpers.h"
#include "database/DbXmlBlobs.h"
#include "database/I_Db.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <set>

using namespace platform::ui;

// The shown data cells of the tree's selection; none while the tree's place is empty.
void CDBChild::CollectSelectedCells(std::vector<CDataCell*>& cells) const {
    // Cleared first, so that a caller who reuses its vector gets an empty result rather than old
    // cells when there is no tree.
    cells.clear();
    if (m_pTree)
        m_pTree->CollectSelectedCells(cells);
}

// Tells what the items have in common. Two branches of type 2 give the branch kind and type 2;
// types 2 and 3 give the branch kind and type 0. False is returned only for an empty list.
bool GetSelectionKinds(const std::vector<I_DB_TreeItem*>& items, int& kind, int& branchType) {
    kind = 0;
    branchType = 0;
    if (items.empty())
        return false;
    // A separate mark for "nothing seen yet", because 0 already stands for mixed. It is turned
    // into 0 before it reaches the caller.
    constexpr int kUnset = -1;
    int k = kUnset;
    int t = kUnset;
    for (I_DB_TreeItem* item : items) {
        // The first null or non-database item ends the loop, and the items before it decide the
        // result. If it is the very first item, both results are 0 and the function still returns
        // true.
        if (!item || !item->AsDbItem())
            break;
        const int itemKind = item->GetItemKind();
        // The first item sets the kind, and a differing one turns it to 0. The test for 0 keeps it
        // there, so a later item can't bring a kind back.
        if (k == kUnset)
            k = itemKind;
        else if (k != 0 && itemKind != k)
            k = 0;
        // Branch types are compared only while all items so far were branches. The type follows
        // the same pattern as the kind: set once, then 0 at the first difference.
        if (k == TREE_ITEM_BRANCH && itemKind == TREE_ITEM_BRANCH) {
            const auto* branch = dynamic_cast<const CBranch*>(item);
            const int type = branch ? branch->GetType() : 0;
            if (t == kUnset)
                t = type;
            else if (t != type)
                t = 0;
        }
    }
    kind = k == kUnset ? 0 : k;
    branchType = t == kUnset ? 0 : t;
    return true;
}

CMyTree* CDBChild::GetTreeWindow() const {
    return m_pTree;
}

void CDBChild::AttachNewTreeItem(I_DB_TreeItem* item) {
    if (m_pTree && item)
        m_pTree->AttachNewItem(item);
}

void CDBChild::OpenCellPropertiesPage(CDataCell* cell, const QString& page) {
    if (m_pTree && cell)
        m_pTree->ShowCellProperties(cell, page);
}

// --- Graphs (the graph pane) ---

void CDBChild::OpenStartupPageSets() {
    if (!m_pDb)
        return;
    const auto& pageSets = m_pDb->GetTabTemplates();
    // Runs from the last page set to the first: with three sets the order is 2, 1, 0. The index is
    // tested before it is lowered, so the unsigned counter can't wrap round within the loop and an
    // empty list is skipped.
    for (size_t i = pageSets.size(); i-- > 0;)
        if (pageSets[i] && pageSets[i]->bOpenOnStart)
            OpenPageSet(pageSets[i].get());
}

void CDBChild::ShowActualTab() {
    // IsOnlineDb has to stay in front, since the lines below use the database pointer without a
    // test of their own. The graphs and live buffers are touched only if the page could be opened.
    if (!IsOnlineDb() || !OpenActualPage())
        return;
    UpdateTreeGraphsForSelection(false);
    m_pDb->ResetLiveBuffersOnce();
}

void CDBChild::CloseActualTab() {
    if (!IsOnlineDb())
        return;
    // The page goes first and the live unit threads are stopped after it. For a database that is
    // not online neither happens.
    CloseActualPage();
    m_pDb->StopLiveUnitThreads();
}

void CDBChild::RebuildGraphsForSelection() {
    // With the fast view off its page is closed rather than left showing an older selection.
    if (IsFastviewOn())
        UpdateTreeGraphsForSelection(true);
    else
        CloseFastviewPage();
}

void CDBChild::OnAppLookChanged() {
    FillTreeFromRoot();
    RelayoutActivePage();
}

// --- Tree ---

void CDBChild::InvalidateTree(bool force) {
    // With force set, the repaint happens without asking the database, so RefreshModifiedCells is
    // not called at all. Otherwise the tree is repainted only if that call reports a change.
    if (force || (m_pDb && m_pDb->RefreshModifiedCells()))
        RepaintTree();
}

void CDBChild::RecomputeTreeSeverity() {
    // The root has to be a branch, as the severities are worked out over the subtree below it. The
    // repaint follows the computation so that the tree draws the new values.
    if (!m_pDb || !dynamic_cast<CBranch*>(m_pDb->GetTreeRoot()))
        return;
    RecomputeSubtreeSeverity(m_pDb->GetTreeRoot());
    RepaintTree();
}

void CDBChild::GoToCellById() {
    if (!m_pDb)
        return;
    QString text;
    // Asks until a cell is found or the user cancels either box. The text lives outside the loop,
    // so a mistyped id is offered again for correction. Text that is no number takes the same path
    // as an id without a cell.
    for (;;) {
        OneParamDlg dialog(g_strCommon.EnterDatacellId, g_strCommon.EnterDatacellId, text, this);
        if (dialog.DoModal() != IDOK)
            return;
        text = dialog.m_Text;
        int32_t id = 0;
        CDataCell* found = dialog.GetInt(id) ? m_pDb->FindCell(id) : nullptr;
        if (found) {
            SelectTreeItem(found);
            return;
        }
        if (ShowMessageBox(this, g_strCommon.DatacellIdWasNotFound, g_strCommon.Info, MB_OKCANCEL) != IDOK)
            return;
    }
}

// --- Routes ---

QWidget* CDBChild::GetRoutePlace() const {
    return m_pRouteWnd;
}

// Takes the cells among the items out of the routes in two passes: through the route window, then
// through the database's routes. Items that are not data cells are skipped in the second pass.
void CDBChild::RemoveItemsFromRoutes(const std::vector<I_DB_TreeItem*>& items) {
    if (!m_pDb)
        return;
    // The route window first: what it takes out it stores itself.
    RemoveFromRouteList(items);
    std::vector<CRoute*> changed;
    std::set<CRoute*> seen;
    for (I_DB_TreeItem* item : items) {
        auto* cell = dynamic_cast<CDataCell*>(item);
        if (!cell)
            continue;
        for (const auto& route : m_pDb->GetRoutes()) {
            CRoute* r = route.get();
            if (!r || !r->ContainsItem(cell))
                continue;
            r->RemoveItem(cell);
            // The set makes sure a route is listed once, and the vector keeps the order of the
            // first change. Two cells removed from the same route therefore cause one store, not
            // two.
            if (seen.insert(r).second)
                changed.push_back(r);
        }
    }
    // Stored only after all cells are out, so no half-finished state of a route is written in this
    // pass.
    for (CRoute* route : changed)
        m_pDb->StoreRoute(route);
}

// The route window's half of the removal. Each route the window reports as changed is stored once,
// after all items are done. Without a route window no route is reported and nothing is stored.
void CDBChild::RemoveFromRouteList(const std::vector<I_DB_TreeItem*>& items) {
    if (!m_pDb)
        return;
    std::vector<CRoute*> changed;
    std::set<CRoute*> seen;
    for (I_DB_TreeItem* item : items)
        for (CRoute* route : RemoveItemFromRouteWnd(item))
            if (seen.insert(route).second)
                changed.push_back(route);
    for (CRoute* route : changed)
        m_pDb->StoreRoute(route);
}

// Returns the routes that the list took the item out of, and leaves storing them to the caller.
std::vector<CRoute*> CDBChild::RemoveItemFromRouteWnd(I_DB_TreeItem* item) {
    CNRouteList* list = m_pRouteWnd ? m_pRouteWnd->GetRouteList() : nullptr;
    return list ? list->RemoveItemFromRoutes(item) : std::vector<CRoute*>{};
}

void CDBChild::InvalidateRouteWnd() {
    if (!m_pRouteWnd)
        return;
    m_pRouteWnd->RedrawRouteViews();
    if (CNRList* list = m_pRouteWnd->GetRouteList()->GetList())
        list->viewport()->update();
}

void CDBChild::SetRouteShowAltName(bool show) {
    if (m_pRouteWnd)
        m_pRouteWnd->SetShowAltNames(show);
}

// --- Record list ---

// The record list as a window; null before its window exists.
static CLBDataList* ListWindow(CLBDataList* list) {
    // The calls that go through here are dropped while the list has no window yet.
    // GetSelectedRecordIds and DetachDataList need only the object and don't use it.
    return list && list->GetSafeHwnd() ? list : nullptr;
}

std::vector<int> CDBChild::GetSelectedRecordIds() const {
    return m_pDataList ? m_pDataList->GetSelectedRecordIds() : std::vector<int>{};
}

void CDBChild::RefreshDataList() {
    if (CLBDataList* list = ListWindow(m_pDataList))
        list->Refresh();
}

void CDBChild::SelectDataListTime(double time) {
    if (CLBDataList* list = ListWindow(m_pDataList))
        list->SelectTime(time);
}

void CDBChild::AttachDataListToGraph(IDbGraphWnd* graph) {
    if (CLBDataList* list = ListWindow(m_pDataList))
        list->SetGraphWindow(graph, false);
}

void CDBChild::OnGraphWndDestroyed(IDbGraphWnd* graph) {
    CLBDataList* list = ListWindow(m_pDataList);
    // The list lets go only if this is the graph it is tied to. Without this step it would keep a
    // pointer to a destroyed window; without the comparison, closing some other graph would cut a
    // working link.
    if (list && graph && list->GetGraphWindow() == graph)
        list->SetGraphWindow(nullptr, false);
}

void CDBChild::DetachDataList() {
    // Unlike OnGraphWndDestroyed this drops the link whatever graph it leads to.
    if (m_pDataList)
        m_pDataList->SetGraphWindow(nullptr, false);
}

void CDBChild::OnCellRemoved(CDataCell* cell) {
    CLBDataList* list = ListWindow(m_pDataList);
    // The same rule as for graphs: a list showing the removed cell must not keep its pointer, and
    // a list showing another cell stays as it is.
    if (list && cell && list->GetCell() == cell)
        list->SetCell(nullptr, false);
}

// Shows or hides the record list by moving the splitter between tree and list.
void CDBChild::ApplyDataListSetting() {
    if (!m_pTreeSplit)
        return;
    if (!g_UserGlobalSettings.DisplayDataList) {
        DetachDataList();
        // The current share has to be remembered before the tree takes the full height or width;
        // in the other order 1.0 would be remembered and the list couldn't get its old size back.
        m_pTreeSplit->SetRememberedShare(m_pTreeSplit->GetTreeShare());
        m_pTreeSplit->SetTreeShare(1.0);
        return;
    }
    double share = m_pTreeSplit->GetRememberedShare();
    // A remembered share outside 0 to 1 counts as none, and the user setting is taken. So 0.7 is
    // restored as 0.7, while -1 leads to the setting. ClampRelSize has the last word in both
    // cases.
    if (share < 0 || share > 1)
        share = g_UserGlobalSettings.DataListWndRelSize;
    m_pTreeSplit->SetTreeShare(ClampRelSize(share));
    // Needed because the list was cut off from its graph when it was hidden.
    RefillDataListFromTree();
}

// --- Status bar, right pane, repaint ---

bool CDBChild::SetStatusTexts(const QString& first, const QString& second) {
    CStatusBarEx* bar = m_pStatBarContnr ? m_pStatBarContnr->GetStatusBar() : nullptr;
    if (!bar)
        return false;
    const QString texts[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        // Panes are addressed by key, so the position is translated first. On a bar with a single
        // pane the second text goes out under the key STATUS_1.
        const QString key = i < bar->GetPaneCount() ? bar->GetPaneKey(i) : QStringLiteral("STATUS_%1").arg(i);
        bar->SetPaneText(key, texts[i]);
    }
    return true;
}

bool CDBChild::SetPaneText(const QString& key, const QString& text) {
    CStatusBarEx* bar = m_pStatBarContnr ? m_pStatBarContnr->GetStatusBar() : nullptr;
    if (!bar)
        return false;
    bar->SetPaneText(key, text);
    return true;
}

bool CDBChild::PlaceGraphPane() {
    // False also when the graph pane is already in place, so true means that the pane was really
    // swapped in. The pending summary is made only in that case.
    if (!m_pMainSplit || !m_pGraphPane || m_pMainSplit->GetSecondPane() == m_pGraphPane)
        return false;
    m_pMainSplit->SetSecondPane(m_pGraphPane);
    // What the tree's selection became meanwhile, as the preview does.
    if (m_pTree)
        m_pTree->MakePendingSummary();
    return true;
}

void CDBChild::ShowGraphPane() {
    if (!m_pMainSplit || !m_pGraphPane)
        return;
    // The result doesn't matter here: the graphs are brought up to date whether or not the pane
    // had to be swapped in.
    PlaceGraphPane();
    UpdateTreeGraphsForSelection(IsFastviewOn());
}

void CDBChild::ShowRouteWnd() {
    if (!m_pMainSplit || !m_pRouteWnd)
        return;
    // The graph pane and the route window share the splitter's second place, so showing one takes
    // the other out of view.
    m_pMainSplit->SetSecondPane(m_pRouteWnd);
}

void CDBChild::RepaintPanes() {
    if (m_pTreeSplit)
        m_pTreeSplit->update();
    if (CLBDataList* list = ListWindow(m_pDataList))
        list->viewport()->update();
    if (m_pTreePlace)
        m_pTreePlace->update();
    if (m_pMainSplit && m_pMainSplit->GetSecondPane())
        m_pMainSplit->GetSecondPane()->update();
}

// --- Frame modes, online state, page sets ---

bool CDBChild::IsFastviewOn() const {
    CMainFrame* frame = GetMainFrame();
    // Element 0 is the fast view and element 1 the automatic summary; IsSummaryOn and
    // GetViewToggles rely on the same order. Without a main frame both count as off.
    return frame && frame->GetViewModes()[0];
}

bool CDBChild::IsSummaryOn() const {
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetViewModes()[1];
}

// The Start rule: no start while one is pending, the collection runs or stops, or another
// computer holds the lock. The state is read anew once it has aged: the service's list may
// have changed since.
bool CDBChild::UpdateOnlineStartUi() {
    if (!m_pDb)
        return false;
    // Refreshed before the question, so that the answer doesn't rest on an aged state.
    RefreshOnlineState();
    return CanStartOnline();
}

bool CDBChild::FindPageTemplateByName(const QString& name, int& index, Protocol*& pageSet) const {
    // Both results are set before any return, so a caller finds -1 and null after a failure.
    index = -1;
    pageSet = nullptr;
    if (!m_pDb)
        return false;
    const auto& templates = m_pDb->GetTabTemplates();
    for (size_t i = 0; i < templates.size(); ++i) {
        // The comparison is exact, including case, and the first match wins. The page set handed
        // out still belongs to the database, so the caller must not delete it.
        if (templates[i] && templates[i]->m_Name == name) {
            index = int(i);
            pageSet = templates[i].get();
            return true;
        }
    }
    return false;
}

// --- The graph windows' services ---

void CDBChild::RefillGraphRibbonLists() {
    if (CDBTree* tree = GetTree())
        tree->UpdateGraphRibbonMenus();
}

void CDBChild::FocusDatabaseTree() {
    if (CDBTree* tree = GetTree())
        tree->setFocus(Qt::OtherFocusReason);
}

void CDBChild::RestartAutoRefreshCountdown() {
    if (CMainFrame* frame = GetMainFrame())
        frame->PauseAutoRefresh();
}

void CDBChild::ShowGraphRibbonCategory() {
    if (CMainFrame* frame = GetMainFrame())
        frame->ActivateGraphCategory();
}

void CDBChild::RefreshGraphRibbonLists() {
    if (CMainFrame* frame = GetMainFrame())
        frame->RefreshGraphRibbonLists();
}

// ======== What the graph pages ask ========

bool CDBChild::FindSelectedCellForRecord(GraphParams* params, int index, CDataCell*& out) {
    out = nullptr;
    return m_pTree && m_pTree->FindSelectedCellForRecord(params, index, out);
}

void CDBChild::UpdateGraphsForSelection(int clear) {
    // Any value other than 0 asks for clearing.
    UpdateTreeGraphsForSelection(clear != 0);
}

void CDBChild::RemoveShownCellOf(IDbGraphWnd* graph) {
    if (m_pTree)
        m_pTree->RemoveShownCellOf(graph);
}

void CDBChild::GetViewToggles(bool& fastView, bool& autoSummary) {
    fastView = false;
    autoSummary = false;
    if (CMainFrame* frame = GetMainFrame()) {
        // Reads the modes once, so both values come from the same moment.
        const std::array<bool, 2> modes = frame->GetViewModes();
        fastView = modes[0];
        autoSummary = modes[1];
    }
}

QString CDBChild::GetDatabaseName() const {
    return m_pDb ? m_pDb->GetName() : QString();
}

void CDBChild::RemoveFromRoutes(I_DB_TreeItem* item) {
    // Goes through the route window's list only; RemoveItemsFromRoutes is the call that also walks
    // the database's routes.
    if (item)
        RemoveFromRouteList({item});
}

void RegisterDbWindowFinder() {
    // The finder captures nothing and looks through the top-level widgets at each call, so it may
    // be registered before any main frame exists. The first frame with a window for the database
    // gives the answer, and null means that none has one.
    SetDbWindowFinder([](I_Db* db) -> QObject* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* frame = dynamic_cast<CMainFrame*>(top))
                if (CDBChild* child = frame->FindDbChild(db))
                    return child;
        return nullptr;
    });
}
