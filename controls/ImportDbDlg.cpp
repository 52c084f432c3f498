/*
 * Asks for two Access file paths and returns them through the getters once the dialog ends with
 * IDOK. The browse buttons only fill the edit boxes and members; OnOK reads the boxes again, so
 * their text decides. It checks both paths before it stores either. BrowseForAccessFile and
 * AccessDatabaseFilter are free functions that other dialogs can use as well.
 */
#include "controls/ImportDbDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrImportDlg.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>

using namespace platform::ui;

namespace {

constexpr int IDC_MDB_LABEL = 1273;
constexpr int IDC_MDB_PATH = 1274;
constexpr int IDC_MDB_BROWSE = 1275;
constexpr int IDC_SRV_LABEL = 1278;
constexpr int IDC_SRV_PATH = 1276;
constexpr int IDC_SRV_BROWSE = 1277;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kItems424[] = {
    {IDC_MDB_LABEL, ControlKind::Static, kShown, 7, 7, 213, 8, "Database File"},
    {IDC_MDB_PATH, ControlKind::Edit, kEdit, 7, 18, 213, 14, ""},
    {IDC_MDB_BROWSE, ControlKind::PushButton, kTab, 224, 18, 23, 14, "..."},
    {IDC_SRV_LABEL, ControlKind::Static, kShown, 7, 42, 212, 8, "Service Database File"},
    {IDC_SRV_PATH, ControlKind::Edit, kEdit, 7, 53, 213, 14, ""},
    {IDC_SRV_BROWSE, ControlKind::PushButton, kTab, 224, 53, 23, 14, "..."},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 141, 81, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 197, 81, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate424{"Import", 0, 254, 102, "MS Shell Dlg", 8, kItems424};

} // namespace

QString AccessDatabaseFilter() {
    // Label and pattern are separated by a bar and the list ends with two, the MFC filter form.
    return QStringLiteral("Access  database (*.mdb)|*.mdb||");
}

QString BrowseForAccessFile(QWidget* owner, const QString& title, const QString& filter) {
    QString path;
    if (!ShowOpenFileDialog(owner, title, filter, QStringLiteral("*.mdb"), path))
        return QString();
    return path;
}

ImportDbDlg::ImportDbDlg(QWidget* parent) : Dialog(&kTemplate424, parent) {}

ImportDbDlg::~ImportDbDlg() = default;

BEGIN_MESSAGE_MAP(ImportDbDlg, Dialog)
ON_BN_CLICKED(IDC_MDB_BROWSE, OnBrowseDatabase)
ON_BN_CLICKED(IDC_SRV_BROWSE, OnBrowseService)
END_MESSAGE_MAP()

bool ImportDbDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strImportDlg.MDBTitle);
    SetDialogItemText(this, IDC_MDB_LABEL, g_strImportDlg.MDBDatabaseFile);
    SetDialogItemText(this, IDC_SRV_LABEL, g_strImportDlg.MDBServiceDatabase);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    return true;
}

void ImportDbDlg::OnBrowseDatabase() {
    m_DatabasePath = BrowseForAccessFile(this, g_strImportDlg.MDBDatabaseFile, AccessDatabaseFilter());
    SetDialogItemText(this, IDC_MDB_PATH, m_DatabasePath);
}

void ImportDbDlg::OnBrowseService() {
    m_ServicePath = BrowseForAccessFile(this, g_strImportDlg.MDBServiceDatabase,
                                        QStringLiteral("Access (*.mdb)|*.mdb||"));
    SetDialogItemText(this, IDC_SRV_PATH, m_ServicePath);
}

// A path typed into a box counts as one chosen with its button; one that names no file is
// refused here, where the user can still mend it.
void ImportDbDlg::OnOK() {
    QString database, service;
    GetDialogItemText(this, IDC_MDB_PATH, database);
    GetDialogItemText(this, IDC_SRV_PATH, service);
    database = database.trimmed();
    service = service.trimmed();
    // Clearing the member drops a path left from an earlier browse, so that GetDatabasePath is
    // empty after this cancelled end.
    if (database.isEmpty()) {
        m_DatabasePath.clear();
        EndDialog(IDCANCEL);
        return;
    }
    // The database box is checked first and the first bad path ends the loop, so one message at
    // most appears for each click on OK.
    for (const auto& [box, path] : {std::pair{IDC_MDB_PATH, database}, std::pair{IDC_SRV_PATH, service}}) {
        // The database path cannot be empty here, so the empty test lets through a missing service
        // path alone. isFile also turns down a folder.
        if (path.isEmpty() || QFileInfo(path).isFile())
            continue;
        ShowMessageBox(this, FormatString(g_strCommon.msgFileNotFound, path), g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        // The dialog stays open with the focus in the box to be corrected.
        if (QWidget* edit = GetDlgItem(box))
            edit->setFocus();
        return;
    }
    // Both paths have passed by now. A relative path typed by the user is resolved against the
    // current directory, so later changes of that directory do not affect the result.
    m_DatabasePath = QFileInfo(database).absoluteFilePath();
    m_ServicePath = service.isEmpty() ? QString() : QFileInfo(service).absoluteFilePath();
    EndDialog(IDOK);
}
