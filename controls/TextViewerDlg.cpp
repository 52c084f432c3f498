/*
 * Shows the caller's text in a multi-line box, reading it through a pointer when the dialog opens.
 */
#include "controls/TextViewerDlg.h"

#include <QPlainTextEdit>

#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_TEXT = 1458;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems579[] = {
    {IDC_TEXT, ControlKind::Edit, kTab | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL,
     7, 7, 306, 180, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 263, 193, 50, 14, "OK"},
};
constexpr DialogTemplate kTemplate579{"Text", 0, 320, 214, "MS Shell Dlg", 8, kItems579};

} // namespace

// Only the pointer is stored, so the string must stay alive until OnInitDialog has run. The
// caption is held by value.
CTextViewerDlg::CTextViewerDlg(const QString* text, QString caption, QWidget* parent)
    : Dialog(&kTemplate579, parent), m_pText(text), m_Caption(std::move(caption)) {}

bool CTextViewerDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT));
    // Without the box there is nothing to fill, and true leaves the initial focus to the dialog.
    if (!edit)
        return true;
    // Long lines stay whole; both bars are always there to scroll them.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (m_pText)
        edit->setPlainText(*m_pText);
    edit->setFocus();
    // The focus was set just above; true would let the dialog choose it.
    return false;
}
