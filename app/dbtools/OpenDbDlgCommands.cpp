// The open-database dialog's commands: open, add, remove, delete, default, shrink, the
// conversions of old databases and the context menu.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/InfoSaveMessage.h"
#include "app/dbtools/LegacyConversion.h"
#include "app/dbtools/OpenDbDlg.h"
#include "app/dbtools/OpenDbDlgParts.h"
#include "controls/ImportDbDlg.h"
#include "controls/ImportDbDlgSql.h"
#include "controls/SimpleMenu.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrOpenDbDlg.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/odbc/LegacyConnectors.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/ui/App.h"
#include "platform/ui/GuiThread.h"
#include "settings/SettingsSaveText.h"

#include <QTreeWidget>
#include <cerrno>

#include <memory>

using namespace platform::ui;
using namespace opendbdlg;

namespace {

constexpr int ID_OPEN_FOLDER = 33157;
constexpr int ID_ENABLE_DB_CONVERT = 34493;
constexpr int ID_DISABLE_DB_CONVERT = 34494;

void RebuildFrameDatabaseMenu() {
    if (CMainFrame* frame = AppMainFrame())
        frame->UpdateDatabaseMenu();
}

} // namespace

BEGIN_MESSAGE_MAP(COpenDbDlg, Dialog)
ON_BN_CLICKED(IDC_ADD, OnAddToList)
ON_BN_CLICKED(IDC_REMOVE, OnRemoveFromList)
ON_BN_CLICKED(IDC_SET_DEFAULT, OnSetAsDefault)
ON_BN_CLICKED(IDC_IMPORT_MDB, OnImportMdb)
ON_BN_CLICKED(IDC_IMPORT_SQL, OnImportSql)
ON_BN_CLICKED(IDC_DELETE, OnDeleteDbFile)
ON_BN_CLICKED(IDC_SHRINK, OnShrink)
ON_BN_CLICKED(IDC_IMPORT_PARVO, OnImportParvoMdb)
ON_BN_CLICKED(IDOK, OnOpenCommand)
END_MESSAGE_MAP()

void COpenDbDlg::OnOpenCommand() {
    if (!g_UserAccounts.CanReadDatabase()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    OnOK();
}

void COpenDbDlg::OnOK() {
    const std::vector<I_Db*> dbs = GetSelectedDbs();
    if (dbs.empty()) {
        ShowMessageBox(this, g_strDb.SelectDatabase, QString(), MB_OK);
        return;
    }
    bool allOpened = true;
    for (I_Db* db : dbs) {
        if (!OpenDatabaseWindow(this, db, true)) {
            allOpened = false;
            break;
        }
    }
    if (allOpened)
        EndDialog(IDOK);
    if (CDBChild* child = m_pTreeToFocus.data())
        child->setFocus(Qt::OtherFocusReason);
}

bool COpenDbDlg::CloseDatabaseWindow(I_Db* db) {
    CMainFrame* frame = AppMainFrame();
    if (!frame)
        return true;
    CDBChild* child = frame->FindDbChild(db);
    if (!child)
        return true;
    SendMsg(HandleOf(child), WM_CLOSE, 0, 0);
    return frame->FindDbChild(db) == nullptr;
}

void COpenDbDlg::RefreshAfterChange() {
    RebuildFrameDatabaseMenu();
    FillList();
}

void COpenDbDlg::OnAddToList() {
    if (!CheckCanEditDatabase(this))
        return;
    CDbList* list = AppDbList();
    if (!list)
        return;
    const std::vector<I_Db*>& prototypes = list->GetOffered();
    if (prototypes.size() >= 2) {
        CPopupMenu menu(this);
        for (I_Db* prototype : prototypes)
            menu.AppendItem(prototype->GetServerTypeName(), uint32_t(prototype->GetTypeId()));
        menu.TrackAtCursor();
    } else if (prototypes.size() == 1) {
        OnCommand(prototypes.front()->GetTypeId(), 0);
    }
}

void COpenDbDlg::OnRemoveFromList() {
    if (!CheckCanEditDatabase(this))
        return;
    const std::vector<I_Db*> dbs = GetSelectedDbs();
    if (dbs.empty()) {
        ShowMessageBox(this, g_strDb.SelectDatabase, QString(), MB_OK | MB_ICONQUESTION);
        return;
    }
    const QString text = g_strOpenDbDlg.RemoveConfirm + QStringLiteral("\r\n\r\n") + SelectedNamesText();
    if (ShowMessageBox(this, text, g_strCommon.Confirm, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CDbList* list = AppDbList();
    for (I_Db* db : dbs) {
        // A window that stays open keeps using its database.
        if (!CloseDatabaseWindow(db))
            continue;
        if (list && list->GetDefault() == db)
            list->StoreDefault(nullptr);
        I_Db::RemoveFromList(db);
    }
    FillList();
}

void COpenDbDlg::OnDeleteDbFile() {
    if (!CheckCanEditDatabase(this))
        return;
    const std::vector<I_Db*> dbs = GetSelectedDbs();
    if (dbs.empty()) {
        ShowMessageBox(this, g_strDb.SelectDatabase, QString(), MB_OK);
        return;
    }
    const QString text = g_strOpenDbDlg.DeleteConfirm + QStringLiteral("\r\n\r\n") + SelectedNamesText();
    if (ShowMessageBox(this, text, g_strCommon.Confirm, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    CDbList* list = AppDbList();
    QString failures;
    {
        WaitCursor wait;
        for (I_Db* db : dbs) {
            const QString name = db->GetName();
            if (!CloseDatabaseWindow(db)) {
                failures += name + QStringLiteral("\r\n");
                continue;
            }
            if (db->UseDatabase()) {
                ShowMessageBox(this,
                               FormatString(u"%s\r\n%s", g_strOpenDbDlg.Error_CantDeleteRunningOnline, name),
                               g_strCommon.Error, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
                failures += name + QStringLiteral("\r\n");
                continue;
            }
            if (list && list->GetDefault() == db)
                list->StoreDefault(nullptr);
            if (!db->DeleteDatabase(ToHostWindow(HandleOf(this))))
                failures += name + QStringLiteral("\r\n");
        }
    }
    if (!failures.isEmpty())
        ShowMessageBox(this, g_strOpenDbDlg.DeleteFailed + QStringLiteral("\r\n") + failures,
                       g_strCommon.Error, MB_OK);
    RefreshAfterChange();
}

void COpenDbDlg::OnSetAsDefault() {
    I_Db* db = GetSingleSelectedDb();
    CDbList* list = AppDbList();
    if (!db || !list)
        return;
    // Taken for this run all the same; the file keeps the default it named.
    if (!list->StoreDefault(list->GetDefault() == db ? nullptr : db)) {
        const int error = errno;
        ShowMessageBox(this,
                       SettingsNotSavedText(GetDbIniPath(), error) +
                           QStringLiteral("\nThe default database is changed until the program ends."),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
    }
    MarkDefaultRow();
    update();
    m_List->setFocus(Qt::OtherFocusReason);
}

void COpenDbDlg::OnShrink() {
    if (!CheckCanEditData(this))
        return;
    I_Db* db = GetSingleSelectedDb();
    if (!db || !db->SupportsShrink())
        return;
    if (ShowMessageBox(this, g_strOpenDbDlg.ShrinkConfirm, g_strOpenDbDlg.Shrink,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    uint64_t before = 0;
    if (!db->GetDatabaseSize(before)) {
        ShowMessageBox(this, QStringLiteral("Shrink GetSize Err"), g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    if (!db->IsReady()) {
        int code = 1;
        if (!db->OpenAndCheck(&code, ToHostWindow(HandleOf(this)), GetProgressWindow()))
            return;
    }
    Run(&COpenDbDlg::ShrinkTask, db, g_strOpenDbDlg.Shrink, this, false);
    uint64_t after = 0;
    if (!db->GetDatabaseSize(after)) {
        ShowMessageBox(this, QStringLiteral("Shrink GetSize Err 2"), g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    if ((before >> 10) == (after >> 10))
        ShowMessageBox(this, g_strOpenDbDlg.ShrinkNoFreeSpace, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(
            this,
            FormatString(g_strOpenDbDlg.ShrinkInfoFmt, double(before) / 1048576.0, double(after) / 1048576.0),
            g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    FillList();
}

I_Db* COpenDbDlg::CreateConversionTarget() {
    CDbList* list = AppDbList();
    I_Db* prototype = list ? list->FindPrototypeById(DB_SQLite::kTypeId) : nullptr;
    return prototype ? prototype->CreateAndRegister(ToHostWindow(HandleOf(this))) : nullptr;
}

void COpenDbDlg::OnImportMdb() {
    if (!CheckCanEditDatabase(this))
        return;
    ShowMessageBox(this, FormatString(g_strOpenDbDlg.ImportWarning, g_strCommon.Title), g_strCommon.Warning,
                   MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    ImportDbDlg input(this);
    if (input.DoModal() == IDOK) {
        I_Db* target = CreateConversionTarget();
        if (!target)
            return;
        CDbList* list = AppDbList();
        auto connector = std::make_unique<COrvex_MDB_DB>(input.GetServicePath(), input.GetDatabasePath(),
                                                         list ? list->GetErrorSink() : nullptr);
        ConvertLegacyDatabase(connector.get(), target, this);
        target->CloseDatabase();
    }
    RefreshAfterChange();
}

void COpenDbDlg::OnImportSql() {
    if (!CheckCanEditDatabase(this))
        return;
    ShowMessageBox(this, FormatString(g_strOpenDbDlg.ImportWarning, g_strCommon.Title), g_strCommon.Warning,
                   MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    CDbList* list = AppDbList();
    ImportDbDlg_SQL input(list, this);
    if (input.DoModal() == IDOK) {
        I_Db* target = CreateConversionTarget();
        if (!target)
            return;
        std::unique_ptr<COrvex_SQL_DB> connector = MakeLegacySqlConnector(
            input.m_Driver, input.m_Server, input.m_Database, input.m_User, input.m_Password, input.m_Trusted,
            input.m_ServiceFile, list ? list->GetErrorSink() : nullptr);
        ConvertLegacyDatabase(connector.get(), target, this);
        target->CloseDatabase();
    }
    RefreshAfterChange();
}

void COpenDbDlg::OnImportParvoMdb() {
    I_Db* target = CreateConversionTarget();
    if (!target)
        return;
    QString file;
    if (!ShowOpenFileDialog(QStringList{QStringLiteral("mdb")}, file))
        return;
    CDbList* list = AppDbList();
    auto connector = std::make_unique<CPARVO_MDB_DB>(file, list ? list->GetErrorSink() : nullptr);
    ImportParvoDatabase(connector.get(), target, this);
    target->CloseDatabase();
}

void COpenDbDlg::OnListRightClick() {
    I_Db* db = GetSingleSelectedDb();
    if (!db)
        return;
    CPopupMenu menu(this);
    const bool folder = db->GetTypeId() == DB_SQLite::kTypeId;
    if (folder)
        menu.AppendItem(g_strOpenDbDlg.OpenFolder, ID_OPEN_FOLDER);
    if (IsOem3KeyDown()) {
        if (folder)
            menu.AppendSeparator();
        menu.AppendItem(g_strCommonDb.DisableDbConvert, ID_DISABLE_DB_CONVERT);
        menu.AppendItem(g_strCommonDb.EnableDbConvert, ID_ENABLE_DB_CONVERT);
    }
    if (menu.GetItemCount() > 0)
        menu.TrackAtCursor();
}

bool COpenDbDlg::OnCommand(int id, int code) {
    CDbList* list = AppDbList();
    if (I_Db* prototype = list ? list->FindPrototypeById(id) : nullptr) {
        if (prototype->AttachAndRegister(ToHostWindow(HandleOf(this))))
            RefreshAfterChange();
    } else if (id == ID_OPEN_FOLDER) {
        I_Db* db = GetSingleSelectedDb();
        auto* sqlite = dynamic_cast<DB_SQLite*>(db);
        if (sqlite && db->GetTypeId() == DB_SQLite::kTypeId)
            OpenFolderAndSelectItem(sqlite->GetFilePath());
    } else if (id == ID_ENABLE_DB_CONVERT || id == ID_DISABLE_DB_CONVERT) {
        if (I_Db* db = GetSingleSelectedDb()) {
            const bool enable = id == ID_ENABLE_DB_CONVERT;
            if (db->SetConversionAllowed(enable ? 1 : 0))
                ShowMessageBox(this,
                               enable ? g_strCommonDb.MsgEnblDbConvDone : g_strCommonDb.MsgDsbllDbConvDone,
                               g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
            else if (db->IsConnected())
                TellInfoSave(this, db, false);
            else
                ShowMessageBox(this, g_strCommon.MsgActionFailed, g_strCommon.Warning,
                               MB_OK | MB_ICONWARNING);
        }
    }
    return Dialog::OnCommand(id, code);
}
