// The frame's commands on a database as a whole: new, open, backup, restore, the reduction
// commands, the online reduction settings and the time-interval export, with the back-ends' menu
// numbers.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/InfoSaveMessage.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/ReduceDlgs.h"
#include "app/dbtools/SyncDlg.h"
#include "app/dbtools/TimeIntervalExportDlg.h"
#include "app/tree/DBTree.h"
#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/WinTime.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>

#include <sys/stat.h>

using namespace platform::ui;

namespace {

// The back-ends' menu numbers, and three more that stay enabled and name none.
constexpr uint32_t kBackendIds[] = {32792, 32794, 33511, 34255, 34535, 33858,
                                    34415, 34572, 33826, 33967, 34136};

CDbList* FrameDbList() {
    CPallixApp* app = GetPallixApp();
    return app ? app->GetDbList() : nullptr;
}

void ShowDenial(QWidget* owner) {
    ShowMessageBox(owner, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

HostWindow* HostOf(QWidget* window) {
    return ToHostWindow(HandleOf(window));
}

// The same file as the path, through links: device and inode.
bool SameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (a.isEmpty() || b.isEmpty() || ::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// An open SQLite file can be deleted here, which would lose that database's data: the target
// must be no listed database's file.
bool IsFileOfListedDatabase(const QString& path, I_Db* source) {
    std::vector<I_Db*> databases;
    if (CDbList* list = FrameDbList())
        databases = list->GetAll();
    databases.push_back(source);
    for (I_Db* db : databases)
        if (auto* sqlite = dynamic_cast<DB_SQLite*>(db))
            if (SameFile(path, sqlite->GetFilePath()))
                return true;
    return false;
}

} // namespace

const platform::ui::CmdMap* CMainFrame::DbCommandsMap::GetThisCmdMap() {
    using ThisClass = CMainFrame;
    static const platform::ui::CmdMap map = [] {
        platform::ui::CmdMap m;
        m.base = CMainFrame::InstrumentCommandsMap::GetThisCmdMap();
        ON_CMD(ID_NEW_DB, OnNewDatabase)
        ON_CMD(ID_OPEN_DB, OnOpenDatabase)
        for (uint32_t id : kBackendIds)
            ON_CMD(id, OnBackendCommand)
        ON_CMD(ID_DB_BACKUP, OnBackupDatabase)
        ON_UPDATE_CMD_UI(ID_DB_BACKUP, OnUpdateDbAndTree)
        ON_CMD(ID_DB_RESTORE, OnRestoreDatabase)
        ON_UPDATE_CMD_UI(ID_DB_RESTORE, OnUpdateDbAndTree)
        ON_CMD(ID_REDUCE_DATA, OnReduceData)
        ON_UPDATE_CMD_UI(ID_REDUCE_DATA, OnUpdateDbAndTree)
        ON_CMD(ID_BIT_COMPRESS, OnBitCompress)
        ON_UPDATE_CMD_UI(ID_BIT_COMPRESS, OnUpdateDbAndTree)
        ON_CMD(ID_ROUTE_FORMAT, OnRouteFormat)
        ON_UPDATE_CMD_UI(ID_ROUTE_FORMAT, OnUpdateDbAndTree)
        ON_CMD(ID_ONLINE_REDUCTION, OnOnlineReduction)
        ON_UPDATE_CMD_UI(ID_ONLINE_REDUCTION, OnUpdateOnlineReduction)
        ON_CMD(ID_TIME_INTERVAL_EXPORT, OnTimeIntervalExport)
        ON_UPDATE_CMD_UI(ID_TIME_INTERVAL_EXPORT, OnUpdateDbAndTree)
        ON_CMD(ID_SYNCHRONIZE, OnSynchronize)
        ON_UPDATE_CMD_UI(ID_SYNCHRONIZE, OnUpdateSynchronize)
        ON_CMD(ID_RECEIVE_FROM_SUPPORT, OnReceiveFromSupport)
        return m;
    }();
    return &map;
}

CDBChild* CMainFrame::ActiveDbChild() const {
    return dynamic_cast<CDBChild*>(GetTopMdiChild());
}

bool CMainFrame::RunBackendCommand(uint32_t id) {
    CDbList* list = FrameDbList();
    I_Db* prototype = list ? list->FindPrototypeById(int(id)) : nullptr;
    if (!prototype)
        return false;
    if (NewDatabaseOfBackend(prototype))
        RebuildOpenDatabaseMenu();
    return true;
}

void CMainFrame::OnBackendCommand() {
    // The command entry has run the back-end's new database before the routing.
}

void CMainFrame::OnNewDatabase() {
    CDbList* list = FrameDbList();
    if (!list)
        return;
    const std::vector<I_Db*>& offered = list->GetOffered();
    if (offered.size() >= 2) {
        QStringList texts;
        for (I_Db* prototype : offered)
            texts << prototype->GetServerTypeName();
        const int chosen = ChooseIndexFromPopupMenu(texts, this);
        if (chosen >= 0)
            m_router->PostDispatch(uint32_t(offered[size_t(chosen)]->GetTypeId()));
        return;
    }
    I_Db* sqlite = list->FindPrototypeById(DB_SQLite::kTypeId);
    if (sqlite && NewDatabaseOfBackend(sqlite))
        RebuildOpenDatabaseMenu();
}

bool CMainFrame::NewDatabaseOfBackend(I_Db* prototype) {
    if (!CheckCanEditDatabase(this))
        return false;
    I_Db* db = prototype ? prototype->CreateAndRegister(HostOf(this)) : nullptr;
    if (!db)
        return false;
    if (db->Open(HostOf(this)))
        AddDatabaseWindow(new CDBChild(db));
    else
        ShowMessageBox(this, g_strDb.FailToConnect, QString(), MB_OK);
    return true;
}

void CMainFrame::OnOpenDatabase() {
    if (!g_UserAccounts.CanReadDatabase()) {
        ShowDenial(this);
        return;
    }
    {
        COpenDbDlg dialog(this);
        dialog.DoModal();
    }
    RebuildOpenDatabaseMenu();
}

QString CMainFrame::ProposedBackupPath(const QString& dbName) {
    SYSTEMTIME now{};
    platform::GetLocalTime(now);
    const QString name = FormatString(u"%s-%04d%02d%02d_%02d%02d", dbName, int(now.wYear), int(now.wMonth),
                                      int(now.wDay), int(now.wHour), int(now.wMinute));
    return GetDatabaseFolder() + QLatin1Char('/') + name + QStringLiteral(".bkp");
}

void CMainFrame::OnBackupDatabase() {
    if (!CheckCanEditData(this))
        return;
    CDBChild* child = ActiveDbChild();
    I_Db* db = child ? child->GetDb() : nullptr;
    if (!db)
        return;
    QString path;
    if (!ShowSaveFileDialog(this, ProposedBackupPath(db->GetName()), QStringLiteral("bkp"), path))
        return;
    const uint32_t failType = MB_OK | MB_ICONERROR | MB_TASKMODAL;
    const QString failed = FormatString(g_strCommon.msgTreeBackupFailed, db->GetName(), path) +
                           QLatin1Char('\n') + g_strDb.BackupNotMade;
    // An earlier file at the path stays until a whole new backup replaces it; a database's own
    // file is never replaced.
    if (QFileInfo::exists(path) && IsFileOfListedDatabase(path, db)) {
        ShowMessageBox(this, failed, g_strCommon.Title, failType);
        return;
    }
    const int answer = ShowMessageBox(this, g_strCommon.qryBackupWithData, g_strCommon.Title,
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return;
    CDbList* list = FrameDbList();
    auto* prototype = dynamic_cast<DB_SQLite*>(list ? list->FindPrototypeById(DB_SQLite::kTypeId) : nullptr);
    // The copy is written beside the path; what an earlier backup that ended there left goes.
    const QString partial = DB_SQLite::PartialBackupPath(path);
    QFile::remove(partial);
    CSqliteDb::RemoveJournalFiles(partial);
    std::unique_ptr<DB_SQLite> target(prototype ? prototype->CreateNewDatabaseFile(partial) : nullptr);
    bool copied = false;
    bool told = false;
    // The failure is told in plain words below: a full disk's record goes to the log.
    const SqliteFailuresToLog toLog(target.get());
    {
        // A lock held elsewhere or a lost connection is told once, with the failure as what was
        // done; the copy stops there. So is a connection that could not be had again for the
        // work; one lost before the command was told without it: the failure is told after.
        const bool lostBefore = db->ConnectionWasLost();
        const LongWorkBound longWork(db, failed);
        copied = target && static_cast<I_Db*>(target.get())->Open(HostOf(this)) &&
                 db->CopyToDatabase(target.get(), answer == IDYES);
        told = !copied && !lostBefore && (db->ConnectionWasLost() || LongWorkBound::BusyTold(db));
    }
    // Only a whole copy reaches the path: a part of the tables is no backup, and Restore must
    // not be offered it.
    if (copied && target->FinishBackupFile(path)) {
        ShowMessageBox(this, FormatString(g_strCommon.msgTreeBackuped, db->GetName(), path),
                       g_strCommon.Title, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return;
    }
    if (target)
        target->RemoveCreatedFile(partial);
    if (!told)
        ShowMessageBox(this, failed, g_strCommon.Title, failType);
}

namespace {

void CheckBackupFileWorker(ProgressJob* job) {
    auto* state = static_cast<std::pair<DB_SQLite::BackupFileState, QString>*>(job->userData);
    state->first = static_cast<DB_SQLite*>(job->arg)->CheckBackupFile(state->second);
}

// The connected file is a whole backup, or one without the mark of a finished backup that the
// user takes after a warning; a damaged one is refused, told why.
bool AcceptBackupFile(QWidget* owner, DB_SQLite& backup, const QString& path) {
    // Read through under a progress window: a large file takes a while.
    std::pair<DB_SQLite::BackupFileState, QString> state{DB_SQLite::BackupFileState::Damaged,
                                                         QStringLiteral("the check could not be run")};
    backup.Run(&CheckBackupFileWorker, &backup, g_strDb.Restore, &state, false);
    switch (state.first) {
    case DB_SQLite::BackupFileState::Whole:
        return true;
    case DB_SQLite::BackupFileState::Unmarked:
        // A backup of an earlier version carries no mark either: it is offered after the warning.
        return ShowMessageBox(owner, FormatString(g_strDb.RestoreBackupUnmarked, path), g_strCommon.Question,
                              MB_YESNO | MB_ICONWARNING | MB_ESCAPENO) == IDYES;
    case DB_SQLite::BackupFileState::Damaged:
        break;
    }
    ShowMessageBox(owner, FormatString(g_strDb.RestoreBackupDamaged, path, state.second), g_strCommon.Title,
                   MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return false;
}

} // namespace

void CMainFrame::OnRestoreDatabase() {
    if (!CheckCanEditData(this))
        return;
    CDBChild* child = ActiveDbChild();
    I_Db* db = child ? child->GetDb() : nullptr;
    if (!db)
        return;
    if (ShowMessageBox(this, FormatString(g_strCommon.msgTreeRestoreWillOverwrite, db->GetName()),
                       g_strCommon.Question, MB_YESNO | MB_ICONWARNING | MB_ESCAPENO) != IDYES)
        return;
    QStringList files;
    if (!ShowOpenFilesDialog({QStringLiteral("bkp")}, files, this) || files.size() != 1 ||
        !QFileInfo::exists(files.front()))
        return;
    const QString backupPath = files.front();
    CDbList* list = FrameDbList();
    auto backup = std::make_unique<DB_SQLite>(QFileInfo(backupPath).completeBaseName(),
                                              list ? list->GetErrorSink() : nullptr);
    backup->SetFilePath(backupPath);
    {
        COpenDbDlg dialog(this);
        if (!OpenDatabaseWindow(&dialog, backup.get(), false))
            return;
    }
    // A file that is not a whole backup would replace whole tables with empty ones.
    if (!AcceptBackupFile(this, *backup, backupPath)) {
        backup->CloseDatabase();
        return;
    }
    // The restore frees the loaded tree at its end: nothing shown may point at it meanwhile.
    if (CDBChild* shown = FindDbChild(db))
        shown->ReleaseTreeViews();
    bool restored = false;
    {
        // Told in plain words below: the records of a full disk go to the log.
        const SqliteFailuresToLog toLog(dynamic_cast<DB_SQLite*>(db));
        const SqliteFailuresToLog backupToLog(backup.get());
        restored = db->RunRestore(backup.get());
    }
    if (!restored)
        if (CDBChild* shown = FindDbChild(db))
            shown->ReattachTreeViews();
    if (restored) {
        if (QPointer<CDBChild> shown = FindDbChild(db)) {
            SendMsg(shown->GetSafeHwnd(), WM_CLOSE, 0, 0);
            // Its later deletion would close the database that is reopened below.
            if (shown && !shown->GetSafeHwnd())
                delete shown.data();
        }
        ShowMessageBox(this, FormatString(g_strCommon.msgTreeRestored, db->GetName(), backupPath),
                       g_strCommon.Title, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    } else {
        ShowMessageBox(this, FormatString(g_strCommon.msgTreeRestoreFailed, db->GetName(), backupPath),
                       g_strCommon.Title, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
    backup->CloseDatabase();
    // A window that still shows the database uses its tree: neither closed nor reopened then.
    if (FindDbChild(db))
        return;
    db->CloseDatabase();
    COpenDbDlg dialog(this);
    OpenDatabaseWindow(&dialog, db, true);
}

void CMainFrame::OnReduceData() {
    if (!CheckCanEditData(this))
        return;
    if (CDBChild* child = ActiveDbChild())
        child->OnReduceData();
}

void CMainFrame::OnSynchronize() {
    if (!CheckCanEditData(this))
        return;
    CDBChild* child = ActiveDbChild();
    CSyncDlg dialog(child ? child->GetDb() : nullptr, this, this);
    dialog.DoModal();
}

void CMainFrame::OnUpdateSynchronize(CmdUI& ui) {
    CDbList* list = FrameDbList();
    ui.Enable(g_UserAccounts.CanEditTree() && list && list->GetAll().size() >= 2);
}

void CMainFrame::OnBitCompress() {
    CDBChild* child = ActiveDbChild();
    if (!child)
        return;
    if (ShowMessageBox(this, g_strCommon.msgBitCompress, g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        child->CompressDynamicData();
}

void CMainFrame::OnRouteFormat() {
    if (CDBChild* child = ActiveDbChild())
        child->ConvertToRouteFormat();
}

void CMainFrame::OnOnlineReduction() {
    CDBChild* child = ActiveDbChild();
    I_Db* db = child ? child->GetDb() : nullptr;
    if (!db)
        return;
    ReductionRuleSet rules;
    for (ReductionRule& rule : rules.rules)
        rule = {true, 0, 0, 0};
    SetDefaultReductionRules(rules);
    int held = 0, shrink = 0;
    double periodS = 0, longestS = 0;
    db->GetOnlineReductionParams(held, periodS, longestS, shrink, rules);
    ReduceKxDlg dialog(rules, periodS, longestS, shrink, db->SupportsShrink() ? 1 : 0, this);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetSettings(rules, periodS, longestS, shrink);
    if (!TellInfoSave(this, db, db->SetOnlineReductionParams(1, periodS, longestS, shrink, rules) == 1))
        return;
    if (held)
        return;
    ShowMessageBox(this, g_strDataReduceDlg.MovingParamsIntoDB, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    WriteLog(QStringLiteral("Reduction parameters were moved into database USER:%s"), GetWindowsUserName());
}

void CMainFrame::OnUpdateOnlineReduction(CmdUI& ui) {
    CDBChild* child = ActiveDbChild();
    ui.Enable(child && child->UpdateOnlineStartUi());
}

void CMainFrame::OnTimeIntervalExport() {
    if (!CheckCanEditData(this))
        return;
    QPointer<CDBChild> child = ActiveDbChild();
    CDBTree* tree = child ? child->GetTree() : nullptr;
    if (!tree)
        return;
    const bool suspended = SuspendAutoRefresh();
    int result = IDCANCEL;
    {
        CTimeIntervalExportDlg dialog(tree, this);
        result = dialog.DoModal();
    }
    // The export may have deleted what the graphs show.
    if (result == IDOK && child)
        child->UpdateAllGraphs(1, 1);
    ResumeAutoRefresh(suspended);
}
