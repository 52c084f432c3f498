#pragma once

#include "platform/ui/Dialog.h"

class CImageButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class UserAccount;

// Picks an account of g_UserAccounts and logs in with its password. IDOK after a login, and
// after the failure with no account to pick (then nobody is logged in); IDCANCEL when
// cancelled. Enter and the log-in button both log in.
class LogInDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit LogInDlg(QWidget* parent = nullptr);
    ~LogInDlg() override;

    QComboBox* m_Accounts = nullptr;
    QLineEdit* m_Password = nullptr;
    CImageButton* m_Picture = nullptr;
    QPushButton* m_LogIn = nullptr;

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnSelChangeAccount();
    // The account of the selected entry, while it is still one of the list.
    UserAccount* SelectedAccount() const;
};
