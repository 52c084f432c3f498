/*
 * Builds two small message dialogs, one closed with OK and one with Yes or No, each with a check
 * box. The constructors only keep the texts and the starting state; OnInitDialog moves them into
 * the controls that DoDataExchange has bound. A button press reads the check box back into
 * m_bChecked and ends the dialog, so the caller takes the result from the members afterwards.
 */
#include "controls/MessageBoxCheck.h"

#include "core/texts/StrCommon.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace platform::ui;

namespace {

constexpr int IDC_CHECK = 1256;
constexpr int IDC_TEXT = 1257;
// Control ids, not answers: the message map leads them to OnYes and OnNo, which pass on IDYES and
// IDNO.
constexpr int IDC_YES = 1624;
constexpr int IDC_NO = 1625;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kMessageItems[] = {
    {IDC_TEXT, ControlKind::Static, kShown | SS_LEFT, 7, 7, 307, 30, ""},
    {IDC_CHECK, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 42, 176, 10, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 264, 39, 50, 14, "OK"},
};
constexpr DialogTemplate kMessageTemplate{"", 0, 321, 60, "MS Shell Dlg", 8, kMessageItems};

constexpr DialogItem kYesNoItems[] = {
    {IDC_TEXT, ControlKind::Static, kShown | SS_LEFT, 7, 7, 307, 30, ""},
    {IDC_CHECK, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 42, 176, 10, ""},
    {IDC_YES, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 209, 39, 50, 14, "Yes"},
    {IDC_NO, ControlKind::PushButton, kTab, 264, 39, 50, 14, "No"},
};
constexpr DialogTemplate kYesNoTemplate{"", 0, 321, 60, "MS Shell Dlg", 8, kYesNoItems};

// Only a plainly checked box counts; anything else reads as unchecked.
bool IsChecked(const QCheckBox* box) {
    // The null test covers a box that was never bound.
    return box && box->checkState() == Qt::Checked;
}

} // namespace

MessageWithCheck::MessageWithCheck(QWidget* parent, const QString& caption, const QString& text,
                                   const QString& checkText, bool checked)
    : Dialog(&kMessageTemplate, parent), m_strCaption(caption), m_strText(text), m_strCheckText(checkText),
      m_bChecked(checked) {}

MessageWithCheck::~MessageWithCheck() = default;

void MessageWithCheck::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CHECK, m_Check);
    DDX_Control(dx, IDC_TEXT, m_Text);
}

bool MessageWithCheck::OnInitDialog() {
    // The base call has to come first: m_Text and m_Check are used below without a null test, so
    // they must be bound by then.
    Dialog::OnInitDialog();
    SetWindowText(m_strCaption);
    m_Text->setText(m_strText);
    m_Check->setText(m_strCheckText);
    m_Check->setChecked(m_bChecked);
    return true;
}

void MessageWithCheck::OnOK() {
    m_bChecked = IsChecked(m_Check);
    EndDialog(IDOK);
}

MessageWithCheckYesNo::MessageWithCheckYesNo(QWidget* parent, const QString& caption, const QString& text,
                                             const QString& checkText, bool checked)
    : Dialog(&kYesNoTemplate, parent), m_strCaption(caption), m_strText(text), m_strCheckText(checkText),
      m_bChecked(checked) {}

MessageWithCheckYesNo::~MessageWithCheckYesNo() = default;

BEGIN_MESSAGE_MAP(MessageWithCheckYesNo, Dialog)
ON_BN_CLICKED(IDC_YES, OnYes)
ON_BN_CLICKED(IDC_NO, OnNo)
END_MESSAGE_MAP()

void MessageWithCheckYesNo::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_YES, m_Yes);
    DDX_Control(dx, IDC_NO, m_No);
    DDX_Control(dx, IDC_CHECK, m_Check);
    DDX_Control(dx, IDC_TEXT, m_Text);
}

bool MessageWithCheckYesNo::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_strCaption);
    m_Text->setText(m_strText);
    m_Check->setText(m_strCheckText);
    // These replace the template's fixed captions; the dialog with OK keeps its button caption
    // from the template.
    m_Yes->setText(g_strCommon.Yes);
    m_No->setText(g_strCommon.No);
    m_Check->setChecked(m_bChecked);
    return true;
}

void MessageWithCheckYesNo::OnYes() {
    Answer(IDYES);
}

void MessageWithCheckYesNo::OnNo() {
    Answer(IDNO);
}

// Both buttons end here, so m_nAnswer and the dialog's result are the same value, and m_bChecked
// is set before the dialog ends.
void MessageWithCheckYesNo::Answer(int answer) {
    m_bChecked = IsChecked(m_Check);
    m_nAnswer = answer;
    EndDialog(answer);
}
