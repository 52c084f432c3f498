#include "app/accounts/UserAccountsDlg.h"

#include "app/accounts/UserAccounts.h"
#include "core/texts/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <vector>

using namespace platform::ui;

namespace {

constexpr int IDC_ENABLE_ACCOUNTS = 1270;
constexpr int IDC_ADMIN_NAME = 1577;
constexpr int IDC_ADMIN_PASSWORD = 1576;
constexpr int IDC_POWER_NAME = 1574;
constexpr int IDC_POWER_PASSWORD = 1575;
constexpr int IDC_ROUTE_NAME = 1579;
constexpr int IDC_ROUTE_PASSWORD = 1578;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kPassword = kTab | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL;

constexpr DialogItem kItems[] = {
    {IDC_ENABLE_ACCOUNTS, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 6, 107, 10,
     "Enable user accounts"},
    {IDC_ADMIN_NAME, ControlKind::Static, kShown | SS_LEFT, 7, 25, 107, 8, "Admin"},
    {IDC_ADMIN_PASSWORD, ControlKind::Edit, kPassword, 7, 35, 107, 14, ""},
    {IDC_POWER_NAME, ControlKind::Static, kShown | SS_LEFT, 7, 59, 107, 8, "Power user"},
    {IDC_POWER_PASSWORD, ControlKind::Edit, kPassword, 7, 70, 107, 14, ""},
    {IDC_ROUTE_NAME, ControlKind::Static, kShown | SS_LEFT, 7, 95, 107, 8, "Route"},
    {IDC_ROUTE_PASSWORD, ControlKind::Edit, kPassword, 7, 106, 107, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 7, 136, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 61, 136, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"", 0, 121, 157, "MS Shell Dlg", 8, kItems};

const QString kAdmin = QStringLiteral("admin");
const QString kPowerUser = QStringLiteral("poweruser");
const QString kRoute = QStringLiteral("route");

bool PasswordBoxValid(const QLineEdit* box, const QString& userName) {
    if (box->text().size() >= 4)
        return true;
    const UserAccount* account = g_UserAccounts.FindAccount(userName);
    return box->text().isEmpty() && account && account->HasPassword();
}

// Widens a dialog whose template is narrower than its texts at the dialog's font: the title
// beside the title bar's icon and three buttons, and each control's own text. The controls
// that span the dialog grow with it.
void FitDialogWidthToTexts(QWidget* dialog, const std::vector<QWidget*>& spanning) {
    if (spanning.empty())
        return;
    const int margin = spanning.front()->x();
    int content = 0;
    for (QWidget* control : spanning)
        content = std::max(content, control->sizeHint().width());
    const int width =
        std::max({content + 2 * margin, platform::ui::ClientWidthForTitle(dialog), dialog->width()});
    const int grow = width - dialog->width();
    if (grow <= 0)
        return;
    dialog->setFixedSize(width, dialog->height());
    for (QWidget* control : spanning)
        control->resize(control->width() + grow, control->height());
}

} // namespace

UserAccountsDlg::UserAccountsDlg(QWidget* parent) : Dialog(&kTemplate, parent) {}

UserAccountsDlg::~UserAccountsDlg() = default;

BEGIN_MESSAGE_MAP(UserAccountsDlg, Dialog)
ON_BN_CLICKED(IDC_ENABLE_ACCOUNTS, OnEnableAccountsClicked)
END_MESSAGE_MAP()

void UserAccountsDlg::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ENABLE_ACCOUNTS, m_EnableAccounts);
    DDX_Control(dx, IDC_ADMIN_NAME, m_AdminName);
    DDX_Control(dx, IDC_ADMIN_PASSWORD, m_AdminPassword);
    DDX_Control(dx, IDC_POWER_NAME, m_PowerName);
    DDX_Control(dx, IDC_POWER_PASSWORD, m_PowerPassword);
    DDX_Control(dx, IDC_ROUTE_NAME, m_RouteName);
    DDX_Control(dx, IDC_ROUTE_PASSWORD, m_RoutePassword);
}

bool UserAccountsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.UserAccnts);
    m_EnableAccounts->setText(g_strCommon.EnableUserAccnts);
    if (QWidget* ok = GetDlgItem(IDOK))
        SetWindowTextOf(ok, g_strCommon.OK);
    if (QWidget* cancel = GetDlgItem(IDCANCEL))
        SetWindowTextOf(cancel, g_strCommon.Cancel);
    FillFromAccounts();
    FitDialogWidthToTexts(this, {m_EnableAccounts, m_AdminName, m_AdminPassword, m_PowerName, m_PowerPassword,
                                 m_RouteName, m_RoutePassword});
    return true;
}

void UserAccountsDlg::FillFromAccounts() {
    m_EnableAccounts->setChecked(g_UserAccounts.IsAccountsOn());
    EnableAccountControls(g_UserAccounts.IsAccountsOn());
    const std::pair<const QString*, QLabel*> labels[] = {
        {&kAdmin, m_AdminName}, {&kPowerUser, m_PowerName}, {&kRoute, m_RouteName}};
    for (const auto& [name, label] : labels) {
        if (const UserAccount* account = g_UserAccounts.FindAccount(*name))
            label->setText(account->m_FullName);
    }
    // A stored password is never shown.
    m_AdminPassword->clear();
    m_PowerPassword->clear();
    m_RoutePassword->clear();
}

void UserAccountsDlg::EnableAccountControls(bool enable) {
    for (QWidget* control : {static_cast<QWidget*>(m_AdminName), static_cast<QWidget*>(m_AdminPassword),
                             static_cast<QWidget*>(m_PowerName), static_cast<QWidget*>(m_PowerPassword),
                             static_cast<QWidget*>(m_RouteName), static_cast<QWidget*>(m_RoutePassword)})
        control->setEnabled(enable);
}

void UserAccountsDlg::OnEnableAccountsClicked() {
    EnableAccountControls(m_EnableAccounts->isChecked());
}

bool UserAccountsDlg::ValidatePasswords() const {
    return PasswordBoxValid(m_AdminPassword, kAdmin) && PasswordBoxValid(m_PowerPassword, kPowerUser) &&
           PasswordBoxValid(m_RoutePassword, kRoute);
}

void UserAccountsDlg::ApplyPasswords() {
    g_UserAccounts.SetAccountsOn(m_EnableAccounts->isChecked());
    const std::pair<const QString*, const QLineEdit*> boxes[] = {
        {&kAdmin, m_AdminPassword}, {&kPowerUser, m_PowerPassword}, {&kRoute, m_RoutePassword}};
    for (const auto& [name, box] : boxes) {
        UserAccount* account = g_UserAccounts.FindAccount(*name);
        if (account && !box->text().isEmpty())
            account->SetPassword(box->text());
    }
}

void UserAccountsDlg::OnOK() {
    const bool on = m_EnableAccounts->isChecked();
    if (on && !ValidatePasswords()) {
        ShowMessageBox(this, g_strCommon.MsgCheckPsswdMan, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!on && g_UserAccounts.GetLoggedUser()) {
        if (!g_UserAccounts.LogOut())
            return;
        NotifyLoggedUserChanged();
    }
    ApplyPasswords();
    if (g_UserAccounts.IsAccountsOn() && !g_UserAccounts.GetLoggedUser()) {
        if (UserAccount* admin = g_UserAccounts.FindAccount(kAdmin)) {
            g_UserAccounts.SetLoggedUser(admin);
            ShowMessageBox(this, g_strCommon.MsgYouAreLogg + u' ' + admin->m_UserName, g_strCommon.Info,
                           MB_OK | MB_ICONINFORMATION);
            NotifyLoggedUserChanged();
            g_UserGlobalSettings.LastLoggedUser = admin->m_UserName;
        } else {
            g_UserAccounts.SetAccountsOn(false);
        }
    }
    g_UserAccounts.Save();
    EndDialog(IDOK);
}
