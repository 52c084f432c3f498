#pragma once

#include "app/controls/ChildFrame.h"
#include "database/Progress.h"
#include "platform/ui/CmdRouter.h"

#include <QString>

class CMainFrame;
class I_Db;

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
    virtual void CompressDynamicData() {}
    virtual void ConvertToRouteFormat() {}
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
};
