#include "controls/NewDbMySqlDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrImportDlg.h"
#include "core/texts/StrOrvexDb.h"
#include "database/DbDialogs.h"
#include "database/DbList.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace platform::ui;

namespace {

constexpr int IDC_SRVDB_LIST_NAME_LABEL = 1840;
constexpr int IDC_SRVDB_LIST_NAME = 1609;
constexpr int IDC_SRVDB_DB_NAME_LABEL = 1845;
constexpr int IDC_SRVDB_DB_NAME = 1844;
constexpr int IDC_SRVDB_SERVER_LABEL = 1610;
constexpr int IDC_SRVDB_SERVER = 1023;
constexpr int IDC_SRVDB_USER_LABEL = 1622;
constexpr int IDC_SRVDB_USER = 1621;
constexpr int IDC_SRVDB_PASSWORD_LABEL = 1623;
constexpr int IDC_SRVDB_PASSWORD = 1578;
constexpr int IDC_SRVDB_OPEN_LAST = 2142;
constexpr int IDC_SRVDB_TYPE = 1611;
constexpr int IDC_SRVDB_ROUTE = 1265;
constexpr int IDC_SRVDB_ONLINE = 1266;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kItems589[] = {
    {IDC_SRVDB_LIST_NAME_LABEL, ControlKind::Static, kShown, 7, 7, 131, 8, "Name"},
    {IDC_SRVDB_LIST_NAME, ControlKind::Edit, kEdit, 7, 18, 131, 14, ""},
    {IDC_SRVDB_DB_NAME_LABEL, ControlKind::Static, kShown, 7, 37, 131, 8, "Database Name"},
    {IDC_SRVDB_DB_NAME, ControlKind::Edit, kEdit, 7, 48, 131, 14, ""},
    {IDC_SRVDB_SERVER_LABEL, ControlKind::Static, kShown, 7, 67, 131, 8, "Server"},
    {IDC_SRVDB_SERVER, ControlKind::Edit, kEdit, 7, 78, 131, 14, ""},
    {IDC_SRVDB_USER_LABEL, ControlKind::Static, kShown, 7, 100, 131, 8, "User"},
    {IDC_SRVDB_USER, ControlKind::Edit, kEdit, 7, 111, 131, 14, ""},
    {IDC_SRVDB_PASSWORD_LABEL, ControlKind::Static, kShown, 7, 130, 131, 8, "Password"},
    {IDC_SRVDB_PASSWORD, ControlKind::Edit, kEdit | ES_PASSWORD, 7, 141, 131, 14, ""},
    {IDC_SRVDB_OPEN_LAST, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 163, 68, 10, "Open Last"},
    {IDC_SRVDB_TYPE, ControlKind::GroupBox, kShown, 7, 163, 131, 40, "Type"},
    {IDC_SRVDB_ROUTE, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 12, 175, 103, 10,
     "Route"},
    {IDC_SRVDB_ONLINE, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 12, 189, 57, 10, "Online"},
    {IDOK, ControlKind::PushButton, kTab | WS_GROUP | BS_DEFPUSHBUTTON, 32, 218, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 88, 218, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate589{"Database", 0, 145, 240, "MS Shell Dlg", 8, kItems589};

QString WithColon(const QString& text) {
    return text + QLatin1Char(':');
}

} // namespace

CNewDbMySqlDlg::CNewDbMySqlDlg(bool creationMode, const QString& caption, const QString& listName,
                               const QString& serverDbName, const QString& server, const QString& user,
                               const QString& password, bool online, CDbList* dbList, QWidget* parent)
    : Dialog(&kTemplate589, parent), m_Caption(caption), m_ListName(listName), m_ServerDbName(serverDbName),
      m_Server(server), m_User(user), m_Password(password), m_CreationMode(creationMode), m_Online(online),
      m_pDbList(dbList) {}

CNewDbMySqlDlg::~CNewDbMySqlDlg() = default;

bool CNewDbMySqlDlg::OffersOpenLast() const {
    return !m_CreationMode && g_UserGlobalSettings.IsPartitioningEnabled();
}

bool CNewDbMySqlDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_ListNameEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SRVDB_LIST_NAME));
    m_ServerDbNameEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SRVDB_DB_NAME));
    for (int id : {IDC_SRVDB_TYPE, IDC_SRVDB_ROUTE, IDC_SRVDB_ONLINE})
        ShowDialogItem(this, id, m_CreationMode);

    SetWindowText(m_Caption);
    SetDialogItemText(this, IDC_SRVDB_LIST_NAME_LABEL, WithColon(g_strImportDlg.DbNameOrvex));
    SetDialogItemText(this, IDC_SRVDB_DB_NAME_LABEL,
                      WithColon(LabelForServerKind(g_strImportDlg.DbNameSqlSrv, m_ServerKind)));
    SetDialogItemText(this, IDC_SRVDB_SERVER_LABEL, WithColon(g_strImportDlg.SQLServer));
    SetDialogItemText(this, IDC_SRVDB_USER_LABEL, WithColon(g_strImportDlg.SQLUser));
    SetDialogItemText(this, IDC_SRVDB_PASSWORD_LABEL, WithColon(g_strImportDlg.SQLPassword));
    SetDialogItemText(this, IDC_SRVDB_OPEN_LAST, g_strDb.OpenLast);
    SetDialogItemText(this, IDC_SRVDB_TYPE, g_strCommon.Type);
    SetDialogItemText(this, IDC_SRVDB_ROUTE, g_strDb.DbType_Route);
    SetDialogItemText(this, IDC_SRVDB_ONLINE, g_strDb.DbType_Online);

    if (!m_CreationMode) {
        QWidget* route = GetDlgItem(IDC_SRVDB_ROUTE);
        MoveControlToAnchorTop(this, GetDlgItem(IDOK), route, 20);
        MoveControlToAnchorTop(this, GetDlgItem(IDCANCEL), route, 20);
        FitDialogHeightToControlBottom(this, GetDlgItem(IDCANCEL), 8);
    }
    m_ListNameEdit->setText(m_ListName);
    m_ServerDbNameEdit->setText(m_ServerDbName);
    SetDialogItemText(this, IDC_SRVDB_SERVER, m_Server);
    SetDialogItemText(this, IDC_SRVDB_USER, m_User);
    SetDialogItemText(this, IDC_SRVDB_PASSWORD, m_Password);

    ShowDialogItem(this, IDC_SRVDB_OPEN_LAST, OffersOpenLast());
    SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_SRVDB_OPEN_LAST)), false);
    if (m_CreationMode) {
        SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_SRVDB_ONLINE)), m_Online);
        SetButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_SRVDB_ROUTE)), !m_Online);
    }
    m_ListNameEdit->selectAll();
    m_ListNameEdit->setFocus(Qt::OtherFocusReason);
    return false;
}

void CNewDbMySqlDlg::Refuse(const QString& text, QLineEdit* focus, const QString& caption, uint32_t icon) {
    ShowMessageBox(this, text, caption, MB_OK | icon);
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
        focus->selectAll();
    }
}

void CNewDbMySqlDlg::OnOK() {
    m_ListName = m_ListNameEdit->text();
    m_ServerDbName = m_ServerDbNameEdit->text();
    GetDialogItemText(this, IDC_SRVDB_SERVER, m_Server);
    GetDialogItemText(this, IDC_SRVDB_USER, m_User);
    GetDialogItemText(this, IDC_SRVDB_PASSWORD, m_Password);
    m_OpenLast =
        OffersOpenLast() && IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_SRVDB_OPEN_LAST)));
    m_Online = IsButtonChecked(qobject_cast<QRadioButton*>(GetDlgItem(IDC_SRVDB_ONLINE)));

    const QString& warning = g_strCommon.Warning;
    if (m_ListName.size() < 2 || m_ServerDbName.size() < 2)
        return Refuse(g_strOrvexDb.Msg_EmptDbName, nullptr, warning, MB_ICONWARNING);
    if (!HasNoUnsafeChars(m_ListName))
        return Refuse(FormatString(g_strOrvexDb.Msg_RemUnsfOrvexName, GetUnsafeCharsText()), m_ListNameEdit,
                      warning, MB_ICONWARNING);
    if (m_pDbList && !m_pDbList->IsNameUnused(m_ListName)) {
        // A blank changes the name key; the box keeps the name as typed.
        const QString withBlank = m_ListName + QLatin1Char(' ');
        if (!m_pDbList->IsNameUnused(withBlank))
            return Refuse(g_strOrvexDb.Msg_HashNameAlrdExist, m_ListNameEdit, warning, MB_ICONWARNING);
        m_ListName = withBlank;
    }
    if (!HasNoUnsafeChars(m_ServerDbName))
        return Refuse(FormatString(LabelForServerKind(g_strOrvexDb.Msg_RemUnsfSqlName, m_ServerKind),
                                   GetUnsafeCharsText()),
                      m_ServerDbNameEdit, warning, MB_ICONWARNING);
    if (m_Server.isEmpty())
        return Refuse(g_strOrvexDb.Msg_EmptSrvrName, nullptr, warning, MB_ICONWARNING);
    if (m_User.isEmpty())
        return Refuse(g_strOrvexDb.Msg_EmptUsrName, nullptr, warning, MB_ICONWARNING);
    if (m_Password.isEmpty())
        return Refuse(g_strOrvexDb.Msg_EmptPsswdName, nullptr, warning, MB_ICONWARNING);
    if (m_pDbList && m_pDbList->FindByName(m_ListName))
        return Refuse(g_strDb.AlreadyExists, m_ListNameEdit, g_strCommon.Error, MB_ICONINFORMATION);
    EndDialog(IDOK);
}
