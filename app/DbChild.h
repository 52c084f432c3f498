#pragma once

#include "app/controls/ChildFrame.h"
#include "database/Progress.h"
#include "platform/ui/CmdRouter.h"

#include <QString>

#include <vector>

class CDataCell;
class CMainFrame;
class I_Db;
class I_TreeItem;
class IDbGraphWnd;

// The database window: the MDI child in which one open database is worked on. It holds the
// database while it is open and closes it when it goes. The services the frame calls are
// virtual; those that need a content window (tree, record list, graph pane, route window)
// find none yet and do nothing.
class CDBChild : public CMyChildFrame, public CProgress, public platform::ui::CmdTarget {
    DECLARE_CMD_MAP()
public:
    static constexpr uint32_t ID_TREE_CLOSE = 33322;

    // A window made without a database holds none; its focus and online checks do nothing.
    explicit CDBChild(I_Db* db = nullptr);
    ~CDBChild() override;

    int GetWindowKind() const override { return kDatabaseWindow; }
    int IsDbWindow() const { return 1; }

    I_Db* GetDb() const { return m_pDb; }
    bool IsClosing() const { return m_bClosing != 0; }
    // I_Db::IsOnlineDatabase of the database, 0 without one.
    int IsOnlineDb() const;
    // The frame the window sits in, else the application's main frame.
    CMainFrame* GetMainFrame() const;

    // The window got the focus (the frame calls it when the window becomes active): the frame lists the
    // database's templates and shows its Online tab exactly for an online database with "DisplayOnlineTab"
    // on.
    virtual void OnSetFocus();

    // Services of the frame.
    virtual void UpdateAllGraphs(int reload, int keepCursor);
    virtual void InvalidateTree(bool force);
    virtual void RefreshDataList();
    virtual bool ReloadChangedGraphs();
    virtual void RecomputeTreeSeverity();
    // The tree window's severity icons of the tabs follow the stored severities.
    virtual void UpdateTabSeverityIcons() {}
    // The graph tabs made anew for a changed preview count; false while the window has no
    // graph tab control with its preview strip.
    virtual bool RebuildGraphTabs() { return false; }
    virtual void ReloadNotesTab();
    virtual void ApplyNotesTabSetting();
    virtual void ApplyDataListSetting();
    virtual void ShowActualTab();
    virtual void CloseActualTab();
    virtual void SetRouteShowAltName(bool show);
    virtual void ShowGraphPane();
    virtual void ShowRouteWnd();
    virtual void OnAppLookChanged();
    // The database-wide operations of the frame's commands; the window's content does them.
    virtual void OnReduceData() {}
    virtual void CompressDynamicData();
    virtual void ConvertToRouteFormat();
    // Whether the window enables its own online-start commands.
    virtual bool UpdateOnlineStartUi() { return false; }
    // The keyed pane of the window's status bar; false while the window has none.
    virtual bool SetPaneText(const QString& key, const QString& text);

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
    bool ReloadGraphs() { return ReloadChangedGraphs(); }
    void RefreshTreeSeverities() { RecomputeTreeSeverity(); }
    void ReloadNotes() { ReloadNotesTab(); }

protected:
    // The close: marked as closing, the frame's Online tab hidden unless another online
    // database window stays open, then the window goes.
    bool CanClose() override;
    void PostNcDestroy() override;

private:
    void OnClose();

    I_Db* m_pDb = nullptr;
    uint8_t m_bClosing = 0;

    // --- Command table, enablement rules and maintenance commands (app/dbwindow/) ---
public:
    // --- PENDING (replaced by the window's own services on merge) ---
    virtual bool HasTreeWindow() { return false; }
    virtual std::vector<I_TreeItem*> GetSelectedTreeItems() { return {}; }
    virtual I_TreeItem* GetCurrentTreeItem() { return nullptr; }
    virtual std::vector<CDataCell*> CollectSelectedCells() { return {}; }
    virtual bool TreeCanCopy() { return false; }
    virtual bool TreeCanPaste() { return false; }
    virtual bool TreeCanMultigraph() { return false; }
    virtual bool TreeCanCopyProperties() { return false; }
    virtual bool IsTreeFilterWindowOpen() { return false; }
    virtual bool IsTreeFilterOn() { return false; }
    virtual bool IsTreeGraphTypeSwitchOn() { return false; }
    virtual IDbGraphWnd* GetActiveGraphWindow() { return nullptr; }
    virtual bool IsActivePageUserPage() { return false; }
    virtual bool IsActivePageAutomatic() { return false; }
    virtual bool IsActivePageStacked() { return false; }
    virtual bool CanActivePagePrint() { return false; }
    virtual bool IsActivePageDataViewer() { return false; }
    virtual bool IsActualTabOpen() { return false; }
    int m_bOnlineRunning = 0;
    int m_bOnlineLocked = 0;
    int m_bOnlineLockedHere = 0;
    int m_bOnlineStartPending = 0;
    int m_bOnlineStopping = 0;
    // --- END PENDING ---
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
    // Whether the tree holds a named selection; false without a tree.
    virtual bool TreeHasNamedSelections() { return false; }

    // Closing: the defragmentation of an SQLite file, as "SQLiteVacuumByClose" says.
    void VacuumOnClose();
    // The defragmentation under the progress dialog; a failure is shown.
    void ShrinkWithProgress();
    void OnShrink();
    void OnVacuumMode();
    void OnOnlineIntervals();
    void OnPartitionSetup();
    void OnOpenPartition();
    void OnCreateFollowingPartition();
    void OnCalcDbSize();
    void OnStaticDbExport();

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
    // The operation of a ribbon group or menu parent.
    void OnNoAction() {}

private:
    // The filter button's image as last set, so that the update sets it only on a change.
    int m_nFilterImage = -1;
    // --- end of the command table's block ---
};
