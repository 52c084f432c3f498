#pragma once

#include "app/TerminationKeeps.h"
#include "controls/AdvisorHost.h"
#include "controls/ChildFrame.h"
#include "controls/GraphHost.h"
#include "database/Progress.h"
#include "platform/ui/CmdRouter.h"
#include "tools/gui/SoundRefusalNotice.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include "database/OwnedPtr.h"
#include "database/RouteResultItem.h"
#include "model/tree/ITreeWindowSink.h"
#include "platform/WinTime.h"

#include <atomic>
#include <cfloat>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class CBtnVSplitWnd;
class CBranch;
class CDataCell;
struct BalancingFileInfo;
class CDBTree;
class CGraphTabCtrl;
class CLBDataList;
class CGraphPane;
class CMainFrame;
class COnlineWnd;
class CRoute;
class CRouteWnd;
class CStatBarContnr;
class CTab;
class CTreeSplit;
class I_Db;
class I_DB_TreeItem;
class I_InfoWnd;
class IActionProgressObj;
class IOnlineUnit;
struct AdvDelCriterion;
struct FolderImportTally;
class ITreeWindowSink;
class IDbGraphWnd;
class IGraphWnd;
class QDialog;
class QWidget;
namespace Json {
class Value;
}
class Protocol;

// A partition database the window knows of: its server name and its order (its time).
struct DbPartition {
    QString name;
    double order = 0;
};

// One selected tree item of the CSV export and its cells to export.
struct CsvExportGroup {
    I_DB_TreeItem* item = nullptr;
    std::vector<CDataCell*> cells;
};

// What a CSV export run left out, each cell as "folder (cell)", and why.
struct CsvExportOutcome {
    // Its folder could not be made.
    QStringList noFolder;
    // Its files were not all written.
    QStringList notWritten;
    // Its values or records could not be read.
    QStringList notRead;
    // A read ran out of its wait for another workstation's lock.
    bool busy = false;
    // The connection to the server was lost during the run: the run stopped there.
    bool lost = false;
    bool Whole() const {
        return noFolder.isEmpty() && notWritten.isEmpty() && notRead.isEmpty() && !busy && !lost;
    }
};

// The options of the CSV export while it runs.
struct CsvExportOptions {
    int rangeMode = 3;
    double from = -DBL_MAX;
    double to = DBL_MAX;
    int option1 = 1;
    int option2 = 4;
    int option3 = 1;
};

// The item kind common to all items (0 when they differ) and the branch type common to the
// branches among them (0 when they differ); false and both 0 for an empty list. The walk stops
// at the first item that is not a database tree item.
bool GetSelectionKinds(const std::vector<I_DB_TreeItem*>& items, int& kind, int& branchType);

// The database window: the MDI child in which one open database is worked on. It holds the
// database while it is open, owns every window that shows it and closes it when it goes.
// The graph place holds an empty child until the window is created, then its graph pane; a
// service that acts on a place without its window does nothing. The services are virtual, so
// that a derived window can stand in for those windows.
class CDBChild : public CMyChildFrame,
                 public CProgress,
                 public platform::ui::CmdTarget,
                 public IGraphHost,
                 public IAdvisorHost {
    DECLARE_CMD_MAP()
    DECLARE_MESSAGE_MAP()
public:
    static constexpr uint32_t ID_TREE_CLOSE = 33322;
    // The window's private messages.
    static constexpr uint32_t WM_COPY_CELL_PROPS = 0x432;
    static constexpr uint32_t WM_NEXT_ONLINE_POINT = 0x4b4;
    static constexpr uint32_t WM_DATA_CHANGED = 0x4b5;
    static constexpr uint32_t WM_MSG_4B6 = 0x4b6;
    // The partition watch and the one-shot refresh.
    static constexpr uintptr_t kPartitionTimerId = 1;
    static constexpr uintptr_t kRefreshTimerId = 999;
    // The child ids of the client and of the tree split.
    enum ChildId : int {
        kStatBarContnrId = 1,
        kMainSplitId = 2,
        kGraphPaneId = 3,
        kRouteWndId = 4,
        kOnlineWndId = 5,
        kTreeId = 1,
    };

    // A window made without a database holds none; its focus and online checks do nothing.
    // The content objects are made here, their windows in OnCreate.
    explicit CDBChild(I_Db* db = nullptr);
    // The dynamic creation: a window without database.
    static CDBChild* CreateObject() { return new CDBChild; }
    // Deletes the content windows first: closing the database frees what they point at.
    ~CDBChild() override;

    int GetWindowKind() const override { return kDatabaseWindow; }
    int IsDbWindow() const { return 1; }

    I_Db* GetDb() const override { return m_pDb; }
    bool IsClosing() const { return m_bClosing != 0; }
    // I_Db::IsOnlineDatabase of the database, 0 without one.
    int IsOnlineDb() const;
    // The frame the window sits in, else the application's main frame.
    CMainFrame* GetMainFrame() const;

    // The content: the plain client widget and its parts; null before OnCreate.
    QWidget* GetClient() const { return m_pClient; }
    CBtnVSplitWnd* GetMainSplit() const { return m_pMainSplit; }
    CTreeSplit* GetTreeSplit() const { return m_pTreeSplit; }
    CStatBarContnr* GetStatBarContnr() const { return m_pStatBarContnr; }
    CLBDataList* GetDataList() const override { return m_pDataList; }
    std::vector<int> GetSelectedRecordIds() const override;
    // The places of the tree, the graph pane and the route window.
    QWidget* GetTreePlace() const { return m_pTreePlace; }
    QWidget* GetGraphPlace() const { return m_pGraphPane; }
    // The window's graph pane, made at the window's creation; null before.
    CGraphPane* GetGraphPane() const { return m_pPane; }
    QWidget* GetRoutePlace() const;
    CRouteWnd* GetRouteWnd() const { return m_pRouteWnd; }
    COnlineWnd* GetOnlineWnd() const { return m_pOnlineWnd; }

    // The window got the focus (the frame calls it when the window becomes active): the frame lists the
    // database's templates and shows its Online tab exactly for an online database with "DisplayOnlineTab"
    // on.
    virtual void OnSetFocus();
    // As OnSetFocus.
    virtual void UpdateRibbonForDb() { OnSetFocus(); }

    // --- Virtual handlers of the private messages ---
    virtual intptr_t OnNextOnlinePointMsg(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnDataChangedMsg(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnCopyCellPropsMsg(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t CloseCopyCellPropDlg();
    virtual intptr_t OnMsg4B6(uintptr_t wParam, intptr_t lParam);

    // --- Services of the window ---
    void UpdateAllGraphs(int reload, int keepCursor) override;
    virtual void ReloadGraphsOfCell(CDataCell* cell);
    virtual bool ReloadChangedGraphs();
    void RefreshDataList() override;
    virtual void ReloadNotesTab();
    void UpdateTabSeverityIcons() override;
    void InvalidateTree(bool force) override;
    void AttachNewTreeItem(I_DB_TreeItem* item) override;
    // The tree's cell dialog at that page.
    void OpenCellPropertiesPage(CDataCell* cell, const QString& page) override;
    virtual void RecomputeTreeSeverity();
    virtual void RefreshFastview();
    // Removes the items from every route that holds them and from the route list; each
    // changed route is stored once.
    virtual void RemoveItemsFromRoutes(const std::vector<I_DB_TreeItem*>& items);
    // The cells (those a route takes) taken out of every route and of the route window, the
    // counterpart of AddCellsToMatchingRoutes; each changed route is stored once.
    virtual void RemoveCellsFromRoutes(const std::vector<CDataCell*>& cells);
    virtual void InvalidateRouteWnd();
    virtual bool IsItemInActiveTab(I_DB_TreeItem* item);
    virtual void SelectDataListTime(double time);
    virtual void AttachDataListToGraph(IDbGraphWnd* graph);
    virtual void OnGraphWndDestroyed(IDbGraphWnd* graph);
    virtual void DetachDataList();
    virtual void OnCellRemoved(CDataCell* cell);
    virtual void SetRouteShowAltName(bool show);
    // The first two panes of the status bar, in order; false without a status bar.
    virtual bool SetStatusTexts(const QString& first, const QString& second);
    // The keyed pane of the window's status bar; false while the window has none.
    virtual bool SetPaneText(const QString& key, const QString& text);
    virtual void FocusActiveTab();
    virtual void ShowActualTab();
    virtual void CloseActualTab();
    virtual void ShowGraphPane();
    // Puts the graph pane back into the right side; false when it was there already.
    bool PlaceGraphPane();
    virtual void ShowRouteWnd();
    virtual void UpdateActiveTabGraphs();
    virtual void FocusGraphsOfCell(CDataCell* cell);
    virtual void RemoveGraphsOfCell(CDataCell* cell);
    virtual void RebuildGraphsForSelection();
    virtual void ApplyDataListSetting();
    virtual void ApplyNotesTabSetting();
    virtual void GoToCellById();
    CDBTree* GetTree() const override { return m_pTree; }
    CMyTree* GetTreeWindow() const override;
    virtual CGraphTabCtrl* GetGraphTabCtrl() const;
    // The two view modes of the main frame; false without a frame.
    bool IsFastviewOn() const;
    bool IsSummaryOn() const;
    // A saved page set of the database by name; index -1 and null when absent.
    bool FindPageTemplateByName(const QString& name, int& index, Protocol*& pageSet) const;
    // The graph window of the active page that is marked active, or the page's only window;
    // null while the graph pane is not in its place.
    virtual IDbGraphWnd* GetActiveGraphWindow() const;
    // The frame's keys of the spectrum tools and the graph keys (DbSpecTools.cpp).
    static std::vector<platform::ui::Accelerator> GraphKeyAccelerators();
    // Repaints the tree, the record list and the right pane.
    virtual void RepaintPanes();
    // The Start rule of the online state: whether the window enables its online-start
    // commands.
    virtual bool UpdateOnlineStartUi();
    // The refill after a look change: the tree from its root, the active page re-laid.
    virtual void OnAppLookChanged();
    // The next online measuring point of the tree; false when none is found.
    virtual bool FindNextOnlinePoint();

    // --- What the window asks of its places (nothing while a place holds its empty child) ---
    // Tree: the fill from the root, the repaint, the selection and its graphs (app/tree/).
    virtual void FillTreeFromRoot();
    // The tree's expanded branches and selection, kept for the database at a close and
    // restored when its window opens again.
    void StoreTreeViewState();
    void RestoreTreeViewState();
    // Around a restore, which frees the loaded tree: the tree and the record list let go of
    // its items first, and show the database's tree again when it is still loaded.
    virtual void ReleaseTreeViews();
    virtual void ReattachTreeViews();
    virtual void RepaintTree();
    virtual bool SelectTreeItem(I_DB_TreeItem* item);
    virtual void UpdateTreeGraphsForSelection(bool clear);
    virtual void RefillDataListFromTree();
    virtual void GetSelectedTreeItems(std::vector<I_DB_TreeItem*>& items) const;
    virtual I_DB_TreeItem* GetCurrentTreeItem() const;
    // The tree conditions of the command table.
    virtual bool CanTreeCopy() const;
    virtual bool CanTreePaste() const;
    virtual bool CanTreeMultigraph() const;
    virtual bool CanTreeCopyProperties() const;
    virtual bool IsTreeFilterWindowOpen() const { return false; }
    virtual bool IsTreeFilterOn() const { return false; }
    // The tree's list of saved selections holds at least one.
    virtual bool HasNamedSelections() const;
    // Route window: the route list's part of RemoveItemsFromRoutes; it stores the routes it
    // changed.
    virtual void RemoveFromRouteList(const std::vector<I_DB_TreeItem*>& items);
    // The item and the items below it taken out of the route window and of every route; the
    // routes that changed, each once, are given for the caller to store.
    virtual std::vector<CRoute*> RemoveItemFromRouteWnd(I_DB_TreeItem* item);
    // Graph pane: the saved page sets opened at start, the current-values page, the page of
    // an index made active.
    // The saved page sets marked to open at start, from the last to the first.
    virtual void OpenStartupPageSets();
    virtual bool OpenPageSet(Protocol* pageSet);
    virtual bool OpenActualPage();
    virtual bool CloseActualPage();
    // Closes the Fastview page, page 0 becoming active when it was the active one.
    virtual void CloseFastviewPage();
    // Lays the active page out again and shows it.
    virtual void RelayoutActivePage();
    virtual bool ActivatePage(int index);
    // The page questions of the record list and of the command table.
    virtual bool IsGraphWindowOnActivePage(IDbGraphWnd* graph) const;
    virtual void GetActivePageGraphWindows(std::vector<IDbGraphWnd*>& windows) const;
    virtual bool IsActivePageUserPage() const;
    virtual bool IsActivePageAutoCreated() const;
    virtual bool IsActivePageStacked() const;
    virtual bool CanActivePagePrint() const;
    virtual bool IsActivePageDataViewer() const;

    // --- The partition watch ---
    // Arms timer 1 when partitioning is on and the database is a partitioned server database.
    void StartPartitionWatch();
    void OnPartitionTimer();
    const std::vector<DbPartition>& GetKnownPartitions() const { return m_partitions; }
    bool IsPartitionWatchOn() const { return m_nPartTimer != 0; }
    // The one-shot refresh that the online commands arm.
    void StartRefreshTimer(int elapseMs);

    // --- The database-wide operations of the commands ---
    virtual void OnReduceData();
    virtual void CompressDynamicData();
    virtual void ConvertToRouteFormat();
    // The defragmentation question of the close.
    virtual void VacuumOnClose();

    // --- The names other callers use ---
    void ClearDataListSource() { DetachDataList(); }
    void DetachCellFromDataList(CDataCell* cell) { OnCellRemoved(cell); }
    void CloseGraphsOfCell(CDataCell* cell) { RemoveGraphsOfCell(cell); }
    void FocusCellGraphs(CDataCell* cell) { FocusGraphsOfCell(cell); }
    // The balancing report of the cell's stored record in a report tab.
    virtual void ShowBalancingReport(CDataCell* cell, const BalancingFileInfo& record);
    // The structure of the branch and its subtree as JSON, without record data; false for no
    // branch or when the export failed (app/dbwindow/DbTagExport.cpp).
    virtual bool BuildTreeStructureJson(CBranch* branch, Json::Value& out);
    void UpdateRibbonForDatabase() { UpdateRibbonForDb(); }
    void AttachRecordList(IDbGraphWnd* graph) override { AttachDataListToGraph(graph); }
    void DetachRecordList(IDbGraphWnd* graph) override { OnGraphWndDestroyed(graph); }
    void SelectRecordAtTime(double time) override { SelectDataListTime(time); }
    void RefreshTreeStates() override { RecomputeTreeSeverity(); }
    void RefreshCellViews(CDataCell* cell) override { ReloadGraphsOfCell(cell); }
    intptr_t OnCopyPropertiesDone(uintptr_t wParam, intptr_t lParam) {
        return OnCopyCellPropsMsg(wParam, lParam);
    }
    void Close() { OnClose(); }
    void OnLookChanged() { OnAppLookChanged(); }
    // False while the window has no graph tab control: the caller then updates the graphs.
    virtual bool RebuildGraphTabs() {
        RebuildGraphsForSelection();
        return GetGraphTabCtrl() != nullptr;
    }
    void BitCompressDynamicData() { CompressDynamicData(); }
    void ConvertRouteFormat() { ConvertToRouteFormat(); }
    bool IsPreviewModeOn() const { return IsFastviewOn(); }
    bool IsItemSummaryModeOn() const { return IsSummaryOn(); }
    // The names the frame's older callers use.
    void ShowRouteView() { ShowRouteWnd(); }
    void ShowGraphView() { ShowGraphPane(); }
    void ShowNotesPage() { ApplyNotesTabSetting(); }
    void ShowDataList() { ApplyDataListSetting(); }
    // Only an online database has current values to show.
    void ShowCurrentValues() {
        if (IsOnlineDb())
            ShowActualTab();
    }
    void HideCurrentValues() {
        if (IsOnlineDb())
            CloseActualTab();
    }
    void ShowAltNames(bool show) { SetRouteShowAltName(show); }
    bool ReloadGraphs() override { return ReloadChangedGraphs(); }
    void RefreshTreeSeverities() { RecomputeTreeSeverity(); }
    void ReloadNotes() { ReloadNotesTab(); }

    // --- What the graph windows ask of the window (IGraphHost) ---
    // The tree refills the ribbon's graph lists from the active graph window.
    void RefillGraphRibbonLists() override;
    // The tree forgets the first of its shown cells that the graph window shows.
    void RemoveShownCellOf(IDbGraphWnd* graph) override;
    // Each route member joins the routes that hold a cell of its measuring point or machine;
    // each changed route is stored once.
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>& cells) override;
    // 34588: the sound stops and the wav player opens on the active window's cell and record.
    void PlayActiveGraphSound() override;
    void FocusDatabaseTree() override;
    // The frame's services; nothing without a frame.
    void RestartAutoRefreshCountdown() override;
    void ShowGraphRibbonCategory() override;
    void RefreshGraphRibbonLists() override;
    // What the graph pages ask: the tree's services, neutral without the tree; the frame's
    // preview flags, off without a frame.
    bool FindSelectedCellForRecord(GraphParams* params, int index, CDataCell*& out) override;
    void UpdateGraphsForSelection(int clear) override;
    void UpdateRecordListForActiveGraph() override;
    void GetViewToggles(bool& fastView, bool& autoSummary) override;
    QString GetDatabaseName() const override;
    // Takes the item out of the routes of the route list.
    void RemoveFromRoutes(I_DB_TreeItem* item) override;

    // The command entry before the table: the active graph window's dynamic menu and its
    // label-kind commands.
    bool OnCommandHook(uint32_t id, intptr_t lParam) override;

    // The client's resize: the main splitter lays out the children, its share fitted to the
    // record list while that is the share.
    void OnSize(int width, int height);
    bool IsShareFitted() const;
    // Ctrl+1 to Ctrl+9: the page 0 to 8 becomes active and the window takes the focus.
    void OnCtrlDigit(int digit);

    // The copy of cell properties: its dialog while it is open (owned), its choices, its source.
    QPointer<QDialog> m_pCopyPropDlg;
    int m_bCopyLimits = 0;
    int m_bCopyReference = 0;
    CDataCell* m_pCopySource = nullptr;
    // The online unit chosen for "Next Meas. Point"; empty for none.
    QString m_strOnlineUnitId;
    // The CSV export while it runs.
    std::vector<CsvExportGroup>* m_pExportGroups = nullptr;
    QString m_strExportPath;
    CsvExportOptions m_exportOptions;
    int m_nExported = 0;
    CsvExportOutcome m_csvExportOutcome;

protected:
    int OnCreate() override;
    void OnTimer(uintptr_t id) override;
    // The close: the question for each user page with unsaved changes (Cancel keeps the
    // window), the tree's view kept for the next start, the defragmentation question, marked
    // as closing, the frame's Online tab hidden unless another online database window stays
    // open, then the window goes.
    bool CanClose() override;
    void PostNcDestroy() override;
    // The close request its database posts when the server connection was lost.
    bool event(QEvent* event) override;

private:
    void OnClose();
    // The window of a database whose connection was lost closes once no dialog or progress
    // window works on it any more, its unsaved pages kept for the next open, without questions:
    // nothing can be saved. The user was told of the loss where it happened.
    void CloseAfterLostConnection();
    bool m_bClosingAfterLoss = false;
    // Deletes the content windows in their order; each only when present.
    void DeleteContent();

    I_Db* m_pDb = nullptr;
    CBtnVSplitWnd* m_pMainSplit = nullptr;
    // The main splitter's share while it is fitted to the record list, as the user has chosen
    // no width; -1 once the share is the user's (stored, or the bar moved).
    double m_dFittedShare = -1;
    // The tree place: the tree window.
    QWidget* m_pTreePlace = nullptr;
    CDBTree* m_pTree = nullptr;
    CLBDataList* m_pDataList = nullptr;
    CTreeSplit* m_pTreeSplit = nullptr;
    CStatBarContnr* m_pStatBarContnr = nullptr;
    // The graph place: an empty child until OnCreate puts the graph pane in its stead.
    QWidget* m_pGraphPane = nullptr;
    // The graph pane, the graph place's child once the window is created.
    CGraphPane* m_pPane = nullptr;
    CRouteWnd* m_pRouteWnd = nullptr;
    COnlineWnd* m_pOnlineWnd = nullptr;
    uint8_t m_bClosing = 0;
    SoundRefusalNotice m_soundRefusal;
    uintptr_t m_nPartTimer = 0;
    std::vector<DbPartition> m_partitions;
    uintptr_t m_nRefreshTimer = 0;
    // The plain client widget of the sub-window; parent of the five children.
    QWidget* m_pClient = nullptr;

    // --- Command table, enablement rules and maintenance commands (app/dbwindow/) ---
public:
    // The create-cell rule, given the command id of a cell kind: the selection is one or more
    // branches below which such a cell may be made.
    bool CanCreateCellOfType(uint32_t id);
    // The current tree item is a branch and the database is not view-only.
    bool CanAddToBranch();
    // The current tree item is a branch of type 3, 4 or 5 and the database is not view-only.
    bool CanApplyTemplate();
    // The Start rule of the online commands: nothing pending, running or stopping, and no
    // lock held by another computer.
    bool CanStartOnline() const;
    // Further questions of the rules to the tree and the graph pane, false while a place
    // holds its empty child: the tree's graph-type switch, whether the current-values page is
    // open; and the data cells of the tree's selection.
    virtual bool IsTreeGraphTypeSwitchOn() const;
    virtual bool IsActualPageOpen() const;
    virtual void CollectSelectedCells(std::vector<CDataCell*>& cells) const;

    // The defragmentation under the progress dialog; a failure is shown.
    // Defragments under the progress window and logs how it went; the sizes before and after
    // when it went through and they can be read (otherwise negative).
    bool ShrinkWithProgress(double* before = nullptr, double* after = nullptr);
    void OnShrink();
    void OnVacuumMode();
    void OnOnlineIntervals();
    void OnPartitionSetup();
    void OnOpenPartition();
    void OnCreateFollowingPartition();
    void OnCalcDbSize();
    void OnStaticDbExport();
    // The machine templates of the tree; new machines go under its root.
    void OnMachineTemplates();
    // The machine of the current item to the support (dbtools/SupportExchangeCommands.cpp).
    void OnSendToSupport();

protected:
    // The rules by family; each looks at the command's id where its family holds several.
    void OnUpdateAlways(platform::ui::CmdUI& ui);
    void OnUpdateNothing(platform::ui::CmdUI& ui);
    void OnUpdateNever(platform::ui::CmdUI& ui);
    void OnUpdateCreateCell(platform::ui::CmdUI& ui);
    void OnUpdateAddToBranch(platform::ui::CmdUI& ui);
    void OnUpdateTemplates(platform::ui::CmdUI& ui);
    void OnUpdateTreeEdit(platform::ui::CmdUI& ui);
    void OnUpdateSelection(platform::ui::CmdUI& ui);
    void OnUpdateCurrentItem(platform::ui::CmdUI& ui);
    void OnUpdateDbCapability(platform::ui::CmdUI& ui);
    void OnUpdateOnline(platform::ui::CmdUI& ui);
    void OnUpdateGraph(platform::ui::CmdUI& ui);
    void OnUpdateFlag(platform::ui::CmdUI& ui);
    void OnUpdateFilter(platform::ui::CmdUI& ui);
    void OnUpdateAdvisor(platform::ui::CmdUI& ui);
    // The spectrum tools of the ribbon and the frame's graph keys (DbSpecTools.cpp). The rule of
    // a spectrum-tool id; false for another id.
    bool UpdateSpectrumToolRule(platform::ui::CmdUI& ui);
    // The tool's routine of the active graph window when it is of the tool's class.
    void OnSpectrumTool(uint32_t id);
    // The cursor-mode keys and Auto Scale, for any graph window with data.
    void OnGraphKey(uint32_t id);
    // The operation of a ribbon group or menu parent.
    void OnNoAction() {}

private:
    // The filter button's image as last set, so that the update sets it only on a change.
    int m_nFilterImage = -1;
    // --- end of the command table's block ---

    // --- Graph-view, sound and page commands (app/dbwindow/DbGraphViewCmds.cpp, DbPageCmds.cpp) ---
public:
    // The active graph window as the program's graph window; null without one.
    IGraphWnd* GetActiveGraphView() const;
    // One operation of the active graph window (of the kind the command needs).
    void OnGraphViewCmd(uint32_t id);
    // Play, Speed, Stop and Loop.
    void OnSoundCmd(uint32_t id);
    // The frame's playback speed, 1 without a frame or a choice.
    double GetPlaybackSpeed() const;
    // The reference display flag toggled; every graph shows again.
    void OnViewReference();
    // The page commands: the tab control or its active page.
    void OnPageCmd(uint32_t id);
    // Save, Save as Report, Save All as Report and Save as Template.
    void OnSavePage(uint32_t id);
    enum class PageSaveResult { kStored, kCancelled, kFailed };
    // The saving of OnSavePage; a set saved with openOnStart opens again at the next start.
    PageSaveResult SavePageSet(uint32_t id, bool openOnStart);
    // A user's page (not a preview, summary, current-values, report view or layout page) whose
    // boxes and graphs differ from those it had when opened from a stored set or last saved;
    // a new page once it holds anything.
    bool HasUnsavedChanges(CTab* page) const;
    // Before a user's page with unsaved changes closes (Report > Close, the tab bar): Save
    // (Yes), Discard (No) or Cancel; false when the page is to stay.
    bool KeepOrDropPage(CTab* page) override;
    // The same for every page of the window, before it closes; a page saved here opens again
    // at the next start.
    bool KeepOrDropUserPages();
    // What the page holds now, as the state a change is told from (app/dbwindow/DbPageKeeping.cpp).
    void TakePageSnapshot(CTab* page);
    // The program ends on a signal: the pages with unsaved changes go to the database's
    // recovery file, and the window then closes without a question (app/dbwindow/DbPageRecovery.cpp).
    void KeepPagesForNextStart();
    // What KeepPagesForNextStart keeps, described now (GUI thread); empty text without unsaved pages.
    KeptPagesCopy DescribeKeptPages();
    // Stores a description in the database's recovery file, after the pages kept there earlier;
    // from any thread, the end's bound's included.
    static void StoreKeptPages(const KeptPagesCopy& copy);
    // Pages kept that way since the last start: the user opens them again or drops them.
    void OfferKeptPages();
    // The recovery file of a database's pages kept at a termination signal: one for each
    // name and driver, as the database list tells its databases apart.
    static QString KeptPagesPath(const QString& dbName, const QString& driver);

private:
    // Each page opened from a stored page set is taken as it shows once it is made.
    void WatchOpenedPages();
    // The question of KeepOrDropPage; forNextStart marks a saved set to open at the next start.
    bool AskToKeepPage(CTab* page, bool forNextStart);
    struct PageSnapshot;
    std::vector<std::shared_ptr<PageSnapshot>> m_pageSnapshots;
    // Pages opened from the recovery file: unsaved until saved.
    std::vector<QPointer<QObject>> m_keptPages;
    bool m_bEndingWithoutQuestions = false;
    // Cleared as the window goes: its pages are described no more.
    bool m_bPagesDescribable = true;

protected:
    // The modal dialogs of these commands; a test may stand in.
    virtual void RunWavPlayer(CDataCell* cell, int recordId);
    virtual void RunPageSetDialog(int mode);
    // --- end of graph-view, sound and page commands ---

    // --- Routes, QR labels and saved selections (app/dbwindow/DbRouteLabelCmds.cpp) ---
public:
    // The route window's list operations, each after the route right.
    void OnRouteNew();
    void OnRouteDelete();
    void OnRouteDeleteItems();
    void OnRouteRename();
    // The sensors dialog over the database, after the data right.
    void OnSensors();
    // The label page of the selected machines, opened with its program.
    void OnGenerateQrLabels();
    // The tree's selection saved under a name; a saved one selected again.
    void OnSaveSelection();
    void OnUseSelection();
    // The items of a chosen route selected in the tree.
    void OnSelectByRoute();
    // The route choice of Select by Route: the chosen route's id, -1 when cancelled.
    virtual int32_t ChooseRoute(const std::vector<OwnedPtr<CRoute>>& routes);
    // The two label sizes of the program run, 0 before the first use.
    struct QrLabelChoice {
        int32_t fontMm = 0;
        int32_t codeMm = 0;
    };
    static QrLabelChoice& LastQrLabelChoice();
    // --- end of routes, QR labels and saved selections ---

private:
    // --- DIF import (app/dbwindow/DbChildDifImport.cpp) ---
public:
    // The run on this window's database and tree window.
    void ImportDifCsv(I_InfoWnd* progress, const QString& cfgPath, const QString& csvFolder,
                      std::vector<RouteResultItem>& messages);
    void OnDifImport();
    // The tree window as the window-free runs reach it.
    ITreeWindowSink* GetTreeSink();

private:
    std::unique_ptr<ITreeWindowSink> m_pTreeSink;
    // --- end of DIF import ---

    // --- Data editing, moving data, confirmations, cell settings and tree statistics
    // (app/dbwindow/DbDataEdit.cpp, DbMoveData.cpp, DbConfirm.cpp, DbCellSettings.cpp,
    // DbCopyCellProps.cpp, DbTreeStatistics.cpp) ---
public:
    // The static cells of the selection multiplied, then relabelled with a unit.
    void OnChangeStaticValues();
    // The one selected orbit cell's samples multiplied.
    void OnMultiplyOrbit();
    // Runs of stored records of an overall-density cell joined into one.
    void OnJoinDataByCount();
    // The data of one of two items of the same structure moved or copied into the other.
    void OnMoveData();
    // The worker of Move Data under the window's progress dialog; its argument is the job.
    static void RunMoveData(ProgressJob* job);
    // The confirmation time of the one selected item's cells set, cleared or restored.
    void OnConfirm();
    void OnRemoveConfirm();
    void OnUndoConfirm();
    // The speed dialog for the item the user looks at.
    void OnSetSpeed();
    // The modeless copy-properties dialog for the one selected cell.
    void OnCopyCellProperties();
    void OnSetAsMachineCondition();
    // The cells of the cell's machine conditioned on it and stored: their count, 0 when the
    // user declined, -1 for a null cell or one without a machine above it.
    int SetMachineConditionCell(CDataCell* cell);
    // The counts of branches and cells at and below the one selected item, shown as text.
    void OnTreeStatistics();
    // The graph side of these commands, false while the graph pane is not in its place: an
    // active page exists, it is the notes page.
    virtual bool HasActiveGraphTab() const;
    virtual bool IsNotesTabActive() const;
    // The keyboard focus is in the tree window.
    virtual bool IsTreeFocused() const;
    // The choices of Move Data kept for the program run (all zero at the first use).
    struct MoveDataChoices {
        int mode = 0;
        int count = 0;
        double from = 0;
        double to = 0;
        bool makeCopy = false;
    };
    static MoveDataChoices& LastMoveDataChoices();

private:
    // The severities below and above the item recomputed and stored, then the views
    // refreshed; with a progress display each step reports its value.
    void RunConfirmSeverityTail(I_DB_TreeItem* item, bool report);
    // The one selected item of the confirmation commands, after their common checks.
    I_DB_TreeItem* GetConfirmItem();
    // --- end of data editing, moving data, confirmations, cell settings and statistics ---
    // --- Tree items, the tree clipboard, navigation and view modes (app/dbwindow/DbAddItems.cpp,
    // DbItemCommands.cpp, DbNavigation.cpp) ---
public:
    // New branches: "Add" under the current branch, the bump-test point with its spectra.
    void OnAddTreeItem();
    void OnAddBumpTest();
    // A copy of the first bump-test spectrum under the point, named and placed; appended to
    // the cells. Null when the copy cannot be made.
    CDataCell* AddBumpTestAxisCell(CDataCell* source, CBranch* point, const QString& suffix, int32_t position,
                                   std::vector<CDataCell*>& cells);
    // Builds the machines with their points and five standard cells each under the root, as
    // the worker of the window's progress; the new machines get rows afterwards. False when a
    // store failed (what was stored before stays).
    virtual bool GenerateMachines(int machines, int points);
    static void GenerateMachinesWorker(ProgressJob* job);

    // The tree clipboard and the tree item commands.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnItemsDelete();
    void OnItemsProperties();
    void OnEditData() {}
    void OnToggleExtendedInfo();
    void OnPasteToPoint();
    void OnFindItemById();
    void OnFindItemByOnlineUnit();
    void OnCheckDbTables();
    void OnConvertTextDirections();
    // Returns when every task has finished, reporting finished x 100 / count on the window's
    // progress every 100 ms.
    void WaitForTasks(std::vector<std::future<void>>& tasks, const QString& title = QString());
    static void WaitForTasksWorker(ProgressJob* job);

    // Navigation, view modes, filter, icons and the tree dialogs.
    void OnNextMachine();
    void OnNextMeasPoint();
    void OnToggleNextMachInterval();
    void OnNextMachInterval();
    void OnExpandAll();
    void OnCollapseAll();
    void OnExpandItem();
    void OnCollapseItem();
    void OnFastview();
    void OnAutoItemSummary();
    void OnTreeFilter();
    void OnKeepFilterItem();
    void OnFilterOff();
    void OnDisplayIcons();
    void OnIconSettings();
    void OnResetViewParams();
    void OnBearings();
    void OnAlerts();
    void OnFailures();
    void OnManageSelections();
    void OnCopyMachineData();
    void OnGenerateGapData();
    // The program-wide interval of "Next Machine" (not stored).
    static double s_dNextMachFrom;
    static double s_dNextMachTo;
    // What the commands ask of the graph pane and the tree: the pages other than the fixed
    // ones closed, the summary's pages closed (the pages a user made stay), the display
    // parameters of every page's graphs read again, the summary pages of the selection
    // prepared; nothing while a place holds its empty child.
    virtual void CloseNonFixedPages();
    virtual void CloseSummaryPages();
    virtual void RereadGraphViews();
    virtual void PrepareSummaryTabs();
    // The dialogs the commands open, modal; a test answers them.
    virtual bool RunAlertsDialog();
    // --- end of tree items, clipboard and navigation ---

    // --- New data cells: typed commands, templates, storing (app/dbwindow/DbNewCells.cpp,
    // DbCellTemplates.cpp, DbRouteServices.cpp) ---
public:
    // One new cell of the type under every selected branch, through EditAndStoreNewCells.
    void OnAddCellOfType(int32_t dataType);
    // The command of a typed create: its row's type code.
    void OnAddCellCmd(uint32_t id);
    // Text cells under the selected branches, stored without the properties dialog.
    void OnAddTextCell();
    // The selected tree items that are branches, in row order.
    std::vector<CBranch*> GetSelectedBranches() const;
    // The shared storing step: the properties dialog on the batch, then storing, showing,
    // the copies for the other inputs, the routes and the selection. The step owns the cells:
    // a shown cell passes to the tree, any other is deleted. False for a view-only database,
    // a cancelled non-empty batch or a cell that could not be stored.
    bool EditAndStoreNewCells(std::vector<std::unique_ptr<CDataCell>> cells);
    // 33452 to 33502: the database template of index id - 33452.
    void OnAddCellFromTemplate(uint32_t id);
    virtual void AddCellsFromTemplate(int32_t templateId);
    // 34071 to 34095: the main frame's predefined measurement of that id.
    void OnAddPredefinedCell(uint32_t id);

protected:
    // The properties dialog on the new cells, modal: true on OK, with its "Copy to all inputs
    // of meas. point" choice.
    virtual bool EditNewCellsInDialog(const std::vector<CDataCell*>& cells, bool& copyToAllInputs);
    // --- End of new data cells ---

    // --- Derived spectra, advanced delete, imports and the CSV export (app/dbwindow/
    // DbDerivedSpectra.cpp, DbAdvancedDelete.cpp, DbFolderImport.cpp, DbCsvImports.cpp,
    // DbCsvExport.cpp) ---
public:
    // A spectrum cell of every time record of the one selected time cell.
    void OnTimeToSpec();
    // A 50-line spectrum cell of the first record of the one selected spectrum cell.
    void OnRecalculateSpectrum();
    // The first of two selected spectrum cells marked where the second has a record of the
    // same time.
    void OnMarkSpecSameTime();
    // The records of a spectrum cell with instrument 15; -1 for no spectrum cell or no index.
    int CountInstrumentRecords(CDataCell* cell);
    // Values of static cells deleted by the criteria of a configuration file.
    void OnAdvancedDelete();
    // The analysis, the question and the deletion under progress dialogs.
    void RunAdvancedDelete(std::vector<AdvDelCriterion> criteria);
    // The exports of the measurement folders below a chosen folder.
    void ImportMeasurementFolders();
    // One export: its hierarchy file, then its three data files; what did not store is added to
    // the tally when one is given.
    void ImportHierarchyFile(const QString& path, FolderImportTally* tally = nullptr);
    // Stock counts of a CSV file into static cells chosen by id.
    void OnKovraImport();
    // CSV files of time waveforms into the one selected time cell.
    void OnImportTimeCsv();
    // One long two-column file cut into records into the one selected time cell.
    void OnImportVeryLongTime();
    void ImportVeryLongTimeFile(const QString& path, const SYSTEMTIME& start, int32_t samples);
    // The actions of the two time imports on the progress dialog's worker; data is their job.
    static void RunTimeCsvImport(IActionProgressObj* progress, void* data);
    static void RunVeryLongTimeImport(IActionProgressObj* progress, void* data);
    // The stored data of the cells below the selection into CSV files.
    void OnExportCsv();
    // Data type 1 keeps static cells, 2 dynamic ones, 3 all; groups left empty go.
    static void FilterExportGroups(std::vector<CsvExportGroup>& groups, int dataType);
    // The export's action on the progress dialog's worker.
    void RunCsvExport(IActionProgressObj* progress);
    // --- End of derived spectra, advanced delete, imports and the CSV export ---
    // --- Spectrum reduction and its tests, limits from statistics, Reduce Data, min-max
    // summaries and the GAP reference (app/dbwindow/DbSpectrumReduction.cpp,
    // DbSpectrumAveraging.cpp, DbReductionTests.cpp, DbStatLimits.cpp, DbReduceData.cpp,
    // DbGapReference.cpp) ---
public:
    // To the running progress dialog, at most one text per 50 ms program-wide.
    void SetProgressTextThrottled(const QString& text);
    // The spectrum cells of the selection that online units can measure, in selection order.
    std::vector<CDataCell*> CollectSelectedSpectrumCells() const;
    void OnTestLines();
    void OnReduceSpectrumTest();
    void OnTestLinesSteps();
    void OnSetLimitsByStatistics();
    void OnSetLimitsAllCellsTogether();
    void OnSetLimitsCellsIndividually();
    void OnReduceMinMax();
    void OnSetGapRef();
    // The workers of the progress dialog; the job's argument is the window, its user data the
    // parameter block.
    static void RunSpectrumAveragingWorker(ProgressJob* job);
    static void RunThresholdSweepWorker(ProgressJob* job);
    static void RunReduceDataWorker(ProgressJob* job);
    // --- End of spectrum reduction, limits, Reduce Data, min-max and GAP ---

    // --- online collection control (app/dbwindow/DbOnlineControl.cpp, KxLogDlg.cpp) ---
public:
    // Start 33837, Continue 34458 and Stop 33838.
    void OnOnlineStart();
    void OnOnlineContinue();
    void OnOnlineStop();
    // Mode 0 starts, 1 continues; what happened is shown in boxes and the state cache.
    void StartOnline(int mode);
    // The checks after a working service connection; true once the online lock is taken. The
    // lock is written within markHeld's section, left open for the caller on success (a section
    // of its own when null).
    bool CheckBeforeOnlineStart(const QString& modeText,
                                std::optional<termination::KeepSection>* markHeld = nullptr);
    // True with code 1 when the tree can be collected, else false with the problem's code.
    bool ValidateOnlineTree(int& code, QString& detail);
    bool GetOnlineTreeProblemText(QString& text);
    // False only when some unit refused and the user did not go on.
    bool CheckUnitsReadyToCollect(const QString& title);
    // True when the cache is current; a cache younger than 3000 ms is used as it is.
    bool RefreshOnlineState();
    bool IsOnlineIdle();
    bool IsOnlineRunningHere();
    // After a change of T516/T600 units while collection ran here: stop and start again.
    bool RestartOnlineAfterUnitChange();
    bool EnsureVigiloStarted();
    int CloseVigiloIfCollectorStopped();
    // For the stop sequence, on its worker thread.
    int ClearOnlineLock();
    int ReleaseUnitLocks();
    void StopOnline() { OnOnlineStop(); }
    bool RestartOnline() { return RestartOnlineAfterUnitChange(); }

    // The online state cache. The stop worker writes the flags while the GUI thread sits in
    // the stop dialog, so they are atomic.
    double m_dOnlineStateTime = -1.0;
    std::atomic<int32_t> m_bOnlineRunning{0};
    std::atomic<int32_t> m_bOnlineLocked{0};
    std::atomic<int32_t> m_bOnlineLockedHere{0};
    std::atomic<int32_t> m_bOnlineStartPending{0};
    std::atomic<int32_t> m_bOnlineStopping{0};

private:
    // The communication log of the stop, modal; the refresh leaves the database to its worker
    // meanwhile.
    void RunOnlineStopDialog(bool autoClose);
    std::atomic<int32_t> m_bStopDialogOpen{0};
    // --- end of online collection control ---

    // --- online unit commands (app/dbwindow/DbOnlineUnits.cpp, DbManualMeasure.cpp, DbTagExport.cpp,
    // DbTestRun.cpp, DbOnlinePoints.cpp) ---
public:
    // The unit dialogs of each kind and the cloud dialog, guarded by the right, the online
    // state and the live-value threads of the database's units.
    void OnUnitsT516();
    void OnUnitsT600();
    void OnUnitsOpcDaGeneric();
    void OnUnitsOpcDaDaz();
    void OnUnitsOpcUaOstrel();
    void OnUnitsOpcUaGeneric();
    void OnUnitsNimbet();
    void OnUnitsCTC();
    void OnCloudWorkspace();
    void OnCloud() { OnCloudWorkspace(); }

    // The units a manual command goes to, each with the ids of its cells (empty: all its
    // cells), in the order of the database's unit list.
    using UnitCellMap = std::vector<std::pair<IOnlineUnit*, std::vector<int32_t>>>;
    void BuildUnitCellMap(UnitCellMap& map);
    // The box of the units that took the command, then the box of those that refused it.
    void ShowUnitCommandResult(const QString& title, const QString& accepted, const QString& refused);
    void OnManualOneReading();
    void OnManualInterval();
    void OnManualStop();
    void OnMeasureAndSaveOneReading();
    void OnMeasureAndSaveInterval();
    void OnMeasureAndSaveStop();
    // "TxxxManualMaSCompat" of section "Other_v2", read once in the program run and kept.
    static int32_t& ManualCommandsToAllUnits();
    // The one-shot refresh of measure-and-save at an interval is armed.
    bool IsRefreshTimerRunning() const { return m_nRefreshTimer != 0; }

    // The tree with the unit and OPC names of its cells, and the custom OPC tags set from
    // the cells' tree paths; both written to a text file that is then opened.
    void OnExportTreeStructureAndOpc();
    void OnFillCustomOpcTags();

    // The test run of spectrum saving and its evaluation.
    void OnStartTestRun();
    void OnEvaluateTestRun();
    std::vector<CDataCell*> CollectSelectedCellsOfTree() const;

    // Stepping through the points of one online unit, and the unit assigned to the selected
    // measuring points.
    void OnNextOnlinePoint();
    void OnAssignOnlineUnit();

private:
    // One unit dialog: the common guard, the dialog, the tree's redraw after OK and, for the
    // T516 family, the restart offer.
    void RunUnitDialog(const std::function<int(bool& changed)>& runDialog, bool offersRestart);
    // One manual command: the map of the selection (false with the notice when it is empty),
    // then the command sent to its enabled units in parallel and waited for under the progress
    // dialog, then the result boxes. The steps run once the map is known and once the units
    // have answered.
    bool SendUnitCommand(const QString& title, bool joinWithComma, bool withMessage,
                         const std::function<bool(IOnlineUnit*, QString&, const std::vector<int32_t>&)>& op,
                         const std::function<void()>& onMapBuilt = {},
                         const std::function<void()>& onAnswered = {});
    void KillRefreshTimer();
    // --- end of online unit commands ---

    // --- Report commands (app/dbwindow/DbReportCmds.cpp) ---
public:
    void OnReportAlarm();
    void OnReportStructure();
    void OnReportBasic();
    void OnReportBasicText();
    void OnReportStatistics();
    void OnReportDelvan();
    void OnReportPureDelvan();
    void OnReportLastMeasMach();
    void OnReportSpecPeak();
    void OnReportBands();
    void OnReportChnMachine();
    void OnReportOnlineConfig();
    void OnMachReportView();
    // With "ReportCopyToClipboard" on: the span of the element's tags as a styled page on the
    // clipboard.
    void CopyReportTableToClipboard(const QString& html, const QString& element);
    // A new report page with the html, made active; false without a page or when it took no html.
    bool ShowReportPage(const QString& name, const QString& html);
    // The date intervals of the statistics and spectrum-peak reports, kept for the program's run.
    struct ReportInterval {
        double from = -DBL_MAX;
        double to = DBL_MAX;
    };
    static ReportInterval& StatisticsInterval();
    static ReportInterval& SpecPeakInterval();
    // --- end of report commands ---

    // --- The advisor and the assistant (app/dbwindow/DbAdvisorCmds.cpp) ---
public:
    void OnPellanAdvisor();
    void OnPellanChat();
    void OnPellanCreateMachines();
    void OnPellanChatDialog();
    // Every selected tree item when all of them are machines; otherwise, and with nothing
    // selected, the error box and false.
    bool GetSelectedMachines(std::vector<I_DB_TreeItem*>& machines);
    // The tree's properties dialog for the branches, when the window has its tree.
    void EditTreeItemProperties(const std::vector<I_DB_TreeItem*>& items);
    void RunAdvisor(const std::vector<I_DB_TreeItem*>& machines);
    // IAdvisorHost
    I_Db* GetAdvisorDb() override { return m_pDb; }
    QWidget* GetAdvisorParent() override { return this; }
    void SelectTreeItems(const std::vector<I_DB_TreeItem*>& items) override;
    void EditItemProperties(const std::vector<I_DB_TreeItem*>& items) override {
        EditTreeItemProperties(items);
    }
    // --- end of the advisor and the assistant ---

    // --- The Data Viewer (app/dbwindow/DbDataViewerCmds.cpp) ---
public:
    void OnDataViewerOpen();
    void OnDataViewerOpenAll();
    void OnDataViewerReload();
    void OnDownloadVideoPlugin();
    // The layouts of the database's open list as tabs; without asking, silent when the folder or
    // the list is missing.
    void OpenDataViewerList(bool ask);
    // A tab for each existing file, in order; the first one opened is activated. The count opened.
    int OpenDataViewerTabs(const std::vector<QString>& paths);
    // --- end of the Data Viewer ---
};

// The folder of a cell's export files below the target folder for the group's item: one
// "name (id)" folder a level from the item down to the cell's parent. False, folder unchanged,
// when the cell is neither the item nor below it.
bool BuildExportFolderPath(const CDataCell* cell, const I_DB_TreeItem* groupItem, QString& folder);

// Points FindDbWindow at the frame's database windows (the main program calls it at start).
void RegisterDbWindowFinder();
