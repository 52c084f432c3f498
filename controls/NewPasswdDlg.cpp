#include "controls/NewPasswdDlg.h"

#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOneParDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr int IDC_FRAME = 2059;
constexpr int IDC_PICTURE = 737;
constexpr int IDC_NEW_LABEL = 1623;
constexpr int IDC_NEW = 1578;
constexpr int IDC_CONFIRM_LABEL = 2060;
constexpr int IDC_CONFIRM = 2061;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kPassword = kTab | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL;

constexpr DialogItem kItems[] = {
    {IDC_FRAME, ControlKind::GroupBox, kShown, 7, 4, 197, 79, ""},
    {IDC_PICTURE, ControlKind::Static, kShown | SS_CENTER, 14, 22, 32, 32, ""},
    {IDC_NEW_LABEL, ControlKind::Static, kShown, 54, 16, 140, 8, "New Password:"},
    {IDC_NEW, ControlKind::Edit, kPassword, 54, 26, 143, 14, ""},
    {IDC_CONFIRM_LABEL, ControlKind::Static, kShown, 54, 46, 140, 8, "Confirm Password:"},
    {IDC_CONFIRM, ControlKind::Edit, kPassword, 54, 56, 143, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 98, 89, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 154, 89, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Enter New Password", 0, 211, 110, "MS Shell Dlg", 8, kItems};

QString EditText(const Dialog& dialog, int id) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    return edit ? edit->text() : QString();
}

} // namespace

NewPasswdDlg::NewPasswdDlg(bool allowEmpty, int32_t maxLength, QWidget* parent)
    : Dialog(&kTemplate, parent), m_AllowEmpty(allowEmpty ? 1 : 0),
      m_MaxLength(std::max(maxLength, kMinLength)) {}

bool NewPasswdDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (auto* picture = qobject_cast<QLabel*>(GetDlgItem(IDC_PICTURE))) {
        const QPixmap padlock(QStringLiteral(":/BITMAP/737"));
        picture->setPixmap(padlock.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // No control is given the focus.
    return false;
}

void NewPasswdDlg::OnOK() {
    const QString password = EditText(*this, IDC_NEW);
    const QString confirmation = EditText(*this, IDC_CONFIRM);
    const auto warn = [this](const QString& text) {
        ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    };
    if (password != confirmation) {
        warn(g_strOneParDlg.Msg_PswdNotMatch);
        return;
    }
    if (password.isEmpty()) {
        if (!m_AllowEmpty) {
            warn(g_strOneParDlg.Msg_PswdBFillTb);
            return;
        }
        if (ShowMessageBox(this, g_strOneParDlg.Msg_PswdRlEmpt, g_strCommon.Question,
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    } else if (password.size() < m_MinLength) {
        warn(FormatString(g_strOneParDlg.Msg_PswdIsShort, m_MinLength));
        return;
    } else if (password.size() > m_MaxLength) {
        warn(FormatString(g_strOneParDlg.Msg_PswdIsLong, m_MaxLength));
        return;
    }
    m_Password = password;
    EndDialog(IDOK);
}
