/*
 * Copies the caption and text given at construction into the window when the dialog is
 * initialised; OK just closes it.
 */
#include "controls/TxtLogDlg.h"

#include <QPlainTextEdit>

using namespace platform::ui;

namespace {

constexpr int IDC_LOG_TEXT = 1238;

constexpr uint32_t kTab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

constexpr DialogItem kItems687[] = {
    {IDC_LOG_TEXT, ControlKind::Edit, kTab | WS_BORDER | WS_VSCROLL | ES_MULTILINE, 7, 7, 203, 119, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 160, 133, 50, 14, "OK"},
};
constexpr DialogTemplate kTemplate687{"Log window", 0, 217, 154, "MS Shell Dlg", 8, kItems687};

} // namespace

TxtLogDlg::TxtLogDlg(const QString& caption, const QString& text, QWidget* parent)
    : Dialog(&kTemplate687, parent), m_Caption(caption), m_Text(text) {}

TxtLogDlg::~TxtLogDlg() = default;

bool TxtLogDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    // The cast gives null if the control is absent or of another class, and the text is then
    // skipped. Set as plain text, any markup shows literally.
    if (auto* box = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_LOG_TEXT)))
        box->setPlainText(m_Text);
    return true;
}
