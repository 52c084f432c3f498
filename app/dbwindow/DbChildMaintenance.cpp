// The database window's commands that maintain the open database as a whole: defragmentation on
// demand and on closing, the vacuum mode, the compression of dynamic records, the conversion to
// the route format, the online intervals, the partitions, the size estimate and the readable
// export of static data.
#include "app/DbChild.h"

#include "app/accounts/UserAccounts.h"
#include "app/dbtools/ApproxDbSizeDlg.h"
#include "app/dbtools/DbPartDlgs.h"
#include "app/dbtools/InfoSaveMessage.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/OpenDbDlgParts.h"
#include "app/dbtools/ReadableStaticsDlg.h"
#include "app/tree/DBTree.h"
#include "controls/OneParamDlg.h"
#include "controls/VacuumModeDlg.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "dialogs/tree/MachTemplateDlg.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TaskDialog.h"
#include "settings/SettingsSaveText.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cerrno>
#include <vector>

using namespace platform::ui;

namespace {

// One database operation run by the worker of the window's progress dialog.
struct DbJob {
    CDBChild* window = nullptr;
    bool (*operation)(I_Db& db, I_InfoWnd* progress) = nullptr;
    // What the operation keeps when its connection is lost part way.
    QString kept;
    bool ok = false;
    // A lock held by another workstation stopped it, told by the database.
    bool busyTold = false;
};

void RunDbJob(ProgressJob* job) {
    auto* task = job ? static_cast<DbJob*>(job->userData) : nullptr;
    auto* db = job ? static_cast<I_Db*>(job->arg) : nullptr;
    if (task && db && task->operation) {
        const LongWorkBound longWork(db, task->kept);
        task->ok = task->operation(*db, task->window->GetProgressWindow());
        task->busyTold = LongWorkBound::BusyTold(db);
    }
}

// True when the operation ran and succeeded; *busyTold whether it failed on a lock held
// elsewhere, told already.
bool RunUnderProgress(CDBChild& window, I_Db* db, const QString& title,
                      bool (*operation)(I_Db& db, I_InfoWnd* progress), const QString& kept = QString(),
                      bool* busyTold = nullptr) {
    DbJob task{&window, operation, kept, false, false};
    const bool ran = window.Run(&RunDbJob, db, title, &task, false);
    if (busyTold)
        *busyTold = task.busyTold;
    return ran && task.ok;
}

// Only the SQLite back-end itself, not a back-end derived from it under an id of its own.
bool IsSqliteDb(I_Db* db) {
    return db && db->GetTypeId() == DB_SQLite::kTypeId;
}

CDbList* ListOf(I_Db* db) {
    if (CDbList* list = db ? db->GetOwnerList() : nullptr)
        return list;
    return opendbdlg::AppDbList();
}

void ShowError(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Error, MB_OK | MB_ICONERROR);
}

void ShowNoPartition(QWidget* owner) {
    ShowMessageBox(owner, QStringLiteral("No part db's to open were found"), g_strCommon.Info,
                   MB_OK | MB_ICONINFORMATION);
}

// A typed interval: the value shown grouped, read back without blanks and separators; false
// when cancelled or not a number.
bool AskInterval(QWidget* owner, const QString& caption, int& value) {
    OneParamDlg dialog(caption, QStringLiteral("#[s]"), FormatIntGrouped(value), owner);
    if (dialog.DoModal() != IDOK)
        return false;
    int32_t typed = 0;
    if (!ParseIntText(dialog.m_Text, typed))
        return false;
    value = typed;
    return true;
}

} // namespace

void CDBChild::OnShrink() {
    if (!m_pDb)
        return;
    // Every outcome is told and logged: a defragmentation that says nothing looks like none.
    auto tell = [this](const QString& text, bool error) {
        WriteLog(QStringLiteral("Defragmentation: %s"), text);
        if (error)
            ShowError(this, text);
        else
            ShowMessageBox(this, text, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    };
    double unused = 0;
    if (!m_pDb->GetUnusedSpace(unused)) {
        tell(QStringLiteral("DB can't be shrinked"), true);
        return;
    }
    if (!m_pDb->IsReady() && !m_pDb->Open(nullptr, nullptr)) {
        tell(QStringLiteral("DB not be connected"), true);
        return;
    }
    double size = 0;
    if (!m_pDb->GetDatabaseSizeMB(size)) {
        tell(QStringLiteral("DB size can't be read"), true);
        return;
    }
    if (unused <= 0.1) {
        tell(FormatString(g_strCommon.msgNoFreeSpace, size), false);
        return;
    }
    if (ShowMessageBox(this, FormatString(g_strCommon.msgBeforeCompressInfo, unused, size), g_strCommon.Info,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    double before = -1;
    double after = -1;
    if (ShrinkWithProgress(&before, &after) && before >= 0 && after >= 0)
        ShowMessageBox(this, FormatString(g_strCommon.msgCompressInfo, before, after), g_strCommon.Info,
                       MB_OK | MB_ICONINFORMATION);
}

bool CDBChild::ShrinkWithProgress(double* before, double* after) {
    if (!m_pDb)
        return false;
    double sizeBefore = -1;
    if (!m_pDb->GetDatabaseSizeMB(sizeBefore))
        sizeBefore = -1;
    if (!RunUnderProgress(*this, m_pDb, g_strCommon.Compress,
                          [](I_Db& db, I_InfoWnd* progress) { return db.Shrink(progress); })) {
        WriteLog(QStringLiteral("Defragmentation: %s"), QStringLiteral("Shrink error"));
        ShowError(this, QStringLiteral("Shrink error"));
        return false;
    }
    double sizeAfter = -1;
    if (sizeBefore < 0 || !m_pDb->GetDatabaseSizeMB(sizeAfter))
        sizeAfter = -1;
    if (sizeAfter >= 0)
        WriteLog(QStringLiteral("Defragmentation: %s"),
                 FormatString(g_strCommon.msgCompressInfo, sizeBefore, sizeAfter));
    else
        WriteLog(QStringLiteral("Defragmentation: done"));
    if (before)
        *before = sizeBefore;
    if (after)
        *after = sizeAfter;
    return true;
}

void CDBChild::VacuumOnClose() {
    if (!IsSqliteDb(m_pDb))
        return;
    const int32_t mode = g_UserGlobalSettings.SQLiteVacuumByClose;
    if (mode != 0 && mode != 1)
        return;
    double unused = 0;
    if (!m_pDb->GetUnusedSpace(unused))
        return;
    if (!m_pDb->IsConnected() && !m_pDb->Open(nullptr, nullptr))
        return;
    if (!(unused > double(g_UserGlobalSettings.SQLiteMinVacuMbSize)))
        return;
    if (mode == 0) {
        auto* sqlite = dynamic_cast<DB_SQLite*>(m_pDb);
        TaskDialog question(this);
        question.SetWindowTitle(g_strCommon.Info);
        question.SetMainInstruction(
            FormatString(g_strCommon.MsgDbShrinkMain, sqlite ? sqlite->GetFilePath() : m_pDb->GetName()));
        question.SetMainIcon(MB_ICONINFORMATION);
        question.SetCommonButtons(TDCBF_YES_BUTTON | TDCBF_NO_BUTTON);
        question.SetVerificationText(g_strCommon.DontAskMeAgain);
        const int answer = question.DoModal();
        if (answer != IDYES && answer != IDNO)
            return;
        if (question.GetVerificationChecked())
            g_UserGlobalSettings.SQLiteVacuumByClose = answer == IDYES ? 1 : 2;
        if (answer != IDYES)
            return;
    }
    ShrinkWithProgress();
}

void CDBChild::OnVacuumMode() {
    VacuumModeDlg dialog(IsSqliteDb(m_pDb) ? dynamic_cast<DB_SQLite*>(m_pDb) : nullptr, this);
    dialog.DoModal();
}

void CDBChild::CompressDynamicData() {
    if (!m_pDb || !CheckCanEditData(this))
        return;
    // One transaction: a loss part way undoes all of it.
    bool busyTold = false;
    const bool ok = RunUnderProgress(
        *this, m_pDb, QStringLiteral("Compress Dyn"),
        [](I_Db& db, I_InfoWnd* p) { return db.CompressDynamicRecords(p); }, g_strDb.LongWorkUndone,
        &busyTold);
    // A lost connection, or a lock held elsewhere, was told where it was found.
    if (!ok && !m_pDb->ConnectionWasLost() && !busyTold)
        ShowMessageBox(this, g_strCommon.MsgActionFailed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    UpdateAllGraphs(1, 1);
    RefreshDataList();
}

void CDBChild::ConvertToRouteFormat() {
    if (!m_pDb || !CheckCanEditDatabase(this))
        return;
    // A back-end that cannot convert says why instead of asking for work it would not do: a
    // database copied onto its server may have the format already.
    if (!m_pDb->CanConvertToSharedTables()) {
        ShowMessageBox(
            this, m_pDb->UsesSharedTables() ? g_strDb.RouteFormatAlready : g_strDb.RouteFormatNotConvertible,
            g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString question = g_strDb.ConvertToRouteFormatQ;
    if (ShowMessageBox(this, question, g_strCommon.Info, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RunUnderProgress(*this, m_pDb, QString(), [](I_Db& db, I_InfoWnd* progress) {
        db.ConvertToSharedTables(progress);
        return true;
    });
    InvalidateTree(true);
}

void CDBChild::OnOnlineIntervals() {
    if (!m_pDb || m_pDb->IsViewOnly())
        return;
    int statS = 0;
    int dynS = 0;
    if (!m_pDb->GetOnlineIntervals(statS, dynS))
        return;
    if (!AskInterval(this, QStringLiteral("Stat interval"), statS))
        return;
    if (!AskInterval(this, QStringLiteral("Dyn interval"), dynS))
        return;
    m_pDb->SetOnlineIntervals(statS, dynS);
}

void CDBChild::OnPartitionSetup() {
    if (!m_pDb || !CheckCanEditDatabase(this))
        return;
    CDBPartitioningSetup dialog(this);
    int sizeMB = dialog.m_SizeMB;
    if (m_pDb->GetPartitionSizeMB(sizeMB))
        dialog.m_SizeMB = sizeMB;
    dialog.m_Enabled = m_pDb->IsPartitioned();
    if (dialog.DoModal() != IDOK)
        return;
    WaitCursor wait;
    TellInfoSave(this, m_pDb,
                 m_pDb->SetPartitioned(dialog.m_Enabled ? 1 : 0) &&
                     m_pDb->SetPartitionSizeMB(dialog.m_SizeMB));
}

void CDBChild::OnOpenPartition() {
    if (!m_pDb)
        return;
    std::vector<PartitionEntry> partitions;
    if (!m_pDb->ListPartitionDatabases(partitions))
        return;
    if (partitions.size() < 2) {
        ShowNoPartition(this);
        return;
    }
    QStringList names;
    for (const PartitionEntry& entry : partitions)
        names.append(entry.name);
    DbSelect_Part select(names);
    if (select.DoModal() != IDOK)
        return;
    const QString name = select.GetChosenName();
    CDbList* list = ListOf(m_pDb);
    I_Db* target = list ? list->FindByName(name) : nullptr;
    if (!target) {
        I_Db* clone = nullptr;
        if (!m_pDb->CloneForDatabase(name, clone) || !clone) {
            ShowNoPartition(this);
            return;
        }
        // The clone joins its owner's list; found there it is the listed object.
        I_Db* listed = list ? list->FindByName(name) : nullptr;
        target = listed ? listed : clone;
    }
    COpenDbDlg owner(GetMainFrame());
    OpenDatabaseWindow(&owner, target, true);
}

void CDBChild::OnCreateFollowingPartition() {
    if (!m_pDb || !CheckCanEditDatabase(this))
        return;
    WaitCursor wait;
    m_pDb->WriteOnlineLock(QString());
    I_Db* created = nullptr;
    if (!m_pDb->CreateServerDatabase(created))
        return;
    if (!created)
        return;
    // The partition exists on the server all the same: it stays listed for this run.
    if (!created->SaveConfig()) {
        const int error = errno;
        ShowMessageBox(
            this,
            SettingsNotSavedText(GetDbIniPath(), error) + QLatin1Char('\n') +
                FormatString(u"The database '%s' was created but is listed only until the program ends.",
                             created->GetName()),
            g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
    CDbList* list = ListOf(m_pDb);
    if (!list) {
        delete created;
        return;
    }
    // A back-end that listed the new object itself keeps it listed once.
    const std::vector<I_Db*> listed = list->GetAll();
    if (std::find(listed.begin(), listed.end(), created) == listed.end())
        list->Add(created);
}

void CDBChild::OnCalcDbSize() {
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    ApproxDbSizeDlg dialog(std::move(cells), this);
    dialog.DoModal();
}

void CDBChild::OnStaticDbExport() {
    if (!m_pDb || m_pDb->IsViewOnly())
        return;
    CReadableStaticsDlg dialog(m_pDb, this);
    dialog.DoModal();
}

void CDBChild::OnMachineTemplates() {
    if (m_pTree)
        ShowMachineTemplateDlg(m_pTree);
}
