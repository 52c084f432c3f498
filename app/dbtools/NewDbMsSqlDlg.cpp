/*
 * Asks for the name, server and login of an SQL Server database, either to create one or to open
 * one; m_CreateMode decides which controls are shown and how the dialog is laid out. The caller's
 * values go from the members into the controls in OnInitDialog, and OnOK reads them all back
 * before it checks them one by one, stopping at the first refusal. OnTrustedConnection keeps login
 * and type in line with the Windows authentication box, both at the start and on each click. The
 * server list is fetched when it is first dropped down.
 */
#include "app/dbtools/NewDbMsSqlDlg.h"

#include "app/PallixApp.h"
#include "controls/DlgItemUtils.h"
#include "controls/DropDownCombo.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrImportDlg.h"
#include "core/texts/StrOrvexDb.h"
#include "database/DbDialogs.h"
#include "database/DbList.h"
#include "database/odbc/OdbcEnvironment.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace platform::ui;

namespace {

constexpr int IDC_NAME_LABEL = 1840;
constexpr int IDC_NAME = 1609;
constexpr int IDC_DB_NAME_LABEL = 1842;
constexpr int IDC_DB_NAME = 1843;
constexpr int IDC_SERVER_LABEL = 1020;
constexpr int IDC_SERVER = 1017;
constexpr int IDC_ENCRYPT = 1483;
constexpr int IDC_TRUST_CERT = 1484;
constexpr int IDC_TRUSTED = 1482;
constexpr int IDC_USER_LABEL = 1021;
constexpr int IDC_USER = 1006;
constexpr int IDC_PASSWORD_LABEL = 1022;
constexpr int IDC_PASSWORD = 1007;
constexpr int IDC_TYPE = 1611;
constexpr int IDC_ROUTE = 1265;
constexpr int IDC_ONLINE = 1266;
constexpr int IDC_OPEN_LAST = 2142;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

// The "Type" box and "Open Last" take up the same place in the template; OnInitDialog shows at
// most one of them. WS_GROUP on "Route" starts the radio group and on "OK" ends it, so "Online"
// belongs to the group without a tab stop of its own.
constexpr DialogItem kItems131[] = {
    {IDC_NAME_LABEL, ControlKind::Static, kShown, 7, 7, 139, 8, "Name (Orvex):"},
    {IDC_NAME, ControlKind::Edit, kEdit, 7, 16, 139, 14, ""},
    {IDC_DB_NAME_LABEL, ControlKind::Static, kShown, 7, 35, 139, 8, "Database Name (SQL Server):"},
    {IDC_DB_NAME, ControlKind::Edit, kEdit, 7, 44, 139, 14, ""},
    {IDC_SERVER_LABEL, ControlKind::Static, kShown, 7, 63, 109, 8, "Server:"},
    {IDC_SERVER, ControlKind::ComboBox, kTab | CBS_DROPDOWN | WS_VSCROLL, 7, 72, 139, 30, ""},
    {IDC_ENCRYPT, ControlKind::CheckBox, kCheck, 7, 94, 126, 10, "Encrypt Connection"},
    {IDC_TRUST_CERT, ControlKind::CheckBox, kCheck, 7, 109, 126, 10, "Trust Server Certificate"},
    {IDC_TRUSTED, ControlKind::CheckBox, kCheck, 7, 124, 126, 10, "Windows Authentication"},
    {IDC_USER_LABEL, ControlKind::Static, kShown, 7, 143, 128, 8, "User:"},
    {IDC_USER, ControlKind::Edit, kEdit, 7, 152, 139, 14, ""},
    {IDC_PASSWORD_LABEL, ControlKind::Static, kShown, 7, 173, 128, 8, "Password:"},
    {IDC_PASSWORD, ControlKind::Edit, kEdit | ES_PASSWORD, 7, 182, 139, 14, ""},
    {IDC_TYPE, ControlKind::GroupBox, kShown, 7, 205, 139, 40, "Type"},
    {IDC_ROUTE, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 13, 217, 103, 10, "Route"},
    {IDC_ONLINE, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 13, 231, 57, 10, "Online"},
    {IDC_OPEN_LAST, ControlKind::CheckBox, kCheck, 7, 203, 68, 10, "Open Last"},
    {IDOK, ControlKind::PushButton, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 41, 259, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 96, 259, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate131{
    "New Database [MS SQL 2012]", 0, 153, 280, "MS Shell Dlg", 8, kItems131};

QString WithColon(const QString& text) {
    return text + QLatin1Char(':');
}

CDbList* AppDbList() {
    CPallixApp* app = GetPallixApp();
    // Without an application there is no list, and OnOK then skips its checks for names already in
    // use.
    return app ? app->GetDbList() : nullptr;
}

} // namespace

CNewDbMsSqlDlg::CNewDbMsSqlDlg(const QString& driver, const QString& caption, int32_t createMode,
                               int32_t onlineWanted, int32_t connectionOptions, QWidget* parent)
    : Dialog(&kTemplate131, parent), m_OnlineWanted(onlineWanted), m_Driver(driver), m_Caption(caption),
      m_CreateMode(createMode), m_ConnectionOptions(connectionOptions) {}

CNewDbMsSqlDlg::~CNewDbMsSqlDlg() = default;

BEGIN_MESSAGE_MAP(CNewDbMsSqlDlg, Dialog)
ON_BN_CLICKED(IDC_TRUSTED, OnTrustedConnection)
END_MESSAGE_MAP()

bool CNewDbMsSqlDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const bool create = m_CreateMode != 0;
    ShowDialogItem(this, IDC_TYPE, create);
    ShowDialogItem(this, IDC_ROUTE, create);
    ShowDialogItem(this, IDC_ONLINE, create);
    if (create) {
        // The type's frame is drawn below its title: its buttons go inside it at the style's
        // margins, and the buttons below and the dialog's bottom move down by what the box grew.
        QWidget* cancel = GetDlgItem(IDCANCEL);
        // Measured before anything moves, so that the dialog keeps the same space below Cancel
        // afterwards. If the box grows by 12, both buttons go down by 12 and the height follows
        // Cancel.
        const int bottomMargin = height() - (cancel->y() + cancel->height());
        const int growth = FitControlsInsideGroupFrame(qobject_cast<QGroupBox*>(GetDlgItem(IDC_TYPE)),
                                                       {GetDlgItem(IDC_ROUTE), GetDlgItem(IDC_ONLINE)});
        if (growth > 0) {
            for (QWidget* button : {GetDlgItem(IDOK), cancel})
                button->move(button->x(), button->y() + growth);
            FitDialogHeightToControlBottom(this, cancel, bottomMargin);
        }
    } else {
        // With the type box hidden, the buttons take their place from "Open Last". It serves as
        // the anchor even when the line after this branch hides it as well. Cancel has to be moved
        // before the height is fitted, because its bottom edge sets the height.
        QWidget* openLast = GetDlgItem(IDC_OPEN_LAST);
        MoveControlToAnchorTop(this, GetDlgItem(IDOK), openLast, 30);
        MoveControlToAnchorTop(this, GetDlgItem(IDCANCEL), openLast, 30);
        FitDialogHeightToControlBottom(this, GetDlgItem(IDCANCEL), 8);
    }
    // Offered only when an existing database is opened and partitioning is switched on in the
    // user's settings.
    ShowDialogItem(this, IDC_OPEN_LAST, !create && g_UserGlobalSettings.IsPartitioningEnabled());

    // The template's combo box is replaced here, so the server field has to be reached through
    // m_ServerList from now on, and not before this line.
    m_ServerList = ReplaceWithDropDownCombo(qobject_cast<QComboBox*>(GetDlgItem(IDC_SERVER)),
                                            [this] { OnServerDropDown(); });
    m_NameEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    SetWindowText(m_Caption);
    SetDialogItemText(this, IDC_NAME_LABEL, WithColon(g_strImportDlg.DbNameOrvex));
    SetDialogItemText(this, IDC_DB_NAME_LABEL,
                      WithColon(LabelForServerKind(g_strImportDlg.DbNameSqlSrv, m_ServerKind)));
    SetDialogItemText(this, IDC_SERVER_LABEL, WithColon(g_strImportDlg.SQLServer));
    SetDialogItemText(this, IDC_USER_LABEL, WithColon(g_strImportDlg.SQLUser));
    SetDialogItemText(this, IDC_PASSWORD_LABEL, WithColon(g_strImportDlg.SQLPassword));
    SetDialogItemText(this, IDC_ENCRYPT, g_strCommon.EncryptConnect);
    SetDialogItemText(this, IDC_TRUST_CERT, g_strCommon.TructServerCert);
    SetDialogItemText(this, IDC_TRUSTED, g_strCommon.TrustConnect);
    SetDialogItemText(this, IDC_TYPE, g_strCommon.Type);
    SetDialogItemText(this, IDC_ROUTE, g_strDb.DbType_Route);
    SetDialogItemText(this, IDC_ONLINE, g_strDb.DbType_Online);
    SetDialogItemText(this, IDC_OPEN_LAST, g_strDb.OpenLast);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    // The two boxes are disabled but still get their ticks below, and OnOK reads them back, so the
    // caller's values pass through unchanged.
    if (!m_ConnectionOptions) {
        EnableDialogItem(this, IDC_ENCRYPT, false);
        EnableDialogItem(this, IDC_TRUST_CERT, false);
    }

    m_NameEdit->setText(m_Name);
    SetDialogItemText(this, IDC_DB_NAME, m_DbName);
    m_ServerList->setEditText(m_Server);
    SetDialogItemText(this, IDC_USER, m_User);
    SetDialogItemText(this, IDC_PASSWORD, m_Password);
    SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_TRUSTED)), m_TrustedConnection != 0);
    SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_ENCRYPT)), m_EncryptConnection != 0);
    SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_TRUST_CERT)), m_TrustServerCert != 0);
    // When opening, the hidden radio buttons get no choice from m_OnlineWanted, and OnOK then
    // reads it back as 0.
    if (create) {
        SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_ONLINE)), m_OnlineWanted != 0);
        SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_ROUTE)), m_OnlineWanted == 0);
    }
    // Comes after the ticks are set because it reads the authentication box and may overrule the
    // type: with a trusted connection and m_OnlineWanted 1, the dialog still starts on "Route".
    OnTrustedConnection();
    return true;
}

void CNewDbMsSqlDlg::OnTrustedConnection() {
    const bool trusted = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_TRUSTED)));
    EnableDialogItem(this, IDC_USER, !trusted);
    EnableDialogItem(this, IDC_PASSWORD, !trusted);
    // An online database needs a user and password here, so Windows authentication leaves "Route"
    // as the one choice. Clearing the box enables "Online" again but does not bring back an
    // earlier choice of it.
    EnableDialogItem(this, IDC_ONLINE, !trusted);
    if (trusted) {
        // "Route" is checked first because Qt does not let the checked button of an exclusive
        // group be unchecked directly; checking the other one releases it.
        SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_ROUTE)), true);
        SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_ONLINE)), false);
    }
}

void CNewDbMsSqlDlg::ListServers(std::vector<QString>& servers) {
    ListOdbcServers(servers, m_Driver);
}

void CNewDbMsSqlDlg::OnServerDropDown() {
    // A list that already has entries is not fetched again, which would add every server twice.
    if (m_ServersFetched || m_ServerList->count() > 0)
        return;
    // Set before the search, so a search that finds no server is not repeated at the next
    // drop-down either.
    m_ServersFetched = true;
    // Qt makes the first item added to an empty combo box the current one, which would replace a
    // half-typed server name; the text is put back after the list is filled.
    const QString typed = m_ServerList->currentText();
    std::vector<QString> servers;
    {
        // The block limits the wait cursor to the search itself.
        WaitCursor wait;
        ListServers(servers);
    }
    for (const QString& server : servers)
        m_ServerList->addItem(server);
    m_ServerList->setEditText(typed);
}

void CNewDbMsSqlDlg::Refuse(const QString& text, bool focusName) {
    ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    // Used for a name that is already taken: the whole text is selected, so typing replaces it.
    // The dialog stays open in either case.
    if (focusName) {
        m_NameEdit->setFocus(Qt::OtherFocusReason);
        m_NameEdit->selectAll();
    }
}

void CNewDbMsSqlDlg::OnOK() {
    // The members are overwritten before the checks, so after a refusal and then Cancel they hold
    // the last typed values and not those the caller set.
    m_Name = m_NameEdit->text();
    GetDialogItemText(this, IDC_DB_NAME, m_DbName);
    m_Server = m_ServerList->currentText();
    GetDialogItemText(this, IDC_USER, m_User);
    GetDialogItemText(this, IDC_PASSWORD, m_Password);
    m_TrustedConnection = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_TRUSTED))) ? 1 : 0;
    m_EncryptConnection = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_ENCRYPT))) ? 1 : 0;
    m_TrustServerCert = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_TRUST_CERT))) ? 1 : 0;
    m_OnlineWanted = IsButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_ONLINE))) ? 1 : 0;

    // One character is too short: "a" is refused and "ab" passes. The same limit holds below for
    // the server and, without Windows authentication, for user and password.
    if (m_Name.size() < 2 || m_DbName.size() < 2)
        return Refuse(g_strOrvexDb.Msg_EmptDbName, false);
    if (!HasOnlySafeNameChars(m_Name))
        return Refuse(FormatString(g_strOrvexDb.Msg_RemUnsfOrvexName, GetUnsafeNameCharsText()), false);
    if (!HasOnlySafeNameChars(m_DbName))
        return Refuse(FormatString(LabelForServerKind(g_strOrvexDb.Msg_RemUnsfSqlName, m_ServerKind),
                                   GetUnsafeNameCharsText()),
                      false);
    if (m_Server.size() < 2)
        return Refuse(g_strOrvexDb.Msg_EmptSrvrName, false);
    if (m_TrustedConnection) {
        // The disabled edits may still show an earlier login; clearing the members keeps it from
        // reaching the caller.
        m_User.clear();
        m_Password.clear();
    } else if (m_User.size() < 2) {
        return Refuse(g_strOrvexDb.Msg_EmptUsrName, false);
    } else if (m_Password.size() < 2) {
        return Refuse(g_strOrvexDb.Msg_EmptPsswdName, false);
    }
    CDbList* list = AppDbList();
    // Asked first, as a name found in the list is refused outright and gets no second try with a
    // blank.
    if (list && list->FindByName(m_Name))
        return Refuse(g_strDb.AlreadyExists, true);
    // A name can be absent from the list and still not count as unused. One trailing blank is then
    // tried: "Plant" becomes "Plant ", and the edit shows the name as accepted. If that is taken
    // too, the user has to choose another. The blank is added after the character check and does
    // not go through it.
    if (list && !list->IsNameUnused(m_Name)) {
        const QString withBlank = m_Name + QLatin1Char(' ');
        if (!list->IsNameUnused(withBlank))
            return Refuse(g_strOrvexDb.Msg_HashNameAlrdExist, true);
        m_Name = withBlank;
        m_NameEdit->setText(m_Name);
    }
    // Read only once everything is accepted. While the box is hidden nothing here ticks it, so the
    // result is 0.
    m_OpenLast = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_OPEN_LAST))) ? 1 : 0;
    EndDialog(IDOK);
}
