#include "app/accounts/LogInDlg.h"

#include "app/accounts/UserAccounts.h"
#include "controls/ImageButton.h"
#include "core/texts/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace platform::ui;

namespace {

constexpr int IDC_ACCOUNT = 1577;
constexpr int IDC_PASSWORD = 1578;
constexpr int IDC_PICTURE = 1579;
constexpr int IDC_LOGIN = 1580;
constexpr int IDB_LOGIN = 582;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems[] = {
    {IDC_ACCOUNT, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 77, 7, 139, 30, ""},
    {IDC_PASSWORD, ControlKind::Edit, kTab | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 77, 28, 139, 14, ""},
    // Owner-drawn: the picture button takes the place of this placeholder.
    {IDC_PICTURE, ControlKind::Custom, kShown, 7, 7, 56, 56, ""},
    {IDC_LOGIN, ControlKind::PushButton, kTab, 166, 49, 50, 14, "Log in"},
};
constexpr DialogTemplate kTemplate{"", 0, 223, 70, "MS Shell Dlg", 8, kItems};

} // namespace

LogInDlg::LogInDlg(QWidget* parent) : Dialog(&kTemplate, parent) {}

LogInDlg::~LogInDlg() = default;

BEGIN_MESSAGE_MAP(LogInDlg, Dialog)
ON_CBN_SELCHANGE(IDC_ACCOUNT, OnSelChangeAccount)
ON_BN_CLICKED(IDC_LOGIN, OnOK)
END_MESSAGE_MAP()

void LogInDlg::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    if (!m_Picture)
        m_Picture = CImageButton::ReplaceControl(GetDlgItem(IDC_PICTURE));
    DDX_Control(dx, IDC_ACCOUNT, m_Accounts);
    DDX_Control(dx, IDC_PASSWORD, m_Password);
    DDX_Control(dx, IDC_PICTURE, m_Picture);
    DDX_Control(dx, IDC_LOGIN, m_LogIn);
}

bool LogInDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.UserAccnts);
    m_LogIn->setText(g_strCommon.LogIn);
    m_Picture->LoadFromResource(IDB_LOGIN, QStringLiteral("PNG"));

    const auto& accounts = g_UserAccounts.GetAccounts();
    if (!accounts.empty()) {
        int select = 0;
        const QString& last = g_UserGlobalSettings.LastLoggedUser;
        for (size_t i = 0; i < accounts.size(); ++i) {
            UserAccount* account = accounts[i].get();
            m_Accounts->insertItem(int(i), account->m_FullName, QVariant::fromValue(quintptr(account)));
            if (!last.isEmpty() && account->m_UserName == last)
                select = int(i); // the last such account
        }
        if (accounts[size_t(select)]->m_UserName == u"view")
            m_Password->setEnabled(false);
        m_Accounts->setCurrentIndex(select);
    }
    m_Password->setFocus();
    return false;
}

UserAccount* LogInDlg::SelectedAccount() const {
    const int index = m_Accounts->currentIndex();
    if (index < 0)
        return nullptr;
    const auto* wanted = reinterpret_cast<const UserAccount*>(m_Accounts->itemData(index).value<quintptr>());
    for (const auto& account : g_UserAccounts.GetAccounts()) {
        if (account.get() == wanted)
            return account.get();
    }
    return nullptr;
}

void LogInDlg::OnSelChangeAccount() {
    const UserAccount* account = SelectedAccount();
    if (!account)
        return;
    if (account->m_UserName == u"view") {
        m_Password->setEnabled(false);
        m_Password->clear();
    } else {
        m_Password->setEnabled(true);
    }
}

void LogInDlg::OnOK() {
    const QString password = m_Password->text();
    UserAccount* account = SelectedAccount();
    if (account && m_Accounts->currentText() != account->m_FullName)
        account = nullptr;
    if (!account) {
        ShowMessageBox(this, QStringLiteral("Log in failed error #noSelPtr"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        EndDialog(IDOK);
        return;
    }
    if (g_UserAccounts.LogIn(account->m_UserName, password)) {
        g_UserGlobalSettings.LastLoggedUser = account->m_UserName;
        EndDialog(IDOK);
        return;
    }
    ShowMessageBox(this, g_strCommon.MsgWrongPasswd, g_strCommon.Error, MB_OK | MB_ICONERROR);
}
