#pragma once

#include "app/settings/SettingsPage.h"

// The notification mails: when they go, sender, recipients and subject, the SMTP server and
// its password (kept only in its protected form), and a test mail sent with the rows' values.
class CSettingsNotifiDlg : public ISettingsDlg, public ICallBack {
    DECLARE_MESSAGE_MAP()
public:
    bool BuildProperties() override;
    bool ApplySettings() override;
    void OnCallback(void* sender, int32_t code) override;
    virtual intptr_t OnPasswordEntered(uintptr_t wParam = 0, intptr_t lParam = 0);
    void SendTestMail();

    bool m_bPasswordChanged = false;
    QString m_strPasswordCode;
};

// The address check of the sender and recipient rows: the first address of the text.
bool IsValidEmailText(const QString& text);
// The message of a failed test mail.
QString TestMailFailureText(int result, const QString& error);
