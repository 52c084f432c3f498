// Which database the program opens without being asked: the file argument or the default
// database at start, a second instance's file, and the listed databases under "Open".
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/LogInDlg.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/OpenDbDlg.h"
#include "controls/ConfirmLocation.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RibbonElement.h"
#include "settings/UserGlobalSettings.h"

#include <QSet>

using namespace platform::ui;

namespace {

constexpr int kQuickListMin = 2;
constexpr int kQuickListMax = 16;

CDbList* AppDbList() {
    CPallixApp* app = GetPallixApp();
    return app ? app->GetDbList() : nullptr;
}

bool MayReadDatabases() {
    return g_UserAccounts.CanReadDatabase();
}

// The name a new file's database gets: its title, or with k databases of exactly that name
// "title(k + 1)"; db.ini compares section names without case, so the first such name from
// k + 1 upward that no configured database carries in any case.
QString NewDatabaseName(const QString& title, const std::vector<I_Db*>& databases) {
    QSet<QString> taken;
    int sameName = 0;
    for (I_Db* db : databases) {
        taken.insert(db->GetName().toLower());
        if (db->GetName() == title)
            ++sameName;
    }
    if (sameName == 0 && !taken.contains(title.toLower()))
        return title;
    for (int k = std::max(sameName, 1) + 1;; ++k) {
        const QString name = FormatString(u"%s(%d)", title, k);
        if (!taken.contains(name.toLower()))
            return name;
    }
}

} // namespace

// --- opening databases (OpenDb.cpp) ---

int CMainFrame::OpenDatabaseFile(const QString& path) {
    if (path.isEmpty() || !MayReadDatabases() || !FileExists(path))
        return 0;
    if (!ConfirmLocationOutsideProgramFiles(path, this))
        return 0;
    if (!path.endsWith(QLatin1String(".vxb")))
        return 0;
    QString drive, folder, title, extension;
    SplitPath(path, drive, folder, title, extension);

    CDbList* list = AppDbList();
    if (!list)
        return 0;
    I_Db* target = nullptr;
    const std::vector<I_Db*> databases = list->GetAll();
    for (I_Db* db : databases) {
        auto* sqlite = dynamic_cast<DB_SQLite*>(db);
        if (sqlite && sqlite->GetFilePath() == path) {
            target = db;
            break;
        }
    }
    if (!target) {
        I_Db* prototype = list->FindPrototype(QStringLiteral("SQLite"));
        if (!prototype)
            return 0;
        target = prototype->CreateFromFileAndRegister(ToHostWindow(GetSafeHwnd()),
                                                      NewDatabaseName(title, databases), path);
        if (!target)
            return 0;
        RebuildOpenDatabaseMenu();
    }
    COpenDbDlg dialog(this);
    const int r = OpenDatabaseWindow(&dialog, target, true) ? 1 : 0;
    return r;
}

int CMainFrame::OpenFileArgument() {
    return OpenDatabaseFile(m_fileArgument);
}

bool CMainFrame::OpenDefaultDatabase() {
    CDbList* list = AppDbList();
    if (!list || !MayReadDatabases())
        return false;
    I_Db* db = list->GetDefault();
    if (!db)
        return false;
    // Cleared while it opens: an opening that crashes the program is not tried again at the
    // next start. A failure to open keeps it the default.
    list->StoreDefault(nullptr);
    COpenDbDlg dialog(this);
    const bool opened = OpenDatabaseWindow(&dialog, db, true);
    list->StoreDefault(db);
    return opened;
}

void CMainFrame::RebuildOpenDatabaseMenu() {
    RibbonElement* open = m_ribbon.openDb;
    if (!open)
        return;
    open->RemoveAllSubItems();
    CDbList* list = AppDbList();
    const std::vector<I_Db*> databases = list ? list->GetAll() : std::vector<I_Db*>{};
    const int count = int(databases.size());
    if (count >= kQuickListMin && count <= kQuickListMax)
        for (int i = 0; i < count; ++i)
            open->AddSubItem(std::make_unique<RibbonElement>(RibbonElementKind::Button,
                                                             uint32_t(ID_OPEN_LISTED_FIRST + i),
                                                             databases[size_t(i)]->GetName(), 1));
    if (m_pRibbonBar)
        m_pRibbonBar->RecalcLayout();
}

void CMainFrame::RebuildNewDatabaseMenu() {
    RibbonElement* newDb = m_ribbon.newDb;
    if (!newDb)
        return;
    newDb->RemoveAllSubItems();
    CDbList* list = AppDbList();
    const std::vector<I_Db*> backends = list ? list->GetOffered() : std::vector<I_Db*>{};
    if (backends.size() >= 2)
        for (I_Db* backend : backends)
            newDb->AddSubItem(std::make_unique<RibbonElement>(
                RibbonElementKind::Button, uint32_t(backend->GetTypeId()), backend->GetServerTypeName(), 0));
    if (m_pRibbonBar)
        m_pRibbonBar->RecalcLayout();
}

// --- the start-up database (OpenDb.cpp) ---

void CPallixApp::OnOpenListedDatabase(uint32_t id) {
    CMainFrame* frame = GetMainFrame();
    if (!MayReadDatabases()) {
        ShowMessageBox(frame, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    CDbList* list = GetDbList();
    if (!list || !frame || id < CMainFrame::ID_OPEN_LISTED_FIRST)
        return;
    const size_t index = id - CMainFrame::ID_OPEN_LISTED_FIRST;
    const std::vector<I_Db*> databases = list->GetAll();
    if (index >= databases.size())
        return;
    COpenDbDlg dialog(frame);
    OpenDatabaseWindow(&dialog, databases[index], true);
}

void CPallixApp::OpenStartupDatabase() {
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    CUserAccounts& accounts = g_UserAccounts;
    if (accounts.IsLoaded()) {
        if (!accounts.IsAccountsOn()) {
            if (frame->OpenFileArgument())
                return;
        } else if (!accounts.GetLoggedUser()) {
            LogInDlg login(frame);
            if (login.DoModal() != IDOK)
                frame->ActivateToolsCategory();
            UpdateMainFrameTitle();
            if (!accounts.GetLoggedUser())
                return;
        }
    }
    if (frame->OpenDefaultDatabase())
        return;
    if (g_UserGlobalSettings.OnStartOpenDlg)
        frame->GetRouter().Dispatch(CMainFrame::ID_OPEN_DB);
}
