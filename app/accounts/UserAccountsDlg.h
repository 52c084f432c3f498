#pragma once

#include "platform/ui/Dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Switches the user accounts on or off and sets the passwords of "admin", "poweruser" and
// "route". OK writes the accounts file; Cancel changes nothing.
class UserAccountsDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit UserAccountsDlg(QWidget* parent = nullptr);
    ~UserAccountsDlg() override;

    QCheckBox* m_EnableAccounts = nullptr;
    QLabel* m_AdminName = nullptr;
    QLineEdit* m_AdminPassword = nullptr;
    QLabel* m_PowerName = nullptr;
    QLineEdit* m_PowerPassword = nullptr;
    QLabel* m_RouteName = nullptr;
    QLineEdit* m_RoutePassword = nullptr;

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnEnableAccountsClicked();
    void FillFromAccounts();
    void EnableAccountControls(bool enable);
    // Each box holds at least 4 characters, or is empty while its account has a password.
    bool ValidatePasswords() const;
    void ApplyPasswords();
};
