#pragma once

#include "app/FramePresets.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/ribbon/RibbonFavorites.h"
#include "app/update/UpdateInfo.h"
#include "platform/ui/AppLook.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/RibbonBar.h"

#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

class CDBChild;
class CInstrumentWnd;
class CMyChildFrame;
namespace platform::ui {
class Dialog;
}
class I_Db;

// What the frame's creation is made of: the window styles and the window class.
struct FrameCreateParams {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    QString className;
};

constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr uint32_t FWS_ADDTOTITLE = 0x00008000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;

// The categories and elements of the ribbon that the frame changes later. None is owned: the
// ribbon owns them; null where the build made none.
struct FrameRibbonPointers {
    platform::ui::RibbonCategory* tree = nullptr; // the first tab and the fallback tab
    platform::ui::RibbonCategory* graph = nullptr;
    platform::ui::RibbonCategory* route = nullptr;
    platform::ui::RibbonCategory* online = nullptr;
    platform::ui::RibbonCategory* tools = nullptr;
    platform::ui::RibbonCategory* report = nullptr;
    platform::ui::RibbonCategory* help = nullptr;
    platform::ui::RibbonCategory* dataViewer = nullptr;
    platform::ui::RibbonCategory* video = nullptr;
    platform::ui::RibbonCategory* advisor = nullptr;

    platform::ui::RibbonElement* openDb = nullptr;
    platform::ui::RibbonElement* newDb = nullptr;
    platform::ui::RibbonElement* addDataCell = nullptr;
    platform::ui::RibbonElement* templates = nullptr;
    platform::ui::RibbonElement* density = nullptr;
    platform::ui::RibbonElement* minMax = nullptr;
    platform::ui::RibbonElement* cursorType = nullptr;
    platform::ui::RibbonElement* graphType = nullptr;
    platform::ui::RibbonElement* filter = nullptr;
    platform::ui::RibbonElement* xUnit = nullptr;
    platform::ui::RibbonElement* changeGroup = nullptr;
    platform::ui::RibbonElement* speedCombo = nullptr;
    platform::ui::RibbonElement* loop = nullptr;
    platform::ui::RibbonElement* altName = nullptr;
    platform::ui::RibbonElement* onlineAuto = nullptr;
    platform::ui::RibbonElement* onlineCurrent = nullptr;

    platform::ui::RibbonPanel* treePanel = nullptr; // the Tree tab's first panel
};

// The main frame of the program: an MDI frame with the ribbon in place of menus and toolbars.
// Its children are the database windows (kind 1) and the instrument windows (kind 2). It owns
// the command router and the ribbon, holds the data-cell presets and keeps the ribbon in step
// with the windows.
class CMainFrame : public platform::ui::MdiFrame, public platform::ui::CmdTarget {
    DECLARE_CMD_MAP()
public:
    // The class the second instance looks for.
    static inline const QString kWindowClassName = QStringLiteral("Orvex_2014");
    // The framework-profile entry of the frame's placement, and of the look.
    static inline const QString kPlacementSection = QStringLiteral("Workspace");
    static inline const QString kPlacementEntry = QStringLiteral("MainFramePlacement");
    static inline const QString kLookEntry = QStringLiteral("ApplicationLook");

    static constexpr uint32_t kRibbonBarId = 59398;
    static constexpr uint32_t ID_WINDOW_MANAGER = 131;
    static constexpr uint32_t ID_WINDOW_TILE_HORZ = 33833;
    static constexpr uint32_t ID_WINDOW_TILE_VERT = 33834;
    static constexpr uint32_t ID_WINDOW_CASCADE = 33835;
    static constexpr uint32_t ID_FAV_ADD = 34584;
    static constexpr uint32_t ID_FAV_REMOVE = 34586;
    static constexpr uint32_t ID_TEMPLATE_FIRST = 33452;
    static constexpr uint32_t ID_TEMPLATE_LAST = 33502;
    static constexpr uint32_t ID_FILTER_KEEP_ITEM = 34130;
    static constexpr uint32_t ID_FILTER_CANCEL = 34142;
    static constexpr uint32_t ID_ROUTE_ALT_NAME = 34556;
    static constexpr uint32_t ID_PLAYBACK_SPEED = 34150;
    // Posted to the frame after its settings changed the favourites tab's settings.
    static constexpr uint32_t WM_APPLY_FAVOURITES_TAB = 40001;
    // Posted by the update check's worker when it has finished.
    static constexpr uint32_t WM_UPDATE_CHECK_DONE = 1724;
    static constexpr uint32_t ID_CHECK_UPDATE = 33671;

    explicit CMainFrame(const QString& fileArgument = {});
    ~CMainFrame() override;

    const QString& GetFileArgument() const { return m_fileArgument; }

    // --- the update check (MainFrameUpdate.cpp) ---
    // Starts a worker that fetches the update information, unless one is busy.
    void StartUpdateCheck(int reportFailures, int force, int manual);
    // Message 1724, on the user-interface thread: the messages, the offer and the install.
    virtual void OnUpdateCheckDone();
    // How many workers were started, for the tests.
    int UpdateWorkersStarted() const { return m_updateWorkersStarted; }
    const QString& GetWindowClassName() const { return m_className; }

    // Builds the frame with the style; false when that fails. The frame is not shown yet;
    // its saved placement is put back.
    bool LoadFrame(uint32_t style);

    // Drops the sunken client edge and makes "Orvex_2014" the frame's class; the class
    // carries the program icon.
    virtual bool PreCreateWindow(FrameCreateParams& cs);

    platform::ui::CmdRouter& GetRouter() { return *m_router; }
    CMyMFCRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    CRibbonFavTab& GetFavTab() { return *m_favTab; }
    // Null until the frame has set up its favourites.
    CRibbonFavTab* FindFavTab() const { return m_favTab.get(); }
    FrameRibbonPointers& GetRibbonPointers() { return m_ribbon; }
    const std::vector<CellPreset>& GetCellPresets() const { return m_presets; }
    const platform::ui::AppLook& GetAppLook() const { return m_look; }

    // The two start-up preview flags from "PevTypeOnStartup": 2 gives (1, 0), 3 (0, 1),
    // anything else (0, 0). The start-up database opening reads and changes them.
    std::array<int, 2>& GetStartupPreviewFlags() { return m_previewFlags; }

    // The ribbon's category hook before another tab becomes active: opening the Route tab
    // turns the database windows to their routes, leaving it brings the graphs back. 1 always.
    int OnRibbonCategoryChanging(platform::ui::RibbonCategory* category);

    // Children, walked in z-order from the top (the active one); null or 0 when none.
    CMyChildFrame* GetTopMdiChild() const;
    CMyChildFrame* GetNextMdiChild(const CMyChildFrame* child) const;
    CMyChildFrame* FindMdiChildOfKind(int kind) const;
    CDBChild* GetTopDbChild() const;
    CDBChild* GetActiveDbWindow() const { return GetTopDbChild(); }
    int CountMdiChildren() const;
    CDBChild* FindDbChild(const I_Db* db) const;
    // The active child is a database window of an online database.
    bool IsActiveDatabaseOnline() const;

    bool IsRouteCategoryActive() const;
    bool IsRouteCategoryInactive() const;

    // The "Filter" button's drop-down: "Keep Original Selection" and "Turn Off Filter" as
    // asked. 0 without the button, else 1.
    int RebuildFilterMenu(bool keepItem, bool cancelFilter);
    // Hides the Online tab when no database window but the closing one holds an online database.
    void HideOnlineCategoryIfIdle(const CDBChild* closing);

    // Ribbon and window operations.
    void ActivateTreeCategory();
    void ActivateGraphCategory();
    // The active database window's tree refills the ribbon's graph view-type and cursor
    // lists; nothing without one.
    void RefreshGraphRibbonLists();
    void ActivateToolsCategory();
    bool ShowOnlineCategory(bool show);
    void RebuildTemplatesMenu(I_Db* db);
    void SetGraphRebuildMode(int clear, int value);
    std::array<int, 2> GetGraphRebuildMode() const { return {m_graphRebuildClear, m_graphRebuildValue}; }
    // The two view modes, Fastview and the automatic item summary; never both on.
    std::array<bool, 2> GetViewModes() const { return {m_bFastview, m_bSummary}; }
    std::array<bool, 2> GetViewFollowModes() const { return GetViewModes(); }
    // Fastview on clears the summary.
    void SetViewModes(bool fastview, bool summary) {
        m_bFastview = fastview;
        m_bSummary = summary && !fastview;
    }
    // The modes the frame closes in are the ones the next start begins in: they become
    // "Preview/Summary on Startup", which the frame saves with the settings.
    void KeepViewModesForNextStart();
    void RefreshDatabaseWindowGraphs();
    void ArrangeWindows();
    void RestoreInstrumentWindows();
    void RefreshRouteButtons();
    void ApplyFavouritesTab();
    // Asks for ApplyFavouritesTab once the event loop is back (message 40001).
    void PostApplyFavouritesTab();

    // The route-name switch: the button offers the other view.
    void SetAltNameButton(bool showAltNames);
    // The factor chosen in the playback-speed box; 1 without the box or a selection.
    double GetPlaybackSpeedFactor() const;

    // The frame's command entry before the routing: the favourite commands; true when handled.
    bool OnCommandHook(uint32_t id, intptr_t lParam) override;

    // The database window's caption and the program icon; maximised unless asked otherwise.
    bool AddDatabaseWindow(CDBChild* child, bool maximised = true);

    // --- frame commands (MainFrameCommands.cpp) ---
    static constexpr uint32_t ID_AUTO_REFRESH = 33922;
    static constexpr uint32_t ID_MANUAL_REFRESH = 33923;
    static constexpr uint32_t ID_VIEW_ACTUAL = 34134;
    static constexpr uint32_t ID_VIEW_NOTES = 33163;
    static constexpr uint32_t ID_VIEW_DATA_LIST = 33191;
    static constexpr uint32_t ID_VIEW_CONFIRM = 34600;
    static constexpr uint32_t ID_KEYBOARD = 33316;
    static constexpr uint32_t ID_PROGRAM_SETTINGS = 32863;
    static constexpr uint32_t ID_DISPLAY_CFG_INI = 33972;
    static constexpr uint32_t ID_RELOAD_CFG_INI = 34340;
    static constexpr uint32_t ID_USER_ACCOUNTS = 33928;
    static constexpr uint32_t ID_LOG_IN = 33931;
    static constexpr uint32_t ID_LOG_OUT = 33932;
    static constexpr uint32_t ID_HELP = 33314;
    static constexpr uint32_t ID_ABOUT_INFO = 33315;
    static constexpr uint32_t ID_PELLAN_CHAT = 34602;
    static constexpr uint32_t ID_STATIC_DB_EXPORT = 34337;
    static constexpr uint32_t ID_TREMORY = 34484;
    // The video vibration window (a Tremory::TremoryDlg) while it is open, else null.
    platform::ui::Dialog* GetTremoryDlg() const;
    // The rows of the frame's own commands; the frame's table falls through to them.
    struct CommandsMap {
        static const platform::ui::CmdMap* GetThisCmdMap();
    };
    // The stored keys bound to the router and the title hook of the accounts; at creation.
    void SetUpFrameCommands();
    // The database windows (kind 1), top first.
    QList<CDBChild*> GetDbChildren() const;

    // --- auto-refresh, title, close and hand-over (MainFrameAutoRefresh.cpp) ---
    static constexpr uintptr_t kAutoRefreshTimerId = 5;
    static constexpr int kAutoRefreshPeriodMs = 1000;
    static inline const QString kAutoRefreshPane = QStringLiteral("AUTO_REFRESH");

    // Counting from 0, no pause, the 1 s timer running.
    void StartAutoRefresh();
    // Timer off, both countdowns -1, the pane emptied in every database window.
    void StopAutoRefresh();
    // A graph's mouse move: restarts the pause when pausing is on and the refresh is on.
    bool PauseAutoRefresh();
    // One second of the auto-refresh (timer 5 runs it).
    void OnAutoRefreshTick();
    // Refresh now: every database window reloads.
    void OnManualRefresh();
    bool IsAutoRefreshRunning() const { return m_autoRefreshTimer != 0; }
    int GetRefreshCountdown() const { return m_refreshCountdown; }
    int GetPauseCountdown() const { return m_pauseCountdown; }
    // Sets the keyed pane of every database window; false when no window has that pane.
    // The frame keeps the last text of each key.
    bool SetDbWindowsPaneText(const QString& key, const QString& text);
    QString GetDbWindowsPaneText(const QString& key) const;
    // The window text: title, version of the program file, logged-in user.
    void OnUpdateFrameTitle(bool addToTitle = true);
    // The path a second instance hands over: cbData / 2 UTF-16 units for the file-argument
    // identifier, else empty.
    static QString HandedOverPath(uintptr_t dwData, const QByteArray& bytes);

    // --- opening databases (OpenDb.cpp) ---
    static constexpr uint32_t ID_OPEN_DB = 33747;
    static constexpr uint32_t ID_NEW_DB = 32824;
    // The quick list under "Open": the i-th configured database, i = 0..15.
    static constexpr uint32_t ID_OPEN_LISTED_FIRST = 57616;
    static constexpr uint32_t ID_OPEN_LISTED_LAST = 57631;
    // 1 when a window of the database file was opened or activated, else 0. A .vxb file not
    // yet configured becomes a configured database named after it.
    int OpenDatabaseFile(const QString& path);
    int OpenFileArgument();
    // True when the default database was opened; "DefaultDB" is empty while it opens.
    bool OpenDefaultDatabase();
    // The quick list under "Open", for 2 to 16 configured databases.
    void RebuildOpenDatabaseMenu();
    // The back-ends under "New", for two or more.
    void RebuildNewDatabaseMenu();

    // --- instrument commands (MainFrameInstruments.cpp) ---
    static constexpr uint32_t ID_INSTRUMENT_FIRST = 32865;
    static constexpr uint32_t ID_INSTRUMENT_LAST = 32884;
    struct InstrumentCommandsMap {
        static const platform::ui::CmdMap* GetThisCmdMap();
    };
    // The topmost instrument window is the one of the command's model.
    bool IsInstrumentWindowOpen(uint32_t id) const;
    // The close callback of the instrument windows: the last one going puts the database
    // windows back where they were.
    void OnInstrumentWindowClosed(CInstrumentWnd* closing);

    // --- database commands (MainFrameDbCommands.cpp) ---
    static constexpr uint32_t ID_DB_BACKUP = 32798;
    static constexpr uint32_t ID_DB_RESTORE = 32800;
    static constexpr uint32_t ID_REDUCE_DATA = 34213;
    static constexpr uint32_t ID_BIT_COMPRESS = 34199;
    static constexpr uint32_t ID_ROUTE_FORMAT = 34192;
    static constexpr uint32_t ID_ONLINE_REDUCTION = 34450;
    static constexpr uint32_t ID_TIME_INTERVAL_EXPORT = 34190;
    static constexpr uint32_t ID_SYNCHRONIZE = 32804;
    static constexpr uint32_t ID_RECEIVE_FROM_SUPPORT = 34275;
    struct DbCommandsMap {
        static const platform::ui::CmdMap* GetThisCmdMap();
    };
    // A new database of the back-end, in a window when it connects (else a message; it stays
    // listed); false when none was made.
    bool NewDatabaseOfBackend(I_Db* prototype);
    // The command entry's back-end numbers: true when the number names an offered back-end,
    // whose new database then ran.
    bool RunBackendCommand(uint32_t id);
    // The database folder, "<name>-YYYYMMDD_hhmm.bkp" at the local time now.
    static QString ProposedBackupPath(const QString& dbName);
    // The open-database dialog's name for the quick list's rebuild.
    void UpdateDatabaseMenu() { RebuildOpenDatabaseMenu(); }

protected:
    int OnCreate() override;
    // The hand-over of a second instance: the frame comes to the front.
    bool OnCopyData(uintptr_t dwData, const QByteArray& bytes) override;
    void OnDestroy() override;
    // --- auto-refresh, title, close and hand-over (MainFrameAutoRefresh.cpp) ---
    void OnTimer(uintptr_t id) override;
    // The close request: the database windows close first; one that refuses keeps the frame.
    bool CanClose() override;
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void SavePlacement();
    void BuildRibbon();
    void SetUpFavourites();
    QList<CMyChildFrame*> ChildFrames() const;
    void ApplyLook(int look);
    void ActivateCategoryUnlessRoute(platform::ui::RibbonCategory* category);

    void OnApplicationLook(uint32_t id);
    void OnUpdateApplicationLook(platform::ui::CmdUI& ui);
    void OnWindowTileHorz();
    void OnWindowTileVert();
    void OnWindowCascade();
    void OnUpdateWindowArrange(platform::ui::CmdUI& ui);
    void OnWindowManager();
    intptr_t OnApplyFavouritesTabMsg(uintptr_t, intptr_t);

    // --- frame commands (MainFrameCommands.cpp) ---
    void OnAutoRefreshSwitch();
    void OnUpdateAutoRefresh(platform::ui::CmdUI& ui);
    void OnViewSwitch(uint32_t id);
    void OnUpdateViewSwitch(platform::ui::CmdUI& ui);
    void OnKeyboardCustomize();
    void OnProgramSettings();
    void OnDisplayCfgIni();
    void OnReloadCfgIni();
    void OnUserAccounts();
    void OnUpdateUserAccounts(platform::ui::CmdUI& ui);
    void OnLogIn();
    void OnUpdateLogIn(platform::ui::CmdUI& ui);
    void OnLogOut();
    void OnUpdateLogOut(platform::ui::CmdUI& ui);
    void OnHelp();
    // The assistant Pellan without machine data, while the AI features are on.
    void OnPellanChat();
    void OnUpdatePellanChat(platform::ui::CmdUI& ui);
    void OnAboutInfo();
    void OnUpdateDbAndTree(platform::ui::CmdUI& ui);
    void OnCheckUpdate();
    // The video vibration window: opened once, forgotten when it is closed.
    void OnTremory();
    void OnTremoryClosed();

    // The worker's body: fetches, copies the result and reports to the frame.
    void RunUpdateCheck(int reportFailures, int force, int manual);
    void InstallUpdate();

    // --- instrument commands (MainFrameInstruments.cpp) ---
    void OnInstrumentCommand(uint32_t id);
    void OnUpdateInstrumentCommand(platform::ui::CmdUI& ui);

    // --- database commands (MainFrameDbCommands.cpp) ---
    CDBChild* ActiveDbChild() const;
    void OnNewDatabase();
    void OnOpenDatabase();
    void OnBackendCommand();
    void OnBackupDatabase();
    void OnRestoreDatabase();
    void OnReduceData();
    void OnBitCompress();
    void OnRouteFormat();
    void OnOnlineReduction();
    void OnSynchronize();
    void OnUpdateSynchronize(platform::ui::CmdUI& ui);
    void OnReceiveFromSupport();
    void OnUpdateOnlineReduction(platform::ui::CmdUI& ui);
    void OnTimeIntervalExport();

    QString m_fileArgument;
    QString m_className;
    // The frame's size as LoadFrame placed it.
    QSize m_placedSize;
    bool m_placementSaved = false;
    // The stored placement had to be fitted to this screen; the normal size and state the
    // start gave the frame then.
    bool m_placementFitted = false;
    QSize m_placedNormalSize;
    bool m_placedMaximized = false;

    platform::ui::CmdRouter* m_router = nullptr;
    QPointer<CMyMFCRibbonBar> m_pRibbonBar;
    std::unique_ptr<CRibbonFavTab> m_favTab;
    FrameRibbonPointers m_ribbon;
    QPointer<CMyChildFrame> m_pWndBeforeRoute;
    QPointer<platform::ui::Dialog> m_pTremoryDlg;
    std::array<int, 2> m_previewFlags{0, 0};
    std::vector<CellPreset> m_presets;
    // Auto-refresh: the timer id (0 stopped), the seconds since the last refresh and since
    // the pause began (-1: not counting).
    uintptr_t m_autoRefreshTimer = 0;
    int m_refreshCountdown = -1;
    int m_pauseCountdown = -1;
    std::map<QString, QString> m_paneTexts;
    int m_graphRebuildClear = 0;
    int m_graphRebuildValue = 0;
    bool m_bFastview = false;
    bool m_bSummary = false;
    platform::ui::AppLook m_look;
    int m_appLook = platform::ui::AppLook::kDefaultLook;
    // The update check: its worker and busy flag, the copy of what it fetched and the flags
    // of the request, written by the worker before it posts 1724.
    std::thread m_updateThread;
    std::atomic<int> m_updateBusy{0};
    UpdateInfo m_updateInfo;
    int m_updateReportFailures = 0;
    int m_updateForce = 0;
    int m_updateManual = 0;
    int m_updateWorkersStarted = 0;
};

// --- auto-refresh around long work (MainFrameAutoRefresh.cpp) ---
// Stops the main frame's auto-refresh when the frame exists and "AutoResfresh" is 1; true then.
bool SuspendAutoRefresh();
// Given true, starts the auto-refresh again from 0. The setting is never changed.
void ResumeAutoRefresh(bool suspended);

// --- windows owned by another window ---
// Destroys and deletes the owned window and clears the pointer; false when there was none.
template <class W> bool CloseOwnedWindow(W*& window) {
    if (!window)
        return false;
    if constexpr (std::is_base_of_v<platform::ui::WndBase, W>)
        window->DestroyWindow();
    delete window;
    window = nullptr;
    return true;
}
