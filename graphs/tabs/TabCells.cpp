// Cells on pages: the page as drop target, the preview's filling and the operations over the
// graph windows of one page or of every page.
#include "controls/DragFormats.h"
#include "controls/GraphHost.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/tabs/TabCellsLayout.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDropEvent>

#include <algorithm>
#include <cfloat>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {

const QString kTreeFormat = QStringLiteral("TreeLB");
const QString kDataListFormat = QStringLiteral("DATALIST");

// Notes the keys held at a drop before the drop target hands the data on (it hands the
// effect, not the keys). Installed after the drop target, so it sees the event first.
class DropKeysFilter : public QObject {
public:
    // As a child of the page the filter is deleted with it, and Of can find it again.
    explicit DropKeysFilter(QWidget* page) : QObject(page) { page->installEventFilter(this); }
    // The keys of the last drop seen, 0 before the first.
    uint32_t keyState = 0;

    // The page's filter, or null before its first drag.
    static DropKeysFilter* Of(QObject* page) {
        // The class has no Q_OBJECT macro, so Qt's own search by type cannot single it out; the
        // direct children are tested with dynamic_cast instead.
        for (QObject* child : page->children())
            if (auto* filter = dynamic_cast<DropKeysFilter*>(child))
                return filter;
        return nullptr;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            keyState = MyOleDropTarget::KeyState(drop->buttons(), drop->modifiers());
        }
        // False lets the event go on to the drop target; the filter only reads it.
        return false;
    }
};

IGraphWnd* AsGraph(ITabWnd* window) {
    // The static_cast holds only once IsGraphWindow has answered true; null and the page's boxes
    // give null, so callers can use the result as the test.
    return window && window->IsGraphWindow() ? static_cast<IGraphWnd*>(window) : nullptr;
}

void GiveFocus(IGraphWnd* window) {
    if (window)
        window->setFocus(Qt::OtherFocusReason);
}

// The cells of the dragged items in drop order, each once: a cell itself, a branch every
// cell below it. Ids the database no longer holds are skipped.
std::vector<CDataCell*> CollectDroppedCells(I_Db* db, const TreeLBPayload& payload) {
    std::vector<CDataCell*> cells;
    if (!db)
        return cells;
    for (const TreeDragItem& item : payload.items) {
        // Kind 1 is a cell; an item of another kind is looked up as a branch. Dragging cell A
        // together with a branch that holds A and B gives A, B, with A only once.
        if (item.kind == 1) {
            CDataCell* cell = db->FindCell(item.treeId);
            if (cell && std::find(cells.begin(), cells.end(), cell) == cells.end())
                cells.push_back(cell);
        } else if (CBranch* branch = db->FindTreeItem(item.treeId)) {
            // CollectCells adds only what the list lacks.
            branch->CollectCells(cells);
        }
    }
    return cells;
}

bool TabIsCurrentValues(const CTab* page) {
    CGraphPane* pane = page->GetPane();
    CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
    return control && control->GetCurrentTab() == page;
}

} // namespace

// ======== Drop target ========

uint32_t CTab::OnDragOver(const QString& format, const QByteArray& data, uint32_t, POINT) {
    if (TabIsCurrentValues(this))
        return DROPEFFECT_NONE;
    if (format == kTreeFormat) {
        TreeLBPayload payload;
        if (!DecodeTreeLB(data, payload))
            return DROPEFFECT_NONE;
        // One cell among the items is enough to allow the drop, and a drag of branches alone is
        // refused. In a mixed drag OnDrop takes the cells of the branches as well.
        const bool anyCell = std::any_of(payload.items.begin(), payload.items.end(),
                                         [](const TreeDragItem& item) { return item.kind == 1; });
        return anyCell ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    }
    return format == kDataListFormat ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

// An entry of the data list gives one graph with its cursor at the entry's time. Tree items give
// one shared graph when Ctrl is held, one graph for a single cell, and otherwise a grid with a
// graph for each cell. True is also returned when no window was made, so a caller cannot read it
// as proof of a new graph.
bool CTab::OnDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point) {
    if (TabIsCurrentValues(this))
        return false;
    RECT content;
    // Taken in the page's own coordinates, because the new windows are created in them.
    GetScrolledContentRect(content);
    I_Db* db = GetDatabase();

    if (format == kDataListFormat) {
        DataListPayload payload;
        if (!DecodeDataList(data, payload))
            return true;
        IGraphWnd* window = nullptr;
        CreateGraphForCell(tab_cells::DropWindowRect(content, pageCount, point, true),
                           db ? db->FindCell(payload.cellId) : nullptr, window);
        if (window) {
            window->SetCursorValue(payload.time);
            window->StartGraph();
        }
        return true;
    }
    if (format != kTreeFormat)
        return true;

    TreeLBPayload payload;
    if (!DecodeTreeLB(data, payload) || payload.items.empty())
        return false;
    // A tree drop on the plus page makes a new graph page and hands the same data, keys and point
    // on to it. The test against this page keeps the call from recursing without end if the
    // control should answer with the plus page itself.
    if (IsPlusTab()) {
        CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
        CTab* page = control ? control->CreateNewPage(false, kFormatGraph) : nullptr;
        return page && page != this && page->OnDrop(format, data, keyState, point);
    }
    std::vector<CDataCell*> cells = CollectDroppedCells(db, payload);
    if (cells.empty())
        return false;

    // All cells go into one window here, so the limit on the number of graphs further down does
    // not apply.
    if (keyState & MK_CONTROL) {
        IGraphWnd* window = nullptr;
        CreateGraphForCells(tab_cells::DropWindowRect(content, pageCount, point, false), cells, window);
        if (window)
            window->StartGraph();
        AlignCursors();
        UpdateTabColor();
        return true;
    }
    if (cells.size() == 1) {
        IGraphWnd* window = nullptr;
        CreateGraphForCell(tab_cells::DropWindowRect(content, pageCount, point, true), cells.front(), window);
        if (window)
            window->StartGraph();
        AlignCursors();
        UpdateTabColor();
        GiveFocus(window);
        return true;
    }
    // A negative setting is raised to 0 before the cast, which would otherwise turn it into a huge
    // limit. With a limit of 8, a drop of 12 cells keeps the first 8 in drop order; with 0 no cell
    // is left.
    const size_t limit = size_t(std::max(0, int(g_UserGlobalSettings.MaxPrevGrphCnt)));
    if (cells.size() > limit)
        cells.resize(limit);
    // Asked for after the cut, since the loop below pairs cell i with rectangle i.
    const std::vector<RECT> grid = tab_cells::DropGridRects(content, int(cells.size()));
    if (grid.empty())
        return true;
    std::vector<IGraphWnd*> created;
    for (size_t i = 0; i < cells.size(); ++i) {
        IGraphWnd* window = nullptr;
        // A cell whose window cannot be made is passed over and its place in the grid stays free;
        // the others keep their own rectangles.
        if (CreateGraphForCell(grid[i], cells[i], window) && window)
            created.push_back(window);
    }
    // Started together once the last window exists; the cursors are aligned after that.
    StartGraphWindows(created);
    AlignCursors();
    UpdateTabColor();
    // The first window that was really made gets the focus, which need not be that of the first
    // cell.
    GiveFocus(created.empty() ? nullptr : created.front());
    return true;
}

uint32_t CTab::CanDrop(const QString& format, const QByteArray& data, uint32_t keyState, POINT point) {
    // A drag passes here before it drops: from then on the drop's keys are noted.
    if (!DropKeysFilter::Of(this))
        new DropKeysFilter(this);
    return OnDragOver(format, data, keyState, point);
}

bool CTab::Drop(const QString& format, const QByteArray& data, uint32_t, POINT point) {
    DropKeysFilter* keys = DropKeysFilter::Of(this);
    // The effect handed over does not tell which keys were held, so they come from the filter.
    // Without a filter they count as 0 and OnDrop treats Ctrl as not pressed.
    return OnDrop(format, data, keys ? keys->keyState : 0, point);
}

// ======== Filling pages ========

namespace {

// The preview placement of the cells over the page's client area, each window made by the
// operation; with three or more cells the scroll range is set (or the bars hidden).
template <class Make, class SetRange>
void PlaceCells(CTab* page, const std::vector<CDataCell*>& cells, std::vector<IGraphWnd*>* created,
                const Make& make, const SetRange& setRange) {
    int range = 0;
    const std::vector<RECT> rects =
        tab_cells::PreviewRects(page->width(), page->height(), int(cells.size()), &range);
    // Called before the windows are made, so a scrolled page is back at position 0 when a range is
    // set. With one or two cells the bars are left as they were.
    if (cells.size() >= 3)
        setRange(range);
    for (size_t i = 0; i < cells.size(); ++i) {
        IGraphWnd* window = nullptr;
        // The caller may pass null for the list; the windows are then made without being reported.
        if (make(rects[i], cells[i], window) && window && created)
            created->push_back(window);
    }
}

} // namespace

void CTab::SetPreviewScrollRange(int range) {
    if (!range) {
        HideScrollBars();
        return;
    }
    // The fields are filled in first, since ApplyScrollState is what carries them to the
    // QScrollBar. Only the vertical bar is touched on this path.
    vScroll.minimum = 0;
    vScroll.maximum = range;
    vScroll.page = height();
    vScroll.position = 0;
    vScroll.shown = true;
    ApplyScrollState();
}

// Adds to the windows already on the page, so a caller that wants only these cells has to remove
// the others first. The graphs are not started here; the created list lets the caller do that.
void CTab::ShowCells(const std::vector<CDataCell*>& cells, std::vector<IGraphWnd*>* created) {
    if (cells.empty())
        return;
    PlaceCells(
        this, cells, created,
        [this](const RECT& r, CDataCell* cell, IGraphWnd*& out) { return CreateGraphForCell(r, cell, out); },
        [this](int range) { SetPreviewScrollRange(range); });
    UpdateTabColor();
}

void CTab::ShowActualValues(const std::vector<CDataCell*>& cells, std::vector<IGraphWnd*>* created) {
    // The same cells in the same order leave the page as it is, and created gets nothing. Order
    // counts: B, A after A, B builds the windows again.
    if (cells == actualCells)
        return;
    RemoveAllWindowsInTransaction();
    // Noted for an empty list too, so showing A, then nothing, then A again builds the window the
    // second time instead of taking it as already shown.
    actualCells = cells;
    if (cells.empty())
        return;
    PlaceCells(
        this, cells, created,
        [this](const RECT& r, CDataCell* cell, IGraphWnd*& out) {
            return CreateActualValueWindow(r, cell, out);
        },
        [this](int range) { SetPreviewScrollRange(range); });
}

void CTab::RemoveAllWindowsInTransaction() {
    I_Db* db = GetDatabase();
    // The windows store their views as they close: one transaction for all of them.
    std::unique_ptr<CDbTransaction> transaction;
    if (db)
        transaction = std::make_unique<CDbTransaction>(db);
    RemoveAllWindows();
    // Ended here, after the last window has closed and before the colour is worked out; without a
    // database there is nothing to end.
    transaction.reset();
    UpdateTabColor();
}

// ======== Finding graphs ========

IGraphWnd* CTab::GetFocusedGraph() {
    for (ITabWnd* w : windows)
        if (IGraphWnd* graph = AsGraph(w); graph && graph->HasFocus())
            return graph;
    // When no graph has the focus, a window alone on the page stands in for it, unless it is a
    // box. With two or more windows the answer is null, since none can be preferred.
    return windows.size() == 1 ? AsGraph(windows.front()) : nullptr;
}

IGraphWnd* CTab::GetFirstGraph() {
    for (ITabWnd* w : windows)
        if (IGraphWnd* graph = AsGraph(w))
            return graph;
    return nullptr;
}

IGraphWnd* CTab::FindOnlyGraphOfCell(CDataCell* cell) {
    IGraphWnd* found = nullptr;
    for (ITabWnd* w : windows)
        if (IGraphWnd* graph = AsGraph(w); graph && graph->UsesDataCell(cell)) {
            // A second graph with the cell makes the answer null, so the caller cannot tell
            // several graphs from none.
            if (found)
                return nullptr;
            found = graph;
        }
    return found;
}

void CTab::CollectGraphs(std::vector<IGraphWnd*>& out) {
    for (ITabWnd* w : windows)
        if (IGraphWnd* graph = AsGraph(w))
            out.push_back(graph);
}

// ======== Operations over one page's graphs ========

namespace {

// Returns a separate list, so a loop over it stays valid when a call on a graph changes the page's
// own window list. The boxes are left out, and the pointers are not owned.
std::vector<IGraphWnd*> GraphsOf(CTab* page) {
    std::vector<IGraphWnd*> graphs;
    page->CollectGraphs(graphs);
    return graphs;
}

} // namespace

void CTab::RebuildGraphs(int reload, int resetScales) {
    for (IGraphWnd* graph : GraphsOf(this)) {
        // A window without a cursor gets the largest double back: no position.
        double x = DBL_MAX;
        // The cursor is read before the reload and put back after it. When the scales are reset it
        // is neither read nor restored, and its place is left to the window.
        if (resetScales == 0)
            graph->GetCursorValue(&x);
        // The window's rebuild: painters again, data reloaded, scales reset when asked.
        graph->ReloadData(reload, resetScales);
        if (resetScales == 0)
            graph->SetCursorValue(x);
    }
    UpdateTabColor();
}

void CTab::RebuildGraphsOfCell(CDataCell* cell) {
    if (!cell)
        return;
    for (IGraphWnd* graph : GraphsOf(this)) {
        if (!graph->UsesDataCell(cell))
            continue;
        double x = DBL_MAX;
        graph->GetCursorValue(&x);
        // The scales are reset here in every case, yet the cursor is kept, unlike in RebuildGraphs
        // with a reset.
        graph->ReloadData(1, 1);
        // The active cell is asked for after the reload; a graph whose active cell is a
        // CDataCellStatic does not get the old position back.
        if (!dynamic_cast<CDataCellStatic*>(graph->GetActiveDataCell()))
            graph->SetCursorValue(x);
    }
}

void CTab::RemoveWindowsOfCell(CDataCell* cell, bool keepView) {
    if (!cell || windows.empty())
        return;
    // Walks from the end, so erasing an entry does not shift those still to come: three windows
    // are visited as 2, 1, 0. The index is checked against the size again each time, because
    // destroying one window may take others off the list.
    for (size_t i = windows.size(); i-- > 0;) {
        IGraphWnd* graph = i < windows.size() ? AsGraph(windows[i]) : nullptr;
        if (!graph || !graph->UsesDataCell(cell))
            continue;
        // Taken off the list before it is destroyed, so OnWindowDestroyed no longer finds it there
        // and erases nothing.
        windows.erase(windows.begin() + std::ptrdiff_t(i));
        // Must come before DestroyWindow, because a window stores its view as it closes.
        if (!keepView)
            graph->DisableSaveOnClose();
        graph->DestroyWindow();
    }
    UpdateTabColor();
}

void CTab::InvalidateGraphs() {
    for (IGraphWnd* graph : GraphsOf(this))
        graph->RefreshPainterWindows(false);
}

// ======== Cursor coupling ========

int CTab::SetCursorValueInOthers(IGraphWnd* source, double value) {
    // Becomes 1 once another graph has been given the value, so a source alone on the page gives
    // 0. A null source leaves no graph out.
    int any = 0;
    for (IGraphWnd* graph : GraphsOf(this))
        if (graph != source) {
            graph->SetCursorValue(value);
            any = 1;
        }
    return any;
}

void CTab::SyncCursorToOthers(IGraphWnd* source, ICCursor* cursor) {
    // The source is left out so that it does not get its own movement back.
    for (IGraphWnd* graph : GraphsOf(this))
        if (graph != source)
            graph->SyncCursorFrom(cursor, source);
}

void CTab::SyncTimeCursorToOthers(IGraphWnd* source, double x) {
    for (IGraphWnd* graph : GraphsOf(this))
        if (graph != source)
            // The window's take-over of a time cursor.
            graph->SetDynamicCursorPosition(x, source);
}

void CTab::SetCursorValueInAll(double x) {
    for (IGraphWnd* graph : GraphsOf(this))
        graph->SetCursorValue(x);
}

void CTab::SetCursorValueInOne(IGraphWnd* window, double x) {
    if (window)
        window->SetCursorValue(x);
}

void CTab::AlignCursors() {
    // The count includes boxes, so a page with one graph and one text box goes on, and that graph
    // is simply given its own value again.
    if (windows.size() < 2)
        return;
    IGraphWnd* first = GetFirstGraph();
    double x = 0;
    // The first graph in list order sets the position for all. If it has no cursor nothing moves,
    // even when a later graph has one.
    if (first && first->GetCursorValue(&x))
        SetCursorValueInAll(x);
}

// ======== Focus between windows ========

namespace {

void FocusWindow(ITabWnd* window, Qt::FocusReason reason) {
    if (QWidget* widget = window->GetTabWidget())
        widget->setFocus(reason);
}

} // namespace

void CTab::FocusNextWindow(ITabWnd* current) {
    if (windows.empty())
        return;
    auto it = std::find(windows.begin(), windows.end(), current);
    // The order is that of the list and wraps round: with A, B, C, the window after C is A. A
    // current window that is null or not in the list also leads to A.
    FocusWindow(it == windows.end() || it + 1 == windows.end() ? windows.front() : *(it + 1),
                Qt::TabFocusReason);
}

void CTab::FocusPreviousWindow(ITabWnd* current) {
    if (windows.empty())
        return;
    auto it = std::find(windows.begin(), windows.end(), current);
    // The mirror of FocusNextWindow: with A, B, C, the window before A is C, and an unknown window
    // leads to C as well.
    FocusWindow(it == windows.end() || it == windows.begin() ? windows.back() : *(it - 1),
                Qt::BacktabFocusReason);
}

void CTab::FocusNextFromFocused() {
    if (windows.empty())
        return;
    const QWidget* focus = QApplication::focusWidget();
    for (ITabWnd* w : windows) {
        QWidget* widget = w->GetTabWidget();
        // The focus often sits in a control inside the window, so its ancestors count too.
        if (focus && widget && (focus == widget || widget->isAncestorOf(focus))) {
            FocusNextWindow(w);
            return;
        }
    }
    // Reached when nothing has the focus or when it lies outside the page's windows.
    FocusWindow(windows.front(), Qt::TabFocusReason);
}

void CTab::OnWindowDestroyed(ITabWnd* window) {
    CGraphTabCtrl* control = pane ? pane->GetTabCtrl() : nullptr;
    IGraphWnd* graph = AsGraph(window);
    IGraphHost* host = GetOwnerWindow();
    // On the active page the tree's list of shown cells loses the one this window showed.
    if (graph && host && control && control->GetActiveTab() == this)
        host->RemoveShownCellOf(graph);
    // A window that RemoveAllWindows or RemoveWindowsOfCell has already taken out is not found,
    // and the list stays as it is.
    const auto it = std::find(windows.begin(), windows.end(), window);
    if (it != windows.end())
        windows.erase(it);
}

// ======== Every page ========

namespace {

template <class Each> void ForEachPage(const CGraphTabCtrl* control, const Each& each) {
    // The count is read again on each round, so the walk keeps to the tabs that exist at that
    // moment; an index without a page is skipped.
    for (int i = 0; i < control->GetTabCount(); ++i)
        if (CTab* page = control->GetPageAt(i))
            each(page);
}

} // namespace

void CGraphTabCtrl::RebuildAllGraphs(int reload, int resetScales) {
    ForEachPage(this, [&](CTab* page) { page->RebuildGraphs(reload, resetScales); });
}

void CGraphTabCtrl::RebuildGraphsOfCell(CDataCell* cell) {
    if (!cell)
        return;
    ForEachPage(this, [&](CTab* page) { page->RebuildGraphsOfCell(cell); });
}

bool CGraphTabCtrl::RefreshAllGraphs() {
    bool any = false;
    ForEachPage(this, [&](CTab* page) {
        bool reloaded = false;
        // No early exit at the first hit: the check is also what reloads a graph, so each one has
        // to be asked.
        for (IGraphWnd* graph : GraphsOf(page))
            // The window's reload when its buffer reports new data.
            if (graph->CheckForNewData(1))
                reloaded = true;
        // The colour is worked out once for a page, after all its graphs have been checked, and
        // only when one of them reloaded.
        if (reloaded) {
            page->UpdateTabColor();
            any = true;
        }
    });
    return any;
}

void CGraphTabCtrl::ResetAllGraphViews() {
    ForEachPage(this, [](CTab* page) {
        for (IGraphWnd* graph : GraphsOf(page)) {
            // The view parameters are reset before the reload, so that the reload already works
            // with the reset ones.
            graph->ResetViewParams();
            graph->ReloadData(1, 1);
        }
    });
}

bool CGraphTabCtrl::SaveViewOfCell(CDataCell* cell) {
    if (!activeTab)
        return false;
    // Only the active page is searched. The first graph that uses the cell and saves its view ends
    // the search; after a failed save the next graph with the cell is tried.
    for (IGraphWnd* graph : GraphsOf(activeTab))
        if (graph->UsesDataCell(cell) && graph->SaveView())
            return true;
    return false;
}

void CGraphTabCtrl::RemoveWindowsOfCell(CDataCell* cell, bool keepView) {
    ForEachPage(this, [&](CTab* page) { page->RemoveWindowsOfCell(cell, keepView); });
}

bool CGraphTabCtrl::CopyActivePageToClipboard() {
    return activeTab && CopyWindowPictureToClipboard(activeTab, false, activeTab->rect());
}

// ======== The pane ========

IGraphWnd* CGraphPane::GetActiveGraph() {
    CTab* page = GetActiveTab();
    return page ? page->GetFocusedGraph() : nullptr;
}

void CGraphPane::RemoveWindowsOfCellKeepView(CDataCell* cell) {
    // The true lets the windows store their views as they close, on every page and not just the
    // active one.
    if (tabCtrl)
        tabCtrl->RemoveWindowsOfCell(cell, true);
}

void CGraphPane::FocusGraphsOfCell(CDataCell* cell) {
    CTab* page = GetActiveTab();
    if (!page)
        return;
    // Several graphs may use the cell. Each is notified and asked to take the focus in turn, so
    // the last one in list order is the last to ask.
    for (IGraphWnd* graph : GraphsOf(page))
        if (graph->UsesDataCell(cell)) {
            graph->NotifyOwnerTab();
            graph->setFocus(Qt::OtherFocusReason);
        }
}
