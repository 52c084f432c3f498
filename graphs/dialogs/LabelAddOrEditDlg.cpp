/*
 * Asks for a label's text and its link flag in a modal dialog whose text field handles Enter
 * itself. The constructors prepare the text with CR LF line ends, the edit holds it with plain LF,
 * and Confirm converts it back. The OK button, OnOK and Enter in the edit all end in Confirm,
 * which stores the input in the members before it closes the dialog. Cancelling leaves the members
 * as the constructor set them.
 */
#include "graphs/dialogs/LabelAddOrEditDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "graphs/overlays/MovableLabel.h"

#include <QAbstractButton>
#include <QKeyEvent>

using namespace platform::ui;

namespace {

constexpr int IDC_LABEL_TEXT = 1458;
constexpr int IDC_LABEL_LINK = 1270;
constexpr int IDC_LABEL_OK = 1459;
constexpr int IDC_LABEL_CANCEL = 1460;
constexpr int IDC_LABEL_CAPTION = 1457;
constexpr int IDC_LABEL_HINT = 1239;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The edit entry gives position and size: OnInitDialog replaces that control with a
// CEnterSendEdit. The captions here are overwritten there too.
constexpr DialogItem kItems516[] = {
    {IDC_LABEL_TEXT, ControlKind::Edit, kTab | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL, 7, 17, 200, 55, ""},
    {IDC_LABEL_LINK, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 76, 71, 10, "Link"},
    {IDC_LABEL_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 99, 76, 50, 14, "OK"},
    {IDC_LABEL_CANCEL, ControlKind::PushButton, kTab, 157, 76, 50, 14, "Cancel"},
    {IDC_LABEL_CAPTION, ControlKind::Static, kShown, 7, 7, 77, 8, "Text"},
    {IDC_LABEL_HINT, ControlKind::Static, kShown, 94, 7, 113, 8, "Hint"},
};
constexpr DialogTemplate kTemplate516{"Label", 0, 214, 97, "MS Shell Dlg", 8, kItems516};

// Enter, also with Shift: the carriage return that confirms.
bool IsConfirmingEnter(const QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that flag is masked out along with Shift. Ctrl
    // or Alt still makes the test fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return enter && modifiers == Qt::NoModifier;
}

// Shift is not masked here, so Ctrl+Shift+Enter matches neither test and goes to the base class.
bool IsCtrlEnter(const QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return enter && modifiers == Qt::ControlModifier;
}

} // namespace

// The edit --------------------------------------------------------------------------------------

QString CEnterSendEdit::GetCrLfText() const {
    // toPlainText separates lines with LF alone, so each LF becomes CR LF: "a\nb" is returned as
    // "a\r\nb".
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void CEnterSendEdit::SetCrLfText(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(lines);
}

void CEnterSendEdit::keyPressEvent(QKeyEvent* event) {
    // Tested before the target, so Ctrl+Enter breaks the line with or without a dialog. The
    // inserted text replaces a selection, as typing does.
    if (IsCtrlEnter(event)) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    if (m_pTarget && IsConfirmingEnter(event)) {
        // Enter inserts nothing here: it confirms the dialog.
        event->accept();
        m_pTarget->Confirm();
        return;
    }
    Wnd<QPlainTextEdit>::keyPressEvent(event);
}

// The dialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLabelAddOrEditDlg, Dialog)
ON_BN_CLICKED(IDC_LABEL_OK, Confirm)
ON_BN_CLICKED(IDC_LABEL_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CLabelAddOrEditDlg::CLabelAddOrEditDlg(const QString& proposedText, QWidget* parent)
    : Dialog(&kTemplate516, parent), m_strText(proposedText), m_nLink(1), m_strTitle(g_strLabel.AddLabel) {}

CLabelAddOrEditDlg::CLabelAddOrEditDlg(const CMovableLabel* label, QWidget* graphWindow)
    : Dialog(&kTemplate516, graphWindow), m_nLink(1), m_strTitle(g_strLabel.EditLabel) {
    if (!label)
        return;
    // Lines ended by CR LF or by a lone CR both become CR LF lines.
    m_strText = label->m_Text;
    // LF has to go before CR is expanded, otherwise a CR LF would end up with two LFs. For example
    // "a\r\nb\rc" first becomes "a\rb\rc" and then "a\r\nb\r\nc".
    m_strText.remove(u'\n');
    m_strText.replace(u'\r', QStringLiteral("\r\n"));
    // A label that shows all its parts counts as linked; any other display part opens with the box
    // unchecked.
    m_nLink = label->m_DisplayPart == CMovableLabel::kShowAll ? 1 : 0;
}

bool CLabelAddOrEditDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_strTitle);
    SetWindowTextOf(GetDlgItem(IDC_LABEL_OK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDC_LABEL_CANCEL), g_strCommon.Cancel);
    SetWindowTextOf(GetDlgItem(IDC_LABEL_CAPTION), g_strCommon.Text + u':');
    SetWindowTextOf(GetDlgItem(IDC_LABEL_HINT), g_strLabel.LineBreakHlp);
    SetWindowTextOf(GetDlgItem(IDC_LABEL_LINK), g_strLabel.LinkToVal);

    m_pEdit = ReplaceDialogControl(GetDlgItem(IDC_LABEL_TEXT), new CEnterSendEdit);
    if (m_pEdit) {
        // Without wrapping, a line break on screen is a real break in the text.
        m_pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_pEdit->SetCrLfText(m_strText);
        m_pEdit->SetTargetDialog(this);
    }
    SetButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_LABEL_LINK)), m_nLink != 0);
    return true;
}

void CLabelAddOrEditDlg::Confirm() {
    // If the edit could not be created, the text from the constructor is kept. Both members are
    // set before EndDialog because the caller reads them once the dialog has ended.
    if (m_pEdit)
        m_strText = m_pEdit->GetCrLfText();
    m_nLink = IsButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_LABEL_LINK))) ? 1 : 0;
    EndDialog(IDOK);
}
