#include "app/settings/SettingsNotifiDlg.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/NotifyMail.h"
#include "settings/SmtpPassword.h"
#include "settings/UserGlobalSettings.h"

#include <QRegularExpression>

using namespace platform::ui;

BEGIN_MESSAGE_MAP(CSettingsNotifiDlg, ISettingsDlg)
ON_MESSAGE(WM_PASSWORD_CHANGED, OnPasswordEntered)
END_MESSAGE_MAP()

namespace {

QString TextOf(const ISettingsDlg& page, const QString& label, bool* found = nullptr) {
    const auto* row = page.FindRow<CEditTextProperty>(label);
    if (found)
        *found = row != nullptr;
    return row ? row->GetText() : QString();
}

void Warn(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

void Fail(QWidget* owner, const QString& text) {
    ShowMessageBox(owner, text, g_strCommon.Error, MB_OK | MB_ICONERROR);
}

} // namespace

bool IsValidEmailText(const QString& text) {
    // Without Unicode properties \w is the ASCII word class.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"((\w+)(\.|_)?(\w*)@(\w+)(\.(\w+))+(.*?))")));
    return pattern.match(text).hasMatch();
}

QString TestMailFailureText(int result, const QString& error) {
    QString text = QStringLiteral("ERROR [") + FormatIntGrouped(result) + QStringLiteral("]");
    if (result == 23)
        text += QStringLiteral("\n\n") + g_strGlobalSettings.SndMailFailedMsg;
    return text + QStringLiteral("\n\nCURL ERROR - ") + error;
}

bool CSettingsNotifiDlg::BuildProperties() {
    if (!m_pGrid)
        return false;
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    auto text = [this](const QString& label, const QString& value) {
        AddRow(new CEditTextProperty(m_pGrid, label, value, 1, this));
    };
    AddSeparator(g_strCommon.General);
    AddYesNoRow(g_strGlobalSettings.SndEmlByLim, s.NtfLimByEmail);
    AddYesNoRow(g_strGlobalSettings.SndEmalOnStartKx, s.NtfStartKX);
    text(g_strCommon.Sender, s.Sender);
    text(g_strCommon.SenderName, s.SenderName);
    text(g_strCommon.Recipient, s.Recipient);
    text(g_strCommon.Subject, s.Subject);
    AddIntRow(g_strGlobalSettings.NtfMinTmInt, s.MinNtfTmInt, 1, 1000000);
    AddSeparator(g_strCommon.SmtpServer);
    text(g_strCommon.Address, s.SmtpUrl);
    text(g_strCommon.User, s.SmtpUser);
    AddRow(
        new CPasswordProperty(m_pGrid, g_strCommon.Password, s.SmtpPswdHash.isEmpty() ? 1 : 0, 0, 64, this));
    AddSeparator(g_strGlobalSettings.Test);
    AddRow(new CClickFncProperty(m_pGrid, g_strGlobalSettings.SndTstMail,
                                 g_strGlobalSettings.ClckForSndTstMail, [this] { SendTestMail(); }));
    return true;
}

void CSettingsNotifiDlg::OnCallback(void* sender, int32_t code) {
    (void)code;
    const auto* item = static_cast<IPropertyItem*>(sender);
    const auto* row = dynamic_cast<const CEditTextProperty*>(item);
    if (!row)
        return;
    const QString name = row->GetName();
    const QString text = row->GetText();
    if (name == g_strCommon.Recipient || name == g_strCommon.Sender) {
        if (!IsValidEmailText(text))
            Warn(this, FormatString(g_strGlobalSettings.Msg_InvalidEmail, text));
    } else if (name == g_strCommon.Subject) {
        if (text.size() < 3)
            Warn(this, g_strGlobalSettings.Msg_ShortSubject);
    } else if (name == g_strCommon.SenderName) {
        if (text.size() < 3)
            Warn(this, g_strGlobalSettings.Msg_ShortSndrNam);
    } else if (name == g_strCommon.Address) {
        if (text.size() < 9)
            Warn(this, g_strGlobalSettings.Msg_ShortSrvUrl);
    } else if (name == g_strCommon.User) {
        if (text.size() < 3)
            Warn(this, g_strGlobalSettings.Msg_ShortUsrNam);
    }
}

intptr_t CSettingsNotifiDlg::OnPasswordEntered(uintptr_t, intptr_t) {
    auto* row = FindRow<CPasswordProperty>(g_strCommon.Password);
    if (!row || !row->IsChanged())
        return 0;
    WaitCursor wait;
    const QString password = row->GetText();
    QString code;
    if (!password.isEmpty() && !EncodeSmtpPassword(password, code)) {
        Fail(this, g_strGlobalSettings.Msg_PswdEncrFld);
        return 0;
    }
    m_bPasswordChanged = true;
    m_strPasswordCode = code;
    m_pGrid->OnItemChanged(row);
    return 0;
}

bool CSettingsNotifiDlg::ApplySettings() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    ReadYesNo(g_strGlobalSettings.SndEmlByLim, s.NtfLimByEmail);
    ReadYesNo(g_strGlobalSettings.SndEmalOnStartKx, s.NtfStartKX);
    const std::pair<QString, QString*> texts[] = {
        {g_strCommon.Sender, &s.Sender},       {g_strCommon.SenderName, &s.SenderName},
        {g_strCommon.Recipient, &s.Recipient}, {g_strCommon.Subject, &s.Subject},
        {g_strCommon.Address, &s.SmtpUrl},     {g_strCommon.User, &s.SmtpUser},
    };
    for (const auto& [label, setting] : texts)
        if (const auto* row = FindRow<CEditTextProperty>(label))
            *setting = row->GetText();
    if (FindRow<CPasswordProperty>(g_strCommon.Password) && m_bPasswordChanged)
        s.SmtpPswdHash = m_strPasswordCode;
    ReadInt(g_strGlobalSettings.NtfMinTmInt, s.MinNtfTmInt);
    return true;
}

void CSettingsNotifiDlg::SendTestMail() {
    bool found = false;
    const QString recipients = TextOf(*this, g_strCommon.Recipient, &found);
    if (!found) {
        Fail(this, QStringLiteral("Can't read recipient address."));
        return;
    }
    if (ShowMessageBox(this, FormatString(g_strGlobalSettings.TstEmlWBSnd, recipients), g_strCommon.Info,
                       MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    bool all = true;
    auto read = [&](const QString& label) {
        bool has = false;
        const QString text = TextOf(*this, label, &has);
        all = all && has;
        return text;
    };
    const QString senderName = read(g_strCommon.SenderName);
    const QString sender = read(g_strCommon.Sender);
    const QString url = read(g_strCommon.Address);
    const QString user = read(g_strCommon.User);
    QString password;
    if (m_bPasswordChanged && !m_strPasswordCode.isEmpty())
        DecodeSmtpPassword(m_strPasswordCode, password);
    else if (!g_UserGlobalSettings.SmtpPswdHash.isEmpty())
        DecodeSmtpPassword(g_UserGlobalSettings.SmtpPswdHash, password);
    if (!all || (m_bPasswordChanged && !FindRow<CPasswordProperty>(g_strCommon.Password))) {
        Fail(this, QStringLiteral("Load setting error"));
        return;
    }
    CNotifyMail mail(recipients, sender, senderName, g_strGlobalSettings.EmailTest,
                     g_strGlobalSettings.Msg_EmailTest, true);
    bool sent = false;
    {
        WaitCursor wait;
        sent = mail.Send(url, user, password, g_UserGlobalSettings.UseSsl);
    }
    if (sent)
        ShowMessageBox(this, g_strGlobalSettings.EmailWasSend, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    else
        Fail(this, TestMailFailureText(mail.m_lastResult, QString::fromStdString(mail.m_lastError)));
}

ISettingsDlg* NewSettingsNotifyPage() {
    return new CSettingsNotifiDlg;
}
