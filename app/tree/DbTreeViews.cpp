// The views that follow the tree's selection: the preview and current-value tabs, the
// record list, the ribbon's graph menus and the tabs built from groups of cells.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/dbwindow/LBDataList.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/tree/DBTree.h"
#include "app/tree/DbTreeGraphMenus.h"
#include "controls/SplitWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "database/DbXmlBlobs.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/RibbonBar.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <climits>

namespace {

// The preview's limit on graphs; none for 0 or less and for the largest int.
bool PreviewLimitApplies(int limit) {
    return limit > 0 && limit != INT_MAX;
}

// The page holds a graph that is not the own graph of one of the cells: a window that another
// command made on the preview (a multigraph of its cells), which the list of the cells shown
// does not tell apart from their own graphs.
bool ShowsOtherGraphsThan(CTab* page, const std::vector<CDataCell*>& cells) {
    std::vector<IGraphWnd*> graphs;
    page->GetGraphWindows(graphs);
    return std::any_of(graphs.begin(), graphs.end(), [&cells](IGraphWnd* graph) {
        // Exactly one match marks a cell's own graph. A multigraph of two listed cells gives 2 and
        // a graph of a cell no longer listed gives 0; either makes the caller fill the preview
        // again.
        return std::count_if(cells.begin(), cells.end(),
                             [graph](CDataCell* cell) { return graph->UsesDataCell(cell); }) != 1;
    });
}

CTab* PreviewTab(CGraphTabCtrl* tabs) {
    return tabs ? tabs->GetPreviewTab() : nullptr;
}

} // namespace

CGraphTabCtrl* CDBTree::GetGraphTabCtrl() const {
    return m_pOwner ? m_pOwner->GetGraphTabCtrl() : nullptr;
}

// Null when there is no tab control, no active page or no focused graph, so callers must check the
// result.
IGraphWnd* CDBTree::GetActiveGraphWindow() const {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    CTab* page = tabs ? tabs->GetActiveTab() : nullptr;
    return page ? page->GetFocusedGraph() : nullptr;
}

// The new windows of a tab, started as the tab control starts its pages' windows.
static void StartNewWindows(const std::vector<IGraphWnd*>& created) {
    if (!created.empty())
        StartGraphWindows(created);
}

// Brings the preview and the current-value tab in line with the selection. The two parts are
// independent: the current-value tab is refreshed even when the preview is not active or its mode
// is off. With ensurePreview the preview is created if needed and refilled even if its cells are
// the same.
void CDBTree::UpdateGraphsForSelection(bool ensurePreview) {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    // Making the preview tab selects it, and selecting it runs this again with the flag.
    if (ensurePreview && !tabs->GetPreviewTab()) {
        tabs->ShowPreviewPage();
        return;
    }
    CTab* preview = PreviewTab(tabs);
    const bool previewActive = preview && tabs->GetActiveTab() == preview && preview->IsAutoCreatedTab();
    // The owner needs no null check here, because GetGraphTabCtrl gives a tab control only through
    // it.
    if (m_pOwner->IsPreviewModeOn() && previewActive && !IsGraphPaneHidden()) {
        std::vector<CDataCell*> cells;
        CollectPreviewCells(cells);
        const int limit = g_UserGlobalSettings.MaxPrevGrphCnt;
        // The limit is tested for being positive before the cast, since a negative one would turn
        // into a huge size_t. Cells beyond the limit are cut from the end, so with a limit of 8
        // and 20 cells the first 8 are shown.
        if (PreviewLimitApplies(limit) && cells.size() > size_t(limit))
            cells.resize(size_t(limit));
        // An unchanged selection keeps its graphs, which spares loading and rebuilding them.
        // m_LastPreview alone cannot decide this, as the page's windows may have been replaced
        // without it changing.
        if (ensurePreview || cells != m_LastPreview || ShowsOtherGraphsThan(preview, cells))
            FillPreviewTab(preview, cells);
        tabs->ActivatePage(preview);
    }
    if (CTab* current = tabs->GetCurrentTab()) {
        std::vector<CDataCell*> cells;
        CollectPreviewCells(cells);
        // The filter returns the end of the cells to keep, and the tail behind it is erased, as
        // with std::remove_if.
        cells.erase(FilterCurrentValueCells(cells), cells.end());
        std::vector<IGraphWnd*> created;
        current->ShowCurrentValues(cells, &created);
        StartNewWindows(created);
    }
}

// Tells whether updates of the graph tabs should wait. The Route category alone is not enough: the
// pane counts as hidden only if the splitter's second pane is no longer the graph place, or there
// is no splitter.
bool CDBTree::IsGraphPaneHidden() const {
    CMainFrame* frame = m_pOwner ? m_pOwner->GetMainFrame() : nullptr;
    if (!frame || !frame->IsRouteCategoryActive())
        return false;
    // Leaving the Route tab puts the pane back before the tab changes: from then on the views
    // follow what was selected meanwhile.
    CBtnVSplitWnd* split = m_pOwner->GetMainSplit();
    return !split || split->GetSecondPane() != m_pOwner->GetGraphPlace();
}

// Replaces all windows of the preview with graphs of the given cells and records them in
// m_LastPreview, the list that the next selection change is compared with. The record is made
// before the return for an empty list, so an empty preview is remembered as well.
void CDBTree::FillPreviewTab(CTab* preview, const std::vector<CDataCell*>& cells) {
    preview->RemoveAllWindowsInTransaction();
    m_LastPreview = cells;
    if (cells.empty())
        return;
    // One cell with an outdated index is enough to load, and the job then gets the whole list.
    // This comes before the graphs are made, so that they are built on the loaded indexes.
    const bool stale =
        std::any_of(cells.begin(), cells.end(), [](CDataCell* cell) { return !cell->IsDataIndexCurrent(); });
    if (stale) {
        // The job lives on this stack frame and is passed by address, so the worker must be done
        // with it by the time Run returns.
        LoadDataIndexJob job{this, cells};
        Run(&CDBTree::LoadDataIndexWorker, &job, g_strCommon.LoadingData, nullptr, false);
    }
    setFocus(Qt::OtherFocusReason);
    std::vector<IGraphWnd*> created;
    preview->ShowCellGraphs(cells, &created);
    StartNewWindows(created);
    if (g_UserGlobalSettings.AlignTime)
        preview->AlignCursors();
    preview->Relayout();
}

// Rebuilds the active preview without comparing its cells with m_LastPreview, for use when the
// same cells have to be drawn anew. It applies the same limit as UpdateGraphsForSelection; the two
// must stay alike, or the next selection change would see a different list and refill the page.
void CDBTree::RefreshPreview() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    CTab* preview = PreviewTab(tabs);
    // Without a tab control the preview is null as well, so the first test also guards the use of
    // tabs after it.
    if (!preview || tabs->GetActiveTab() != preview)
        return;
    std::vector<CDataCell*> cells;
    CollectPreviewCells(cells);
    const int limit = g_UserGlobalSettings.MaxPrevGrphCnt;
    if (PreviewLimitApplies(limit) && cells.size() > size_t(limit))
        cells.resize(size_t(limit));
    FillPreviewTab(preview, cells);
    tabs->ActivatePage(preview);
}

// Closes the preview and activates a page again. With the preview active before, or no page active
// after, the first page is taken; otherwise the active one stays.
void CDBTree::ResetGraphTabs() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    // This has to be read before the preview is closed, because afterwards there is no preview tab
    // to compare with.
    const bool wasActive = tabs->GetPreviewTab() && tabs->GetActiveTab() == tabs->GetPreviewTab();
    tabs->ClosePreviewPage();
    if (tabs->GetTabCount() == 0)
        return;
    if (wasActive || !tabs->GetActiveTab())
        tabs->ActivatePageIndex(0);
    else
        tabs->ActivatePage(tabs->GetActiveTab());
}

// Takes the cell of a graph out of m_LastPreview. With the selection unchanged, the next
// UpdateGraphsForSelection then finds the lists different and draws the cell again. Only the first
// cell that the graph uses is removed.
void CDBTree::RemoveShownCellOf(const IDbGraphWnd* graph) {
    if (!graph)
        return;
    const auto it = std::find_if(m_LastPreview.begin(), m_LastPreview.end(),
                                 [graph](CDataCell* cell) { return graph->UsesDataCell(cell); });
    if (it != m_LastPreview.end())
        m_LastPreview.erase(it);
}

// The preview is brought to the front before the selection changes, since UpdateGraphsForSelection
// fills it only while it is the active tab.
void CDBTree::ShowItemsInPreview(const std::vector<I_DB_TreeItem*>& items) {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl()) {
        tabs->ShowPreviewPage();
        tabs->ActivatePage(tabs->GetPreviewTab());
    }
    SelectItems(items);
}

// Turns cursor kinds into menu entries by using the kind as the index into the table: kind 3 gives
// command 33572 with image 9. The order of the rows is therefore fixed by the kind numbers. Kinds
// outside 0 to 9 are dropped, and the texts come from the caller.
std::vector<CDBTree::CursorMenuEntry>
CDBTree::BuildCursorMenuEntries(const std::vector<std::pair<int, QString>>& kinds) {
    struct Known {
        uint32_t id;
        int image;
    };
    static constexpr Known kTable[10] = {{33555, 0}, {33556, 1},  {33579, 8}, {33572, 9}, {33574, 4},
                                         {33576, 5}, {33578, 19}, {33697, 9}, {33700, 6}, {33701, 7}};
    std::vector<CursorMenuEntry> out;
    for (const auto& [kind, text] : kinds)
        if (kind >= 0 && kind < 10)
            out.push_back({kTable[kind].id, kTable[kind].image, text});
    return out;
}

// The tree's entries as the ribbon's list takes them.
static void RefillButton(platform::ui::RibbonElement* button,
                         const std::vector<CDBTree::CursorMenuEntry>& entries) {
    // The two structs hold the same values in a different order, with the text before the image
    // here, so the entries are copied field by field.
    std::vector<GraphMenuItem> items;
    for (const CDBTree::CursorMenuEntry& entry : entries)
        items.push_back({entry.id, entry.text, entry.image});
    FillGraphMenuButton(button, items);
}

// Fills three ribbon buttons from what the focused graph offers. With no such graph or no ribbon
// bar it returns early, and the buttons keep their former entries. A button not found on the
// ribbon is passed over without affecting the others.
void CDBTree::UpdateGraphRibbonMenus() {
    auto* graph = dynamic_cast<IGraphWnd*>(GetActiveGraphWindow());
    CMainFrame* frame = m_pOwner ? m_pOwner->GetMainFrame() : nullptr;
    CMyMFCRibbonBar* bar = frame ? frame->GetRibbonBar() : nullptr;
    if (!graph || !bar)
        return;
    if (platform::ui::RibbonElement* button = bar->FindByID(33334)) {
        std::vector<GraphViewTypeItem> items;
        graph->GetViewTypeItems(items);
        std::vector<CursorMenuEntry> entries;
        for (const GraphViewTypeItem& item : items)
            entries.push_back({item.command, item.image, item.text});
        RefillButton(button, entries);
        // Records whether the focused graph offered any view type; it is updated only when the
        // button exists.
        m_bGraphTypes = items.empty() ? 0 : 1;
    }
    if (platform::ui::RibbonElement* button = bar->FindByID(33229)) {
        std::vector<GraphCursorMode> modes;
        graph->GetCursorModes(modes);
        std::vector<std::pair<int, QString>> kinds;
        for (const GraphCursorMode& mode : modes)
            kinds.emplace_back(mode.mode, mode.text);
        RefillButton(button, BuildCursorMenuEntries(kinds));
    }
    if (platform::ui::RibbonElement* button = bar->FindByID(33188)) {
        // A window that can change its x unit offers the standard units.
        if (graph->CanChangeXUnit())
            FillUnitXButton(button);
        else
            RefillButton(button, {});
    }
}

void CDBTree::UpdateTabSeverityIcons() {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl())
        tabs->UpdateAllTabPages();
}

void CDBTree::RefreshNotesTab() {
    if (CGraphTabCtrl* tabs = GetGraphTabCtrl(); tabs && tabs->GetNotesTab())
        tabs->GetNotesTab()->ReloadNotes();
}

// Cuts the list into runs of neighbouring cells that can share a graph, without reordering. If all
// can share, then velocity, static, velocity, acceleration gives a batch of three and a batch of
// one, while velocity, acceleration, velocity gives three batches, because equal units that are
// not adjacent are not brought together.
std::vector<std::vector<CDataCell*>> CDBTree::SplitIntoGraphBatches(std::vector<CDataCell*> cells) {
    constexpr size_t kMaxBatch = 100;
    std::vector<std::vector<CDataCell*>> batches;
    size_t next = 0;
    while (next < cells.size()) {
        CDataCell* first = cells[next++];
        std::vector<CDataCell*> batch{first};
        // A first cell that cannot share a graph stays alone, even if the cells after it would
        // fit.
        if (first->TestFlagRecursive() && first->CanShareGraph()) {
            const k220::PhysicalUnit unit = GetCellDisplayUnit(first);
            // The size counts the first cell too, so 250 cells that fit together give batches of
            // 100, 100 and 50.
            while (next < cells.size() && batch.size() < kMaxBatch) {
                CDataCell* cell = cells[next];
                const bool joins = cell->IsStatic() ||
                                   (cell->IsDynamic() && k220::UnitsEqual(GetCellDisplayUnit(cell), unit));
                // The cell that does not join is not consumed: next still points at it, and it
                // opens the following batch with its own unit.
                if (!joins)
                    break;
                batch.push_back(cell);
                ++next;
            }
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

// Draws the cells on the tab named tabName, one window per batch. tabCounter is where the next new
// tab goes and grows only when a tab is created. created is emptied first, while newTabs is only
// added to, so a caller can gather the tabs of several calls. Returns the tab, or null if none has
// that name.
CTab* CDBTree::BuildGraphTabForCells(const QString& tabName, int& tabCounter, std::vector<CDataCell*> cells,
                                     std::vector<CTab*>& newTabs, std::vector<IGraphWnd*>& created,
                                     bool noStart) {
    created.clear();
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return nullptr;
    for (std::vector<CDataCell*>& batch : SplitIntoGraphBatches(std::move(cells))) {
        // Looked up again for every batch, so the second batch lands on the tab made for the
        // first. A tab that already existed is reused and not reported in newTabs.
        CTab* page = tabs->FindTabByName(tabName);
        if (!page) {
            page = tabs->CreateTab(tabName, tabCounter);
            if (!page)
                continue;
            ++tabCounter;
            newTabs.push_back(page);
        }
        platform::ui::RECT rect{};
        page->GetScrolledContentRect(rect);
        IGraphWnd* window = nullptr;
        // A batch of one gets the cell's own kind of graph instead of a multigraph with a single
        // cell.
        const bool made = batch.size() == 1 ? page->CreateCellGraph(rect, batch.front(), window)
                                            : page->CreateMultiCellGraph(rect, batch, window);
        if (made && window)
            created.push_back(window);
    }
    // The tab is looked up once more, since it may have existed already and the loop's pointer is
    // out of scope. Its windows are tiled once, after the last batch.
    CTab* page = tabs->FindTabByName(tabName);
    if (page)
        page->ArrangeTile();
    // With noStart the caller has to start the windows in created, as OnItemSummary does for all
    // its tabs together.
    if (!noStart)
        StartNewWindows(created);
    return page;
}

void CDBTree::FocusNextGraphWindow() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (CTab* page = tabs ? tabs->GetActiveTab() : nullptr)
        page->FocusNextFromFocused();
}

bool CDBTree::ActivateGraphTab(int index) {
    return m_pOwner && m_pOwner->ActivatePage(index);
}

// Rebuilds the pages that depend on the selection: those made from a template, then the notes. If
// the setting asks for it and the preview is active, the record list is pointed at the preview's
// first graph.
void CDBTree::RebuildSelectionPages() {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (!tabs)
        return;
    for (int i = 0; i < tabs->GetTabCount(); ++i) {
        CTab* page = tabs->GetPageAt(i);
        ProtocolTab* pageTemplate = page ? page->GetPageTemplate() : nullptr;
        // A template page whose template has no items is left alone, so its present windows are
        // not removed.
        if (!page || !page->IsTemplatePage() || !pageTemplate || pageTemplate->Items.GetCount() == 0)
            continue;
        page->RemoveAllWindows();
        page->BuildFromTemplate();
    }
    if (CTab* notes = tabs->GetNotesTab())
        notes->ReloadNotes();
    CTab* preview = tabs->GetPreviewTab();
    if (!g_UserGlobalSettings.SelFirstGrphInFw || !m_pOwner->GetDataList() || !preview ||
        tabs->GetActiveTab() != preview)
        return;
    if (IGraphWnd* first = preview->GetFirstGraph()) {
        m_pOwner->GetDataList()->FollowGraph(first, false);
        first->setFocus(Qt::OtherFocusReason);
    }
}

// Collects the cells that a template may use, in the order of selection and each only once. A
// measuring point stands for its cells; other branches add nothing. Selecting a cell and then its
// point keeps that cell at the front and adds the point's remaining cells behind it.
void CDBTree::CollectTemplateCandidates(std::vector<CDataCell*>& out) const {
    out.clear();
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    const auto add = [&out](CDataCell* cell) {
        if (cell && std::find(out.begin(), out.end(), cell) == out.end())
            out.push_back(cell);
    };
    for (I_DB_TreeItem* item : items) {
        if (item->GetItemKind() == TREE_ITEM_DATA_CELL) {
            add(dynamic_cast<CDataCell*>(item));
        } else if (auto* point = dynamic_cast<CBranch*>(item); point && point->IsMeasPoint()) {
            std::vector<CDataCell*> cells;
            point->CollectCells(cells);
            for (CDataCell* cell : cells)
                add(cell);
        }
    }
}

// Assigns candidates to the records of a window in two passes: type and name first, then type
// alone for the records still empty. With records 7 "A" and 7 "B" and candidates 7 "B" and 7 "C",
// the first pass gives "B" its namesake and the second gives "A" the cell "C". A single pass could
// hand "B" to the first record.
std::vector<CDataCell*> CDBTree::MatchTemplateRecords(const GraphParams& params,
                                                      const std::vector<CDataCell*>& candidates) {
    const int count = params.Cells.GetCount();
    // One slot per record in the same order, so an index into params.Cells is also an index into
    // the result. A slot stays null if no cell fits.
    std::vector<CDataCell*> matched(size_t(std::max(count, 0)), nullptr);
    // Neither match hands a record a cell that another record of the window holds: two
    // records of one name (the same cell kind on two points) take two cells.
    const auto taken = [&matched](const CDataCell* cell) {
        return std::find(matched.begin(), matched.end(), cell) != matched.end();
    };
    for (int i = 0; i < count; ++i) {
        const SDSDCRec* record = params.Cells[i];
        for (CDataCell* cell : candidates)
            if (cell->GetDataType() == record->DCType && cell->GetName() == record->DCName && !taken(cell)) {
                matched[size_t(i)] = cell;
                break;
            }
    }
    for (int i = 0; i < count; ++i) {
        if (matched[size_t(i)])
            continue;
        const int32_t type = params.Cells[i]->DCType;
        for (CDataCell* cell : candidates)
            if (cell->GetDataType() == type && !taken(cell)) {
                matched[size_t(i)] = cell;
                break;
            }
    }
    return matched;
}

// Finds the cell for one record by matching the whole window again. Matching this record alone
// could return a cell that belongs to another record.
bool CDBTree::FindSelectedCellForRecord(const GraphParams* params, int index, CDataCell*& out) const {
    out = nullptr;
    if (!params || index < 0 || index >= params->Cells.GetCount())
        return false;
    std::vector<CDataCell*> candidates;
    CollectTemplateCandidates(candidates);
    // The index was checked against the number of records, which is also the size of the result.
    out = MatchTemplateRecords(*params, candidates)[size_t(index)];
    return out != nullptr;
}
