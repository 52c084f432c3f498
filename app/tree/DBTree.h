#pragma once

#include "app/tree/TreeClipboard.h"
#include "controls/IconTreeWindow.h"
#include "controls/MyTree.h"
#include "controls/TreeHost.h"
#include "database/Progress.h"
#include "model/alarms/AlarmNotifier.h"
#include "model/tree/Branch.h"
#include "platform/ui/CmdRouter.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class CBranch;
class CDataCell;
class CDBChild;
class CDeleteMeasBase;
class CGraphTabCtrl;
class GraphParams;
class CTab;
class IDbGraphWnd;
class IGraphWnd;
class CPopupMenu;
class CSubMenu;
class GraphParams;
class I_Db;
class I_DB_TreeItem;
class I_InfoWnd;
class QImage;
class TreeFilter;
class TreeSelectionList;
struct tImage;
struct TreeCopyJob;
struct TreeMoveJob;

// The tree window of one open database: one row per shown item of its machine tree, drawn
// with icon, severity circle, marker icons, name and bracketed information. The database
// window owns it; the items belong to the database.
class CDBTree : public CMyTree,
                public CProgress,
                public platform::ui::CmdTarget,
                public ITreeHost,
                public IIconTreeWindow {
    DECLARE_CMD_MAP()
public:
    // The ids of the command table; their handlers come with the tree's commands.
    static constexpr uint32_t kCommandIds[] = {32776, 32779, 32787, 32789, 33183, 33243, 33262, 33524, 33635,
                                               33794, 33865, 33869, 33893, 33920, 33926, 33933, 33936, 33937,
                                               33959, 34018, 34023, 34024, 34128, 34155, 34247, 34326, 34354,
                                               34375, 34377, 34384, 34414, 34443, 34445, 34447, 34456, 34471,
                                               34478, 34493, 34494, 34500, 34558, 34582, 34592};
    static constexpr uint32_t ID_TREE_DELETE = 32776;
    static constexpr uint32_t ID_TREE_TEST_ID = 34024;

    CDBTree(I_DB_TreeItem* root, CDBChild* owner, QWidget* parent = nullptr);
    ~CDBTree() override;

    I_DB_TreeItem* GetRootItem() const override { return m_pRoot; }
    CDBChild* GetOwner() const { return m_pOwner; }
    I_Db* GetDb() const;

    // --- Deletion and the marks of the tree clipboard ---
    void DeleteSelection() override;
    void CopySelection() override;
    void CutSelection() override;
    bool CanCopySelection() const;
    void OnDelete() { DeleteSelection(); }
    // The items a deletion of the items takes, in their order: a data cell alone, a branch
    // whole when only branches and cells lie below it, else its deletable children; never
    // the root. Without a list, the selected items in row order.
    void CollectDeletableItems(const std::vector<I_DB_TreeItem*>& items,
                               std::vector<I_DB_TreeItem*>& out) const;
    void CollectDeletableItems(std::vector<I_DB_TreeItem*>& out) const;
    // The worker of the deletion: the items of the argument's list, from the last to the first.
    static void DeleteItemsWorker(ProgressJob* job);

    // --- Selection services ---
    virtual void OnSelectionChanged();
    // The root and its children shown again, the severities recomputed.
    void ReloadRows();
    // Drops every row and the root, so that nothing here points at the tree while the
    // database frees it; AttachRoot shows a root again.
    void ReleaseRows();
    void AttachRoot(I_DB_TreeItem* root);
    // The item revealed (its ancestors expanded) and made the only selected row, then the
    // selection change; false when it has no row.
    bool SelectItem(I_DB_TreeItem* item) override;
    // Exactly the items selected, each revealed, then the selection change.
    void SelectItems(const std::vector<I_DB_TreeItem*>& items) override;
    // Exactly the items selected; only the last is revealed.
    void SelectItemList(const std::vector<I_DB_TreeItem*>& items, bool notify);
    // Exactly the items selected, each revealed.
    void SelectItemsRevealed(const std::vector<I_DB_TreeItem*>& items, bool notify);
    // The item's ancestors expanded from the top down, so that it gets a row.
    void ExpandAncestors(I_DB_TreeItem* item);
    // The expanded branches (parents first) and the selected items, as "B<id>" and "C<id>".
    struct ViewState {
        QStringList expanded;
        QStringList selected;
    };
    ViewState GetViewState() const;
    // The branches of the state expanded where they still exist and have a row, then its
    // items that still exist selected, with the selection change.
    void ApplyViewState(const ViewState& state);
    I_DB_TreeItem* FindItemByToken(const QString& token) const;
    // Every data cell of the selection (a branch gives its cells), each once; hidden cells
    // are left out unless withHidden.
    void CollectSelectedCells(std::vector<CDataCell*>& out, bool withHidden = false) const;
    void CollectAllSelectedCells(std::vector<CDataCell*>& out) const { CollectSelectedCells(out, true); }
    void GetSelectedDbItems(std::vector<I_DB_TreeItem*>& out) const;
    I_DB_TreeItem* GetCurrentDbItem() const;
    // The first compatible data cell of the next (or previous) measuring point that holds one.
    CDataCell* FindLikeCell(CDataCell* cell, bool forward) const;
    CDataCell* FindNextLikeCell(CDataCell* cell) const { return FindLikeCell(cell, true); }
    CDataCell* FindPreviousLikeCell(CDataCell* cell) const { return FindLikeCell(cell, false); }
    // The next or previous branch of the kind (a machine, or any measuring point).
    CBranch* FindNextLikeBranch(CBranch* branch, bool forward) const;
    // The cell and every cell of its machine of its data type and exact name selected.
    bool SelectLikeCellsOfMachine(I_DB_TreeItem* item);
    // The loaded branch or data cell of the id, or null; nothing is read.
    I_DB_TreeItem* FindItemById(int32_t id, bool branch) const;
    void CollectPreviewCells(std::vector<CDataCell*>& out) const;
    void UpdateDataList();
    // The record list after an item summary, given the window of each cell it drew: the one
    // cell followed in its window; no cell when it drew several; the selection's first cell when
    // it drew none.
    void UpdateDataListForSummary(const std::vector<IGraphWnd*>& drawn);
    void ClearIconCache();
    void UpdateAllRowHeights() override;

    // --- The tree as the tree-item dialog's host and the picture dialogs' tree window ---
    // The database window's panes; nothing without a database window.
    void RepaintPanes() override;
    IIconTreeWindow* GetIconTreeWindow() override { return this; }
    QWidget* GetHostWidget() override { return this; }
    std::vector<CBranch*> GetSelectedBranches() override;
    bool CanEditTree() override;
    CMyTree* GetTreeControl() override { return this; }
    void DropIconCache() override { ClearIconCache(); }
    // The database window's repaint of the tree.
    void RefreshSeverities();
    void RecomputeSeverityAndRepaint() { RefreshSeverities(); }
    // Whether the tree filter is on.
    bool IsFilterActive() const;
    // The tree filter and the named selections, made with the window and owned by it.
    TreeFilter* GetTreeFilter() const { return m_pTreeFilter.get(); }
    TreeSelectionList* GetTreeSelections() const { return m_pTreeSelections.get(); }

    // --- The graph side of the selection (DbTreeViews.cpp) ---
    // The preview and current-value tabs brought to the selection; with the flag the preview
    // tab is made and rebuilt even when the list is unchanged.
    void UpdateGraphsForSelection(bool ensurePreview);
    // The graph pane is hidden by the route window of the Route tab.
    bool IsGraphPaneHidden() const;
    // The preview tab rebuilt without the comparison, when it is the active tab.
    void RefreshPreview();
    // The preview tab removed; the first tab selected when it was the active one.
    void ResetGraphTabs();
    // The first cell of the shown list that the graph window shows goes from the list.
    void RemoveShownCellOf(const IDbGraphWnd* graph);
    // The preview tab selected, then exactly the items.
    void ShowItemsInPreview(const std::vector<I_DB_TreeItem*>& items) override;
    // The ribbon's graph type, cursor type and x-unit menus from the active graph window.
    void UpdateGraphRibbonMenus();
    // The ribbon entries of the cursor kinds a window offers, in its order; other kinds are
    // left out.
    struct CursorMenuEntry {
        uint32_t id = 0;
        int image = 0;
        QString text;
    };
    static std::vector<CursorMenuEntry>
    BuildCursorMenuEntries(const std::vector<std::pair<int, QString>>& kinds);
    // Each page's mark: the colour of the highest severity of its graphs.
    void UpdateTabSeverityIcons() override;
    void RefreshNotesTab();
    // The properties dialog of tree items (branches) and of one cell, with the views
    // refreshed after OK; EditTreeItems is false without the data right.
    bool EditTreeItems(const std::vector<CBranch*>& items);
    void EditCell(CDataCell* cell, const QString& title);
    // The cells cut into the batches that share one graph window: a first cell with data of a
    // kind that can share takes the static cells and the dynamic cells of its display unit
    // that follow it, at most 100.
    static std::vector<std::vector<CDataCell*>> SplitIntoGraphBatches(std::vector<CDataCell*> cells);
    // The tab of the name with one window per batch of the cells; a missing tab is made at the
    // counter's position (the counter then counts on) and appended to the new tabs.
    CTab* BuildGraphTabForCells(const QString& tabName, int& tabCounter, std::vector<CDataCell*> cells,
                                std::vector<CTab*>& newTabs, std::vector<IGraphWnd*>& created, bool noStart);
    // The database window's tab control and the active tab's active graph window; null
    // without them.
    CGraphTabCtrl* GetGraphTabCtrl() const;
    IGraphWnd* GetActiveGraphWindow() const;
    // Space: the focus to the next graph window of the active tab, cyclically.
    void FocusNextGraphWindow();
    // Ctrl+1 to 9: the tab of the index selected when it exists; false when it does not.
    bool ActivateGraphTab(int index);
    // The steps of a selection change after the record list: the template pages rebuilt for
    // the new selection, the notes reloaded, and the first preview graph focused when so set.
    void RebuildSelectionPages();
    // The cells a template page's windows take from the selection: the selected cells and the
    // cells of selected measuring points, in row order, each once.
    void CollectTemplateCandidates(std::vector<CDataCell*>& out) const;
    // The cell of the candidates for each record of a window's node: the first of the record's
    // type and name, else the first of its type, that no other record took; null for none.
    static std::vector<CDataCell*> MatchTemplateRecords(const GraphParams& params,
                                                        const std::vector<CDataCell*>& candidates);
    // The selection's cell for record i of the node; false when none matches.
    bool FindSelectedCellForRecord(const GraphParams* params, int index, CDataCell*& out) const;
    // The preview tab emptied and filled with one graph window per cell.
    void FillPreviewTab(CTab* preview, const std::vector<CDataCell*>& cells);
    // The active graph window offered graph types when the ribbon menus were last filled.
    bool HasGraphTypes() const { return m_bGraphTypes != 0; }

    // --- Item summary and multigraph (DbTreeSummary.cpp) ---
    // The summary of the selection; held back while the Route tab hides the graph pane.
    void OnItemSummary();
    // The summary held back while the pane was hidden is made, in the summary mode.
    void MakePendingSummary();
    void OnCreateMultigraph();
    // The summary's tabs: the title and the cells of each, in their order; counted tells
    // whether its cells count as shown before a graph of them is drawn.
    struct SummaryGroup {
        QString title;
        std::vector<CDataCell*> cells;
        bool counted = true;
    };
    static std::vector<SummaryGroup> GroupSummaryCells(const std::vector<CDataCell*>& cells, int summaryType);
    // The cells a multigraph keeps: static ones and those of the first non-static type.
    static std::vector<CDataCell*> FilterMultigraphCells(const std::vector<CDataCell*>& cells,
                                                         bool filterActive);
    // The ribbon's filter commands: the filter off and cleared, the frame's filter menu
    // rebuilt (without the keep-selection entry for ClearKeepSelection); false without a
    // filter or a main frame.
    bool TurnOffFilter();
    bool ClearKeepSelection();

    // --- The row display ---
    void DrawRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) override;
    int GetRowContentWidth(I_TreeItem* item) override;
    // Draws the row's icons, marks and text; the x where the text ends.
    int PaintRowContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item);
    int GetRowHeight(I_TreeItem* item) override;
    const QImage* GetItemIcon(I_TreeItem* item);
    const QImage* GetCellTypeIcon(int32_t dataType);
    const QImage* GetBranchIcon(int32_t imageId);
    bool BuildBranchInfoText(CBranch* branch, QString& out);
    bool BuildCellInfoText(CDataCell* cell, QString& out);
    QString FormatSpeedText(const QString& label, double speedHz) const;
    // The resource number and name suffix of a cell type; 0 outside 1 to 50.
    static int CellTypeIconResource(int32_t dataType, QString* suffix = nullptr);
    // A cell kind that a route can hold.
    static bool IsRouteCapable(const CDataCell* cell);
    static bool IsRouteMember(const CDataCell* cell);
    // The route measurement of the cell, or of a cell below the branch, is due.
    static bool IsDueBelow(I_DB_TreeItem* item);

    // The row under a client point, -1 outside every row.
    int HitTestRow(platform::ui::POINT point) const;
    using CMyTree::HitTestRow;

    // --- Copying and moving items (TreeCopyTasks.cpp, TreePaste.cpp) ---
    // The task bodies, run as workers of the tree's progress window; without a tree they
    // report no progress and touch no window.
    static void RunPasteTask(CDBTree* tree, TreeCopyJob& job);
    static void RunMultiPasteTask(CDBTree* tree, TreeCopyJob& job);
    static void RunMoveTask(CDBTree* tree, TreeMoveJob& job);
    static void RunCopyToDatabaseTask(CDBTree* tree, TreeCopyJob& job);
    // The three passes of a copy into another database (DbTreeCopyPasses.cpp): the item with
    // its subtree and the job's data selection, the pictures it uses, then the links among the
    // copies renewed.
    using CopyPairs = std::vector<std::pair<I_DB_TreeItem*, I_DB_TreeItem*>>;
    static bool CopyItemToDatabase(I_DB_TreeItem* targetParent, I_DB_TreeItem* source, I_DB_TreeItem*& copy,
                                   CopyPairs& copyMap, TreeCopyJob& job);
    static bool CopyImagesToDatabase(const CopyPairs& copyMap, I_Db* sourceDb, I_Db* targetDb);
    static bool RelinkCopiedItems(const CopyPairs& copyMap, I_DB_TreeItem* targetParent);
    // The alarms of the items evaluated in one transaction of their database.
    static void EvaluateCopiedItems(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress,
                                    double from, double to, bool onlyWithActiveLimits);
    // The copy into another database under the progress window, then the tree refreshed;
    // the job's result.
    int RunCopyJob(TreeCopyJob& job);
    // Paste with the tree right checked; CanPaste is among the selection tests.
    void PasteItems();
    void Paste();
    // The copy / move dialog on the job; false for Cancel.
    virtual bool RunCopyMoveDialog(TreeCopyJob& job);
    int CopyToTarget(TreeCopyJob& job);
    // Moves the items under the target, inside this database or from the source tree's.
    int MoveItems(I_DB_TreeItem* target, std::vector<I_DB_TreeItem*> items, CDBTree* sourceTree);
    // The properties dialog of the new items: of cells or of branches, never of a mix.
    bool OpenPropertiesOfNewItems(const std::vector<I_DB_TreeItem*>& items);
    void CloseGraphsOfItems(CDBChild* window, const std::vector<I_DB_TreeItem*>& items);
    // The properties choice of the last paste, as OpenPropertiesOfNewItems received it.
    std::vector<I_DB_TreeItem*> m_PropertiesOfNewItems;
    // --- End of copying and moving items ---

    // --- The names other parts use ---
    void DeleteSelected() { DeleteSelection(); }
    // The marks of the window's Edit commands, without the checks of the keys.
    void MarkSelectionForCopy() { MarkSelection(TreeClipboard::kCopy); }
    void MarkSelectionForCut() { MarkSelection(TreeClipboard::kCut); }
    void CopySelected() { MarkSelectionForCopy(); }
    void CutSelected() { MarkSelectionForCut(); }
    // A plain branch under the current row's branch, confirmed in the properties dialog.
    CBranch* AddBranchUnderCurrent() { return AddBranch(BRANCH_GENERAL); }
    // The properties of the selection; true when a dialog was shown and confirmed.
    bool EditSelectedProperties() { return ShowSelectionProperties(); }
    void PasteToPoint(const QString& pointName) override { PasteToPoints(pointName); }
    void SelectNewItems(const std::vector<I_DB_TreeItem*>& items, bool notify) {
        SelectItemList(items, notify);
    }
    void SelectFoundItems(const std::vector<I_DB_TreeItem*>& items, bool notify) {
        SelectItemsRevealed(items, notify);
    }
    void DrawItemContent(platform::ui::Dc& dc, const platform::ui::RECT& rect, I_TreeItem* item) {
        DrawRowContent(dc, rect, item);
    }
    int GetRowIndex(const I_TreeItem* item) const { return RowOfItem(item); }
    I_TreeItem* ItemFromPoint(platform::ui::POINT point, int* row = nullptr) const {
        return CMyTree::HitTestRow(point, row);
    }
    I_TreeItem* GetCurrentItem() const { return GetCaretItem(); }
    bool SelectRowsOf(const std::vector<I_TreeItem*>& items) { return SelectItemRows(items); }
    bool SelectItemRevealing(I_TreeItem* item) { return RevealAndSelectItem(item); }

    // --- Item services, graph slots, the rest of the selection services ---
    bool HasSelection() const { return selectionModel()->hasSelection(); }
    // Copies of the clipboard's cells into every measuring point of exactly that name below
    // the one selected branch (never below a point); adds no rows.
    void PasteToPoints(const QString& pointName);
    void PasteToPointsUnder(const std::vector<CDataCell*>& cells, CBranch* branch, const QString& pointName);
    // The clipboard holds items and every selected item takes them.
    bool CanPaste() const;
    // The machines of the selected branches' subtrees, each at its first place.
    void CollectSelectedMachines(std::vector<CBranch*>* out) const;
    // Rows added for shown items without one and removed for hidden ones, through the item's
    // subtree; true when a row came or went.
    bool ApplyItemVisibility(I_TreeItem* item);
    // The rows made to follow the display flags the tree filter set: the hidden ones removed in
    // one pass, then the visibility pass adds the shown ones.
    bool SyncFilterRows(I_TreeItem* item) {
        const bool removed = RemoveHiddenRows(item);
        return ApplyItemVisibility(item) || removed;
    }
    // The task entry of the deletion, and the loading of the record indexes of the job's
    // cells (its argument a LoadDataIndexJob).
    static void DeleteItemsTask(ProgressJob* job) { DeleteItemsWorker(job); }
    struct LoadDataIndexJob {
        CDBTree* tree = nullptr;
        std::vector<CDataCell*> cells;
    };
    static void LoadDataIndexWorker(ProgressJob* job);
    // The database of the root item; null without a root.
    I_Db* GetDatabase() const;
    // The first selected cell the graph's slot takes: the same cell, else a compatible one.
    // False, the out cell untouched, when nothing is selected.
    bool FindCellForGraphSlot(const GraphParams& params, int slot, CDataCell*& out) const;
    // The cells of the list that can show current values, moved to the front in their order;
    // the new end of the list, the caller drops the rest.
    std::vector<CDataCell*>::iterator FilterCurrentValueCells(std::vector<CDataCell*>& cells) const;
    // The row of every shown item below the item passed through AddItem (marked collapsed).
    void AddRowsRecursive(I_TreeItem* item);
    // Every shown row below the item asks for its height again.
    void UpdateRowHeights(I_TreeItem* item);
    // Sets or clears one row's selection, then the tree takes the focus.
    void SetRowSelectedAndFocus(int row, bool selected);
    // The last list the preview was built from, and whether a new list differs from it.
    const std::vector<CDataCell*>& GetLastPreview() const { return m_LastPreview; }
    bool PreviewListChanged(const std::vector<CDataCell*>& cells) const { return cells != m_LastPreview; }
    // --- End of item services ---

    // --- Properties and View (DbTreeProperties.cpp) ---
    // The cell dialog for a selection of cells, the tree-item dialog for one of branches,
    // nothing for a mixed one; true when a dialog was shown and, for branches, confirmed.
    bool ShowSelectionProperties();
    // The cell dialog of one cell opened at the page of that title (a graph window's band or
    // limit that has no editor of its own); false without the right to edit data.
    bool ShowCellProperties(CDataCell* cell, const QString& page);
    void OnProperties();
    void ShowCellsDialog(const std::vector<CDataCell*>& cells, const QString& page);
    // A new numbered graph tab.
    void OnView();

    // --- New branches (DbTreeBranches.cpp) ---
    // A branch of the type under the current row's branch after the properties dialog's OK;
    // null when the row is no branch, the dialog is cancelled or the database refuses it.
    CBranch* AddBranch(int32_t branchType);
    static CBranch* CreateBranchWithDialog(CDBTree* tree, I_DB_TreeItem* parent, int32_t branchType);

    // --- Measurement imports (DbTreeImports.cpp, TxtImport.cpp) ---
    void OnImportCsv();
    void OnImportTxt();
    // The CSV files into the time cell, one message per failed file; with a tree a new
    // spectrum cell gets its row.
    static void ImportCsvFiles(CDBTree* tree, CDataCell* timeCell, const QStringList& paths,
                               std::vector<QString>& messages);
    static bool SplitHeaderItem(const QString& fileName, const QString& item, QString& key, QString& value,
                                std::vector<QString>& messages);
    static bool ReadHeaderItem(const QString& item, const QString& expectedKey, QString& value,
                               const QString& fileName, std::vector<QString>& messages);
    // The collected messages of an import in one box.
    void ShowImportMessages(const std::vector<QString>& messages);
    // The tree repainted, the current graph page reloaded and the record list refilled.
    void RefreshAfterImport();
    // --- End of measurement imports ---

    // --- Drag and drop (DbTreeDrag.cpp) ---
    // The selected items dragged under "TreeLB" with the effects 31.
    void BeginDrag() override;
    // Registers the window as drop target of its formats, once.
    int OnDrop();
    int OnTreeCreated() override { return OnDrop(); }
    // The effect a drop at the point would have (0 none, 1 copy, 2 move, 8 before the row's
    // item, 16 after it), the scroll and hover expansion of a resting cursor done on the way.
    uint32_t GetDropEffect(const QString& format, const QByteArray& payload, uint32_t keyState,
                           platform::ui::POINT point);
    int DropData(const QString& format, const QByteArray& payload, uint32_t effect,
                 platform::ui::POINT point);
    uint32_t CanDrop(const QString& format, const QByteArray& data, uint32_t keyState,
                     platform::ui::POINT point) override {
        return GetDropEffect(format, data, keyState, point);
    }
    bool Drop(const QString& format, const QByteArray& data, uint32_t effect,
              platform::ui::POINT point) override {
        return DropData(format, data, effect, point) != 0;
    }
    // The tree's database window made the active one, its frame raised.
    void ActivateFrame();
    // The tree a "TreeLB" payload names, with its items that still resolve, in drag order;
    // null when the payload is bad or its window is gone.
    static CDBTree* ResolveDragPayload(const QByteArray& payload, std::vector<I_DB_TreeItem*>& items);
    // The instrument windows' formats over the item: the effect, and the drop.
    uint32_t InstrumentDropEffect(const QString& format, const QByteArray& payload, I_DB_TreeItem* t);
    int DropInstrumentData(const QString& format, const QByteArray& payload, I_DB_TreeItem* t);
    // The drag-over state: the item last opened by hovering, the last cursor point, the
    // times of the last scroll step and of the cursor's coming to rest.
    I_DB_TreeItem* m_pHoverExpanded = nullptr;
    platform::ui::POINT m_ptDragLast{0, 0};
    uint64_t m_nLastScrollTick = 0;
    uint64_t m_nRowReachedTick = 0;

private:
    void AutoScrollAndExpand(platform::ui::POINT point, const std::vector<I_DB_TreeItem*>& items,
                             I_DB_TreeItem* t);
    int PlaceAmongSiblings(I_DB_TreeItem* t, const std::vector<I_DB_TreeItem*>& items, uint32_t effect);

public:
    // --- End of drag and drop ---

    // The tool tip of the row under the point: its notes text, empty for none.
    int OnToolHitTest(platform::ui::POINT point, platform::ui::RECT& rect) const;
    QString OnToolTipNeedText(int row);

    // Counted by the tests: paints of rows and pictures read from the database.
    int m_nBranchPicturesRead = 0;

protected:
    void OnRowMouseDown(uint32_t flags, platform::ui::POINT point) override;
    void OnRowMouseUp(uint32_t flags, platform::ui::POINT point) override;
    void OnRowDoubleClick(uint32_t flags, platform::ui::POINT point) override;
    void OnKeyChar(uint32_t virtualKey) override;
    void PasteSelection() override { PasteItems(); }
    void OnDestroy() override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void OnSetFocus();

private:
    // The record list follows the graph window, or shows the first selected cell.
    void FollowGraphInDataList(IGraphWnd* graph);
    void ShowFirstSelectedCellInDataList();
    // The access message when the user may not change the tree.
    bool CheckTreeRight();
    void MarkSelection(int mode);
    // The database when the tree may be changed now; else null, after the message.
    I_Db* GetChangeableDb();
    void OnUnbuiltCommand() {}
    // The current row's static cell in the data export dialog (DbTreeExport.cpp).
    void OnExportCell();
    void OnTestId() {}
    // The pieces of a row, each moving the rest of the row to the right of it.
    static constexpr int kSeverityMarkWidth = 10 + 4;
    static constexpr int kMaxMarkers = 5;
    void DrawItemIcon(platform::ui::Dc& dc, platform::ui::RECT& rect, I_TreeItem* item);
    bool GetSeverityColor(I_DB_TreeItem* item, int32_t& color);
    void DrawSeverityMark(platform::ui::Dc& dc, platform::ui::RECT& rect, I_DB_TreeItem* item);
    const QImage* GetMarkerIcon(int resource);
    // The marker icons' resources in their order from left to right; their count.
    int GetMarkerIcons(I_DB_TreeItem* item, int (&resources)[kMaxMarkers]);
    void DrawMarkerIcons(platform::ui::Dc& dc, platform::ui::RECT& rect, I_DB_TreeItem* item);
    // The name with its bracketed information.
    QString GetRowText(I_DB_TreeItem* item);
    // The text's width in the font, kept per item with the text it was measured of.
    int GetRowTextWidth(const I_TreeItem* item, const QString& text, const QFont& font);
    // The target of Tab or Shift+Tab from the item; null for none.
    I_DB_TreeItem* TabTarget(I_DB_TreeItem* item, bool forward) const;
    bool IsShiftDown() const;

    I_DB_TreeItem* m_pRoot = nullptr; // not owned
    CDBChild* m_pOwner = nullptr;     // not owned
    std::unique_ptr<TreeFilter> m_pTreeFilter;
    std::unique_ptr<TreeSelectionList> m_pTreeSelections;
    std::vector<std::unique_ptr<tImage>> m_ItemIcons;
    // The decoded pictures of the item icons, by the key of their record.
    std::map<int64_t, std::unique_ptr<QImage>> m_ItemPictures;
    std::map<int, std::unique_ptr<QImage>> m_MarkerIcons;
    struct RowTextWidth {
        QString text;
        QFont font;
        int width = 0;
    };
    std::unordered_map<const I_TreeItem*, RowTextWidth> m_RowTextWidths;
    int m_nCellTextHeight = -1;
    int m_nBranchTextHeight = -1;
    platform::ui::POINT m_ptLastClick{-1, -1};
    std::vector<CDataCell*> m_LastPreview;
    bool m_SummaryPending = false;
    int m_bGraphTypes = 0;
    int m_bSkipNextMouseUp = 0;
    bool m_bBacktab = false;
    QString m_strToolTip;

    // --- Context menu and command dispatch (DbTreeMenu.cpp, DbTreeCommands.cpp) ---
public:
    // The context menu with the sub-menus it opens; the main menu goes first when it is
    // released, then the sub-menus it points at.
    struct ContextMenu {
        std::vector<std::unique_ptr<CSubMenu>> subMenus;
        std::unique_ptr<CPopupMenu> menu;
    };
    // A right click: the click point kept, the service mode decided, the graphs brought to
    // the selection, then the menu built and shown at the cursor.
    void ShowContextMenu(uint32_t flags, platform::ui::POINT point) override;
    // A right click that does not refresh the graphs: the preview goes when the selection's
    // cells are not the ones it shows.
    void DropPreviewOfOtherSelection();
    // The menu for the current selection and the service mode as last decided; no menu for
    // an empty selection or one whose first item is not a database item.
    ContextMenu BuildContextMenu();
    // Fills the "Add Data Cell" sub-menu: the templates, the cell kinds of the window, and
    // for an online database the density and min/max kinds. False when a menu object is
    // missing.
    bool BuildAddCellMenu(CSubMenu* addCellMenu, std::vector<std::unique_ptr<CSubMenu>>* subMenus, I_Db* db,
                          int allBranches, int allPoints, const std::vector<I_DB_TreeItem*>& items);
    // The chosen command: passed to the database window, run here, or left to the tree's
    // own table.
    bool OnCommand(int id, int code) override;
    // Service mode: the key left of 1 held when the menu opened, or "DispHidnFnc".
    bool IsServiceMode() const { return m_bServiceMode; }
    void SetServiceMode(bool on) { m_bServiceMode = on; }
    // The tree's own commands, on the current selection.
    void CreatePointGroup();
    void SelectMeasPoints();
    void RenameByName();
    void SendTestNotification();
    void ExportTreeStructureJson();

private:
    // The window's whole route: its hook, its table, then the application's table.
    bool PassToWindow(uint32_t id);
    // The window's own handler of the id.
    bool RunWindowHandler(uint32_t id);
    bool m_bServiceMode = false;
    AlarmNotifier m_AlarmNotifier;
    // --- end of the context menu's block ---

    // --- Database flags and severities (DbTreeMaintenanceFlags.cpp) ---
public:
    void OnSetOnlineDb();
    void OnSetNormalDb();
    void OnSetOnlineDbFlag();
    void OnUnlockOnlineDb();
    void OnToggleRegulatorSettings();
    void OnSetNewDataSavingSystem();
    void OnResetSeverityIds();
    void OnEnableDbConversion();
    void OnDisableDbConversion();
    void OnRecoveryTools();
    // Severity 0 becomes -1 on cells without data or active limits; dynamic cells with data
    // and no active limits get MaxSeverityId -1 on their rows and records.
    void ResetCellSeverities(const std::vector<CDataCell*>& cells);

private:
    // The database of the root item: the one these commands act on.
    I_Db* GetRootDb() const;
    void SetOnlineFlag(int value, bool updateRibbon);
    void SetDbConversion(int value, const QString& doneText);
    // --- end of the database flags' block ---

    // --- Speed and time corrections (DbTreeCorrections.cpp) ---
public:
    void OnSetSpeedsFromTree();
    void OnMultiplySpeeds();
    void OnShiftDates();
    void OnChangeTimestampPrecision();
    // The worker of the shift: every stored reading of the cells moved by the offset.
    static void ShiftReadingTimes(CProgress* progress, double offsetS, const std::vector<CDataCell*>& cells);

private:
    // Graphs, record list and severities brought up to date after a speed change.
    void RefreshAfterSpeedChange();
    // --- end of the corrections' block ---

    // --- Maintenance commands (DbTreeMaintenance.cpp) ---
public:
    void OnGroupRename();
    void OnCopyItemIds();
    void OnChangeInstrument();
    void OnSetChannelsFrom();
    void OnSortChildren();
    void OnSetMeasInterval();
    void OnForceEvaluation();
    void OnExportTreeStructureText();
    void OnEdit();
    void OnSelect();
    void OnUnsupported();
    void OnAssignOnlineUnit();
    // The selected items with everything below them, each once, in row order.
    void CollectSelectedItemsDeep(std::vector<I_DB_TreeItem*>& out) const;
    // The measuring points in or below the selected branches, each once, in tree order.
    void CollectSelectedMeasPoints(std::vector<CBranch*>& out) const;
    // The file the tree structure is written to.
    static QString TreeStructureFilePath();

    // The search of the find-by-reading-count dialog, kept between its openings.
    struct FindCellByReadCntSettings {
        int32_t typeCode = -1; // -1: all types
        int32_t minCount = 1000;
        int32_t position = -1; // index of the last found cell, -1 before the first
    };
    FindCellByReadCntSettings m_FindCellByReadCnt;
    // The context menu's "Find Cell By Read. Count": the dialog, modal.
    void OnFindCellByReadCnt();

private:
    std::vector<I_DB_TreeItem*> SelectedDbItemsInRowOrder() const;
    // --- end of the maintenance block ---
    // --- Stored readings deleted, spectra derived, a cell's import (DbTreeDeleteData.cpp,
    // DbTreeSpectra.cpp, DbTreeCellImport.cpp) ---
public:
    void OnDeleteDataByTime();
    void OnDeleteNthData();
    void OnMedianSpectrum();
    void OnSumSpectra();
    void OnGenerateTestSpectra();
    // The worker of the test spectra: 100000 one-peak records stored into the cell.
    static void GenerateTestSpectra(CDBTree* tree, CDataCell* cell);
    void OnExportFrespToSpec();
    void OnNewMedianSpec();
    // The first selected row's item, null without one.
    I_DB_TreeItem* GetFirstSelectedDbItem() const;
    void OnImportCell();
    // A chosen CSV file of time stamps and X;Y pairs appended to the centre-line cell.
    void ImportCenterLineCsv(CDataCell* cell);

private:
    // The right, the window and the selected cells checked, with their messages.
    bool CollectCellsForDeletion(std::vector<CDataCell*>& cells);
    bool ConfirmDeletion(bool anyOfType);
    void RunDeletion(CDeleteMeasBase& action, const QString& title, bool refreshDataList);
    // --- end of the stored readings' block ---
};

// The one data cell among the items (others ignored) is a value cell or a spectrum, whose
// properties can be copied to others.
bool IsSinglePropertyCopySource(const std::vector<I_DB_TreeItem*>& items);
// Every item is a static cell, all in the unit of the first defined one; false when empty.
bool AreStaticCellsOfOneUnit(const std::vector<I_DB_TreeItem*>& items);
