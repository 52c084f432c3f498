// The frame's own commands: auto-refresh and refresh now, the view switches that every
// database window follows, the keyboard customisation, the settings file, the user accounts,
// help and the information window.
#include "advisor/web/AssistantWindow.h"
#include "app/DbChild.h"
#include "app/InfoDlg.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/LogInDlg.h"
#include "app/accounts/UserAccounts.h"
#include "app/accounts/UserAccountsDlg.h"
#include "app/ribbon/KeyboardCustomizeDlg.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/settings/GlobalSettingsDlg.h"
#include "controls/web/WebBrowserDlg.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCommon.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"
#include "tools/gui/FfmpegPlugin.h"
#include "tools/gui/TremoryWindow.h"

#include <QApplication>

using platform::ui::CmdUI;

namespace {

// The setting a view switch flips.
int32_t* ViewSwitchSetting(uint32_t id) {
    // The returned pointer leads into the global settings object itself, so a write through it is
    // the change; there is no copy to store back.
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    switch (id) {
    case CMainFrame::ID_VIEW_ACTUAL:
        return &settings.ViewActual;
    case CMainFrame::ID_VIEW_NOTES:
        return &settings.NotesTab;
    case CMainFrame::ID_VIEW_DATA_LIST:
        return &settings.DisplayDataList;
    case CMainFrame::ID_VIEW_CONFIRM:
        return &settings.DispConfirm;
    case CMainFrame::ID_ROUTE_ALT_NAME:
        return &settings.RouteShowAltName;
    default:
        // An id that is no view switch yields null. Both callers test for it: OnViewSwitch then
        // changes nothing, and OnUpdateViewSwitch leaves the check mark alone.
        return nullptr;
    }
}

} // namespace

const platform::ui::CmdMap* CMainFrame::CommandsMap::GetThisCmdMap() {
    using ThisClass = CMainFrame;
    // Built once, by the lambda at the first call. Being static, the map outlives the call, so its
    // address can be handed out.
    static const platform::ui::CmdMap map = [] {
        platform::ui::CmdMap m;
        // The maps form a chain through base: this one leads to the database commands' map, which
        // leads on to the instrument commands' map.
        m.base = CMainFrame::DbCommandsMap::GetThisCmdMap();
        ON_CMD(ID_AUTO_REFRESH, OnAutoRefreshSwitch)
        ON_UPDATE_CMD_UI(ID_AUTO_REFRESH, OnUpdateAutoRefresh)
        ON_CMD(ID_MANUAL_REFRESH, OnManualRefresh)
        ON_CMD(ID_VIEW_ACTUAL, OnViewSwitch)
        ON_CMD(ID_VIEW_NOTES, OnViewSwitch)
        ON_CMD(ID_VIEW_DATA_LIST, OnViewSwitch)
        ON_CMD(ID_VIEW_CONFIRM, OnViewSwitch)
        ON_CMD(ID_ROUTE_ALT_NAME, OnViewSwitch)
        ON_UPDATE_CMD_UI(ID_VIEW_ACTUAL, OnUpdateViewSwitch)
        ON_UPDATE_CMD_UI(ID_VIEW_NOTES, OnUpdateViewSwitch)
        ON_UPDATE_CMD_UI(ID_VIEW_DATA_LIST, OnUpdateViewSwitch)
        ON_UPDATE_CMD_UI(ID_VIEW_CONFIRM, OnUpdateViewSwitch)
        ON_CMD(ID_KEYBOARD, OnKeyboardCustomize)
        ON_CMD(ID_PROGRAM_SETTINGS, OnProgramSettings)
        ON_CMD(ID_DISPLAY_CFG_INI, OnDisplayCfgIni)
        ON_CMD(ID_RELOAD_CFG_INI, OnReloadCfgIni)
        ON_CMD(ID_USER_ACCOUNTS, OnUserAccounts)
        ON_UPDATE_CMD_UI(ID_USER_ACCOUNTS, OnUpdateUserAccounts)
        ON_CMD(ID_LOG_IN, OnLogIn)
        ON_UPDATE_CMD_UI(ID_LOG_IN, OnUpdateLogIn)
        ON_CMD(ID_LOG_OUT, OnLogOut)
        ON_UPDATE_CMD_UI(ID_LOG_OUT, OnUpdateLogOut)
        ON_CMD(ID_HELP, OnHelp)
        ON_CMD(ID_PELLAN_CHAT, OnPellanChat)
        ON_UPDATE_CMD_UI(ID_PELLAN_CHAT, OnUpdatePellanChat)
        ON_CMD(ID_ABOUT_INFO, OnAboutInfo)
        // Always enabled: no update handler.
        ON_CMD(ID_CHECK_UPDATE, OnCheckUpdate)
        ON_CMD(ID_TREMORY, OnTremory)
        // The database window handles it; the frame only disables it without one.
        ON_UPDATE_CMD_UI(ID_STATIC_DB_EXPORT, OnUpdateDbAndTree)
        return m;
    }();
    return &map;
}

void CMainFrame::SetUpFrameCommands() {
    // Without an application object there is nowhere to load from, and the router keeps the
    // bindings it has.
    if (const platform::ui::App* app = platform::ui::App::Instance())
        ApplyKeyBindings(*m_router, LoadKeyBindings(*app));
    // The hook is held outside the frame and may be called after the frame is gone. The QPointer
    // is null by then, so the call does nothing; a captured plain this would dangle.
    QPointer<CMainFrame> self(this);
    SetLoggedUserChangedHook([self] {
        if (self)
            self->OnUpdateFrameTitle(true);
    });
}

// --- auto-refresh ---

void CMainFrame::OnAutoRefreshSwitch() {
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    // The setting is written before the start or stop call, so code run by either one sees the new
    // state.
    if (settings.AutoResfresh != 0) {
        settings.AutoResfresh = 0;
        StopAutoRefresh();
    } else {
        settings.AutoResfresh = 1;
        StartAutoRefresh();
    }
}

void CMainFrame::OnUpdateAutoRefresh(CmdUI& ui) {
    ui.SetCheck(g_UserGlobalSettings.AutoResfresh == 1 ? 1 : 0);
}

// --- view switches ---

void CMainFrame::OnViewSwitch(uint32_t id) {
    // One handler serves all five switches; the command id picks both the setting and, further
    // down, the call made on each window.
    int32_t* setting = ViewSwitchSetting(id);
    if (!setting)
        return;
    *setting = *setting == 0 ? 1 : 0;
    // Read after the flip, so this is the new state. With ViewActual at 0, the command stores 1,
    // on is true and the windows show current values; the next command stores 0 and hides them.
    const bool on = *setting != 0;
    // This map has no update handler for the alternative-name switch, so its button is set here
    // instead of through OnUpdateViewSwitch.
    if (id == ID_ROUTE_ALT_NAME)
        SetAltNameButton(on);
    // The windows are told only after the setting has changed: ShowNotesPage, ShowDataList and
    // UpdateAllGraphs are not passed the new state, unlike ShowAltNames.
    for (CDBChild* db : GetDbChildren()) {
        switch (id) {
        case ID_VIEW_NOTES:
            db->ShowNotesPage();
            break;
        case ID_VIEW_DATA_LIST:
            db->ShowDataList();
            break;
        case ID_VIEW_CONFIRM:
            db->UpdateAllGraphs(0, 0);
            break;
        case ID_VIEW_ACTUAL:
            if (on)
                db->ShowCurrentValues();
            else
                db->HideCurrentValues();
            break;
        case ID_ROUTE_ALT_NAME:
            db->ShowAltNames(on);
            break;
        default:
            break;
        }
    }
}

void CMainFrame::OnUpdateViewSwitch(CmdUI& ui) {
    if (const int32_t* setting = ViewSwitchSetting(ui.GetID()))
        ui.SetCheck(*setting != 0 ? 1 : 0);
}

// --- keys and settings ---

void CMainFrame::OnKeyboardCustomize() {
    CKeyboardCustomizeDlg dlg(*m_pRibbonBar, *m_router, this);
    dlg.DoModal();
}

namespace {

void EvaluateRootAlarms(ProgressJob* job) {
    // The casts must mirror the Run call in OnProgramSettings: arg is the window, userData the
    // tree root. The root has to go in as an I_DB_TreeItem pointer, because a void pointer may
    // only be cast back to the type it came from.
    auto* db = static_cast<CDBChild*>(job->arg);
    EvaluateSubtreeAlarms(static_cast<I_DB_TreeItem*>(job->userData), db->GetProgressWindow(), 0, 100, false);
}

} // namespace

void CMainFrame::OnProgramSettings() {
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    // These values are copied before the dialog opens, because the comparisons below read the new
    // ones from the same global object.
    const int32_t alarmEvalType = settings.AlarmEvalType;
    const int32_t allDrivers = settings.DispAllDbDrivers;
    const int32_t previewCount = settings.MaxPrevGrphCnt;
    const int32_t showFav = settings.ShowFavTab;
    const QString favName = settings.ShowFavName;
    const int32_t favPos = settings.FavTabPos;

    {
        // The inner block destroys the dialog before the work on the databases starts.
        GlobalSettingsDlg dlg(this);
        if (dlg.DoModal() != platform::ui::IDOK)
            return;
    }
    const bool favouritesChanged =
        showFav != settings.ShowFavTab || favName != settings.ShowFavName || favPos != settings.FavTabPos;

    for (CDBChild* db : GetDbChildren()) {
        I_Db* database = db->GetDb();
        // A window without a database, or with a view-only one, gets neither the evaluation nor
        // the redraw.
        if (!database || database->IsViewOnly())
            continue;
        if (alarmEvalType != settings.AlarmEvalType) {
            I_DB_TreeItem* root = database->GetTreeRoot();
            // The cast also covers a null root: it gives null, and the evaluation is skipped.
            if (dynamic_cast<CBranch*>(root)) {
                // Keep this order: the alarms are evaluated first, then the severities are
                // recomputed over the same subtree, and only then are the icons and the tree
                // redrawn.
                db->Run(EvaluateRootAlarms, db, g_strCommon.Evaluation, root, false);
                RecomputeSubtreeSeverity(root);
                db->UpdateTabSeverityIcons();
                db->InvalidateTree(true);
            }
        }
        // RebuildGraphTabs is called only when the preview count changed. If the count goes from 4
        // to 6 and the rebuild returns true, the graph update is skipped; if it returns false, or
        // the count stayed at 4, the graphs are updated here.
        if (previewCount == settings.MaxPrevGrphCnt || !db->RebuildGraphTabs())
            db->UpdateAllGraphs(1, 1);
        db->InvalidateTree(true);
        db->RefreshDataList();
    }
    if (allDrivers != settings.DispAllDbDrivers) {
        // The prototype list is rebuilt before the menu of new databases, so the menu is not made
        // while the old list is still in place.
        if (CPallixApp* app = GetPallixApp(); app && app->GetDbList())
            app->GetDbList()->BuildPrototypeList(settings.DispAllDbDrivers != 0);
        RebuildNewDatabaseMenu();
    }
    if (m_pRibbonBar)
        m_pRibbonBar->EnableToolTips(settings.MenuToolTip != 0);
    if (favouritesChanged)
        PostApplyFavouritesTab();
}

void CMainFrame::OnDisplayCfgIni() {
    const QString path = g_UserGlobalSettings.GetFilePath();
    if (FileExists(path))
        platform::ShellOpen(path);
    else
        platform::ui::ShowMessageBox(this, QStringLiteral("File ") + path + QStringLiteral(" not found!"),
                                     g_strCommon.Error, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
}

void CMainFrame::OnReloadCfgIni() {
    g_UserGlobalSettings.Load();
    // Only the top database window has its graphs updated here; with no database window open, the
    // reload just changes the settings.
    if (CDBChild* top = GetTopDbChild())
        top->UpdateAllGraphs(0, 1);
}

// --- user accounts ---

void CMainFrame::OnUserAccounts() {
    // A key or a favourite can send the command past the disabled button.
    if (!CheckCanEditDatabase(this))
        return;
    UserAccountsDlg dlg;
    dlg.DoModal();
}

void CMainFrame::OnUpdateUserAccounts(CmdUI& ui) {
    ui.Enable(g_UserAccounts.CanEditDatabase());
}

void CMainFrame::OnLogIn() {
    // The same condition as in OnUpdateLogIn, tested again because the command can arrive without
    // the button.
    if (!g_UserAccounts.IsAccountsOn())
        return;
    LogInDlg dlg;
    dlg.DoModal();
    // The dialog's result is not examined, so the title is refreshed after a cancel too.
    OnUpdateFrameTitle(true);
}

void CMainFrame::OnUpdateLogIn(CmdUI& ui) {
    ui.Enable(g_UserAccounts.IsAccountsOn());
}

void CMainFrame::OnLogOut() {
    if (platform::ui::ShowMessageBox(this, g_strCommon.MsgLogOutQuest, g_strCommon.Question,
                                     platform::ui::MB_YESNO | platform::ui::MB_ICONQUESTION) !=
        platform::ui::IDYES)
        return;
    // Logging out comes before the closing: if it fails, the windows stay open and the title stays
    // as it was.
    if (!g_UserAccounts.LogOut())
        return;
    // The wait cursor lasts until the end of the function, through the closing of all the windows.
    platform::ui::WaitCursor wait;
    // Collected first: each close changes the list of children.
    const QList<CDBChild*> windows = GetDbChildren();
    for (CDBChild* db : windows)
        db->close();
    OnUpdateFrameTitle(true);
}

void CMainFrame::OnUpdateLogOut(CmdUI& ui) {
    ui.Enable(g_UserAccounts.IsAccountsOn() && g_UserAccounts.GetLoggedUser() != nullptr);
}

// --- help and information ---

void CMainFrame::OnPellanChat() {
    OpenPellanHelp();
}

void CMainFrame::OnUpdatePellanChat(CmdUI& ui) {
    ui.Enable(IsAiEnabled());
}

void CMainFrame::OnHelp() {
    const QString folder = GetHelpFolder();
    // The language's base name is the folder name: a base name of "deu" gives deu/index.htm under
    // the help folder. If that file does not exist, the English page is tried.
    QString path =
        folder + QLatin1Char('/') + g_UserGlobalSettings.GetLanguageBaseName() + QStringLiteral("/index.htm");
    if (!FileExists(path)) {
        path = folder + QStringLiteral("/eng/index.htm");
        // By now path holds the English page, so that is the file the message names.
        if (!FileExists(path)) {
            platform::ui::ShowMessageBox(this, FormatString(g_strCommon.msgFileNotFound, path),
                                         g_strCommon.Info,
                                         platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
            return;
        }
    }
    // Zero shows the page in a modal window of the program; any other value hands the file to the
    // system.
    if (g_UserGlobalSettings.HelpInBrowser == 0) {
        WebBrowserDlg dialog(path, g_strCommon.Help, this);
        dialog.DoModal();
        return;
    }
    platform::ShellOpen(path);
}

void CMainFrame::OnAboutInfo() {
    ShowInfoDialog(-1);
}

// --- the video vibration window ---

platform::ui::Dialog* CMainFrame::GetTremoryDlg() const {
    return m_pTremoryDlg.data();
}

void CMainFrame::OnTremory() {
    // The returned flag must reach ResumeAutoRefresh on every way out, including the early return
    // when the plugin is not available.
    const bool suspended = SuspendAutoRefresh();
    if (!EnsureFfmpegPlugin(this)) {
        ResumeAutoRefresh(suspended);
        return;
    }
    CopyDemoIfMissing();
    // The tool and OpenCV are loaded here, at the window's first opening.
    if (!m_pTremoryDlg) {
        // Without the tool no window opens and nothing is said here, but auto-refresh is still
        // resumed below.
        if (tremory::ITremoryTool* tool = tremory::GetTremoryTool()) {
            QPointer<CMainFrame> self(this);
            // The callback ends in OnTremoryClosed, which clears the pointer. Until then, a
            // repeated command finds it set and opens no second window.
            m_pTremoryDlg = tool->OpenWindow(this, [self] {
                if (self)
                    self->OnTremoryClosed();
            });
        }
    }
    ResumeAutoRefresh(suspended);
}

void CMainFrame::OnTremoryClosed() {
    if (m_pTremoryDlg)
        m_pTremoryDlg->DestroyWindow();
    m_pTremoryDlg = nullptr;
}

void CMainFrame::OnUpdateDbAndTree(CmdUI& ui) {
    // Also the update handler for backup, restore and the other tree commands in the database map.
    // With no window on top the cast gives null, which disables the command whatever the user's
    // rights.
    ui.Enable(dynamic_cast<CDBChild*>(GetTopMdiChild()) != nullptr && g_UserAccounts.CanEditTree());
}
