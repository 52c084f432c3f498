/*
 * Collects driver, server, login, database and service file for an import from SQL Server, and
 * builds an ODBC connection string from them. The server and database lists are filled only when
 * they are opened. TakeControlTexts copies the controls into members, and GetConnectionString
 * reads just those members, so the copy has to come first; the two drop-down handlers and OnOK
 * make it. The controls are looked up once in OnInitDialog and their pointers used by the other
 * methods.
 */
#include "controls/ImportDbDlgSql.h"

#include "controls/DlgItemUtils.h"
#include "controls/DropDownCombo.h"
#include "controls/ImportDbDlg.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrImportDlg.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "database/odbc/LegacyConnectors.h"
#include "database/odbc/OdbcEnum.h"
#include "platform/ui/GuiThread.h"

#include <QCheckBox>
#include <QLineEdit>

#include <vector>

using namespace platform::ui;

namespace {

constexpr int IDC_SQL_DRIVER_LABEL = 1044;
constexpr int IDC_SQL_DRIVER = 1267;
constexpr int IDC_SQL_SERVER_LABEL = 1020;
constexpr int IDC_SQL_SERVER = 1017;
constexpr int IDC_SQL_TRUSTED = 1482;
constexpr int IDC_SQL_USER_LABEL = 1021;
constexpr int IDC_SQL_USER = 1006;
constexpr int IDC_SQL_PASSWORD_LABEL = 1022;
constexpr int IDC_SQL_PASSWORD = 1007;
constexpr int IDC_SQL_DATABASE_LABEL = 1043;
constexpr int IDC_SQL_DATABASE = 1018;
constexpr int IDC_SQL_SERVICE_LABEL = 1278;
constexpr int IDC_SQL_SERVICE = 1276;
constexpr int IDC_SQL_SERVICE_BROWSE = 1277;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kItems17106[] = {
    {IDC_SQL_DRIVER_LABEL, ControlKind::Static, kShown, 7, 7, 240, 8, "Driver"},
    {IDC_SQL_DRIVER, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 16, 240, 30, ""},
    {IDC_SQL_SERVER_LABEL, ControlKind::Static, kShown, 7, 35, 240, 8, "Server"},
    {IDC_SQL_SERVER, ControlKind::ComboBox, kTab | CBS_DROPDOWN | WS_VSCROLL, 7, 44, 240, 30, ""},
    {IDC_SQL_TRUSTED, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 60, 240, 10,
     "Windows Authentication"},
    {IDC_SQL_USER_LABEL, ControlKind::Static, kShown, 7, 73, 240, 8, "User"},
    {IDC_SQL_USER, ControlKind::Edit, kEdit, 7, 84, 240, 14, ""},
    {IDC_SQL_PASSWORD_LABEL, ControlKind::Static, kShown, 7, 100, 240, 8, "Password"},
    {IDC_SQL_PASSWORD, ControlKind::Edit, kEdit | ES_PASSWORD, 7, 111, 240, 14, ""},
    {IDC_SQL_DATABASE_LABEL, ControlKind::Static, kShown, 7, 129, 240, 8, "Database"},
    {IDC_SQL_DATABASE, ControlKind::ComboBox, kTab | CBS_DROPDOWN | WS_VSCROLL, 7, 139, 240, 30, ""},
    {IDC_SQL_SERVICE_LABEL, ControlKind::Static, kShown, 7, 158, 240, 8, "Service Database File"},
    {IDC_SQL_SERVICE, ControlKind::Edit, kEdit, 7, 170, 213, 14, ""},
    {IDC_SQL_SERVICE_BROWSE, ControlKind::PushButton, kTab, 224, 170, 23, 14, "..."},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 141, 190, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 197, 190, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17106{"Import SQL", 0, 254, 211, "MS Shell Dlg", 8, kItems17106};

// The type keys of the SQL Server back-ends whose drivers the list offers.
const QString kSqlServerBackendKeys[] = {QStringLiteral("Sql Server Native Client 10.0"),
                                         QStringLiteral("Sql Server Native Client 11.0")};

} // namespace

// dbList may be null: the driver list then offers at most the plain driver, and the database query
// runs without an error sink.
ImportDbDlg_SQL::ImportDbDlg_SQL(CDbList* dbList, QWidget* parent)
    : Dialog(&kTemplate17106, parent), m_pDbList(dbList) {}

ImportDbDlg_SQL::~ImportDbDlg_SQL() = default;

BEGIN_MESSAGE_MAP(ImportDbDlg_SQL, Dialog)
ON_BN_CLICKED(IDC_SQL_TRUSTED, OnTrustedConnection)
ON_BN_CLICKED(IDC_SQL_SERVICE_BROWSE, OnBrowseService)
END_MESSAGE_MAP()

bool ImportDbDlg_SQL::OnInitDialog() {
    Dialog::OnInitDialog();
    m_DriverList = qobject_cast<QComboBox*>(GetDlgItem(IDC_SQL_DRIVER));
    // The template's combo is swapped for one that calls back when it opens, so the pointer to use
    // from here on is the returned one.
    m_ServerList = ReplaceWithDropDownCombo(qobject_cast<QComboBox*>(GetDlgItem(IDC_SQL_SERVER)),
                                            [this] { OnServerDropDown(); });
    m_DatabaseList = ReplaceWithDropDownCombo(qobject_cast<QComboBox*>(GetDlgItem(IDC_SQL_DATABASE)),
                                              [this] { OnDatabaseDropDown(); });
    m_TrustedBox = qobject_cast<QCheckBox*>(GetDlgItem(IDC_SQL_TRUSTED));
    m_UserEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SQL_USER));
    m_PasswordEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SQL_PASSWORD));
    m_ServiceEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SQL_SERVICE));

    SetWindowText(g_strImportDlg.SQLTitle);
    SetDialogItemText(this, IDC_SQL_DRIVER_LABEL, g_strImportDlg.SQLDriver);
    SetDialogItemText(this, IDC_SQL_SERVER_LABEL, g_strImportDlg.SQLServer);
    m_TrustedBox->setText(g_strCommon.TrustConnect);
    SetDialogItemText(this, IDC_SQL_USER_LABEL, g_strImportDlg.SQLUser);
    SetDialogItemText(this, IDC_SQL_PASSWORD_LABEL, g_strImportDlg.SQLPassword);
    SetDialogItemText(this, IDC_SQL_DATABASE_LABEL, g_strImportDlg.SQLDBName);
    SetDialogItemText(this, IDC_SQL_SERVICE_LABEL, g_strImportDlg.MDBServiceDatabase);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);

    // Setting the box in code is no click, so the handler is called by hand to bring the user and
    // password boxes into the matching state.
    SetButtonChecked(m_TrustedBox, false);
    OnTrustedConnection();

    m_DriverList->clear();
    // A back-end's driver is listed only if it has a prototype in m_pDbList that reports itself
    // available.
    for (const QString& key : kSqlServerBackendKeys) {
        I_Db* prototype = m_pDbList ? m_pDbList->FindPrototype(key) : nullptr;
        if (prototype && prototype->IsBackendAvailable())
            InsertSorted(m_DriverList, prototype->GetDriverName());
    }
    // This driver has no back-end key in the list above, so its installation is asked of ODBC
    // directly.
    const QString plainDriver = QStringLiteral("SQL Server");
    if (IsOdbcDriverInstalled(plainDriver))
        InsertSorted(m_DriverList, plainDriver);
    // Starts with no driver selected, so m_Driver is empty until the user picks one.
    SetComboSelection(m_DriverList, -1);
    return true;
}

void ImportDbDlg_SQL::OnTrustedConnection() {
    // The boxes are disabled but not emptied: clearing the check mark brings the typed login back
    // into use.
    const bool trusted = IsButtonChecked(m_TrustedBox);
    m_UserEdit->setEnabled(!trusted);
    m_PasswordEdit->setEnabled(!trusted);
}

void ImportDbDlg_SQL::TakeControlTexts() {
    m_Driver = m_DriverList->currentText();
    m_Server = m_ServerList->currentText();
    m_Database = m_DatabaseList->currentText();
    m_User = m_UserEdit->text();
    m_Password = m_PasswordEdit->text();
    m_Trusted = IsButtonChecked(m_TrustedBox) ? 1 : 0;
    m_ServiceFile = m_ServiceEdit->text();
}

QString ImportDbDlg_SQL::GetConnectionString() const {
    // Typed values are quoted as the connectors quote them, so that none adds an attribute.
    if (m_Trusted)
        return FormatString(
            QStringLiteral("Driver={%s};Server=%s;Trusted_Connection=Yes;MARS_Connection=Yes;"),
            OdbcDriverValue(m_Driver), OdbcAttributeValue(m_Server));
    // Reached with m_Trusted at 0. The form above leaves out user and password even if their
    // disabled boxes still hold text.
    return FormatString(QStringLiteral("Driver={%s};Server=%s;Uid=%s;Pwd=%s;"), OdbcDriverValue(m_Driver),
                        OdbcAttributeValue(m_Server), OdbcAttributeValue(m_User),
                        OdbcAttributeValue(m_Password));
}

void ImportDbDlg_SQL::OnServerDropDown() {
    // A filled list is not searched for again. If the search finds no server the count stays 0 and
    // the next opening tries anew.
    if (m_ServerList->count() > 0)
        return;
    TakeControlTexts();
    // The typed text stays when the list is filled.
    const QString typed = m_ServerList->currentText();
    std::vector<QString> servers;
    {
        WaitCursor wait;
        ListOdbcServers(servers, m_Driver);
    }
    for (const QString& server : servers)
        InsertSorted(m_ServerList, server);
    // An empty QComboBox makes its first inserted item current, which would replace the text in
    // the edit field.
    m_ServerList->setEditText(typed);
}

void ImportDbDlg_SQL::OnDatabaseDropDown() {
    // Only a successful query fills the list, so after a failure the next opening connects again.
    if (m_DatabaseList->count() > 0)
        return;
    TakeControlTexts();
    const QString typed = m_DatabaseList->currentText();
    QStringList names;
    QString failure;
    {
        // Cursor and connection both end with this block, before a message box can wait for the
        // user.
        WaitCursor wait;
        ODBCEnum connection(m_pDbList ? m_pDbList->GetErrorSink() : nullptr);
        // Read uncommitted takes no shared locks, so the query does not wait behind other
        // sessions' writes. The names are asked for only once the connection stands, and failure
        // holds the one step that went wrong.
        if (!connection.Connect(GetConnectionString(), nullptr, SQL_TXN_READ_UNCOMMITTED))
            failure = QStringLiteral("Can't connect sql server");
        else if (!connection.ListDatabases(names))
            failure = QStringLiteral("Can't read database names");
        connection.Disconnect();
    }
    if (!failure.isEmpty()) {
        ShowMessageBox(this, failure, QStringLiteral("Error"), MB_OK);
        return;
    }
    for (const QString& name : names)
        InsertSorted(m_DatabaseList, name);
    m_DatabaseList->setEditText(typed);
}

void ImportDbDlg_SQL::OnBrowseService() {
    // Only the box is filled; m_ServiceFile takes its text in TakeControlTexts.
    m_ServiceEdit->setText(
        BrowseForAccessFile(this, QStringLiteral("Select service file"), AccessDatabaseFilter()));
}

void ImportDbDlg_SQL::OnOK() {
    // Without this the members would hold the texts of the last drop-down, or none at all if
    // neither list was opened.
    TakeControlTexts();
    EndDialog(IDOK);
}
