/*
 * Asks the user for a text, a number or a choice in small modal dialogs. Each prompt function
 * builds a dialog, runs it with DoModal and reads the result member that OnOK filled from the
 * control. The caller's variable is written only after IDOK, so cancelling leaves it untouched.
 */
#include "controls/EditInput.h"

#include "controls/SmallDialogParts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "platform/ui/NumberOnlyTyping.h"

#include <QComboBox>
#include <QLineEdit>

#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_EDIT = 1023;
constexpr int IDC_COMBO = 1827;
constexpr int kNumberMaxLength = 10;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// Both buttons stand before the edit box, so OnInitDialog gives the box the focus itself.
constexpr DialogItem kItems138[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 41, 25, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 93, 25, 50, 14, "Cancel"},
    {IDC_EDIT, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 7, 172, 14, ""},
};
constexpr DialogTemplate kTemplate138{"<Name>", 0, 186, 46, "MS Shell Dlg", 8, kItems138};

constexpr DialogItem kItems17136[] = {
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 41, 25, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 93, 25, 50, 14, "Cancel"},
    {IDC_COMBO, ControlKind::ComboBox, kTab | WS_VSCROLL | CBS_DROPDOWNLIST, 7, 7, 172, 30, ""},
};
constexpr DialogTemplate kTemplate17136{"<Name>", 0, 186, 46, "MS Shell Dlg", 8, kItems17136};

// Null when the control is absent or of another type; the callers test for it.
QLineEdit* Edit(const Dialog& dialog) {
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_EDIT));
}

QComboBox* Combo(const Dialog& dialog) {
    return qobject_cast<QComboBox*>(dialog.GetDlgItem(IDC_COMBO));
}

// The first entry after `start` whose text begins with the text, without regard to case, the
// search going on from the top; -1 when none does.
int FindStringFrom(const QComboBox& combo, int start, const QString& text) {
    // With three entries and start 0 the order is 1, 2, 0, so the start entry is tested last. An
    // empty list skips the loop and with it the division by zero.
    const int count = combo.count();
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        if (combo.itemText(index).startsWith(text, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}

} // namespace

// One line of text ----------------------------------------------------------------------------

CEditInput::CEditInput(QString title, QString text, int32_t maxLength, bool numberOnly, QWidget* parent)
    : Dialog(&kTemplate138, parent), m_NumberOnly(numberOnly), m_Text(std::move(text)),
      m_Title(std::move(title)), m_MaxLength(maxLength) {}

BEGIN_MESSAGE_MAP(CEditInput, Dialog)
ON_EN_CHANGE(IDC_EDIT, OnChangeEdit)
END_MESSAGE_MAP()

bool CEditInput::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Title);
    SetOkCancelTexts(*this);
    QLineEdit* edit = Edit(*this);
    if (!edit)
        return true;
    edit->setText(m_Text);
    if (m_NumberOnly)
        SetNumberOnlyTyping(edit);
    // With everything selected, the first key typed replaces the old text.
    edit->selectAll();
    edit->setFocus(Qt::OtherFocusReason);
    // False says that the focus has been set here, as in a Windows dialog procedure; true leaves
    // it to the dialog.
    return false;
}

// A negative limit means none. With a limit of 10, a paste that makes 12 characters keeps the
// first 10. Should setting the text call this again, the text then fits and the handler returns at
// once.
void CEditInput::OnChangeEdit() {
    QLineEdit* edit = Edit(*this);
    if (!edit || m_MaxLength < 0 || edit->text().size() <= m_MaxLength)
        return;
    edit->setText(edit->text().left(m_MaxLength));
    edit->setCursorPosition(m_MaxLength);
}

void CEditInput::OnOK() {
    if (QLineEdit* edit = Edit(*this))
        m_Text = edit->text();
    EndDialog(IDOK);
}

// One choice ----------------------------------------------------------------------------------

CComboInput::CComboInput(QString title, QStringList choices, QWidget* parent)
    : Dialog(&kTemplate17136, parent), m_Title(std::move(title)), m_Choices(std::move(choices)) {}

bool CComboInput::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Title);
    SetOkCancelTexts(*this);
    QComboBox* combo = Combo(*this);
    if (!combo)
        return true;
    combo->addItems(m_Choices);
    // The search begins after entry 0, so with "Day" and "Day 2" it is "Day 2" that starts out
    // selected. An empty list has no front entry and gets -1.
    combo->setCurrentIndex(m_Choices.isEmpty() ? -1 : FindStringFrom(*combo, 0, m_Choices.front()));
    combo->setFocus(Qt::OtherFocusReason);
    return false;
}

// The result is the entry's text, not its index, and is empty when nothing is selected.
void CComboInput::OnOK() {
    if (QComboBox* combo = Combo(*this))
        m_Result = combo->currentText();
    EndDialog(IDOK);
}

// Prompts -------------------------------------------------------------------------------------

bool PromptForText(QWidget* parent, const QString& title, QString& text, int32_t maxLength) {
    CEditInput dialog(title, text, maxLength, false, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    text = dialog.m_Text;
    return true;
}

// Asks again until a number is accepted or the user cancels. Each new dialog starts with the
// rejected text, so that it can be corrected instead of typed anew.
bool PromptForNumber(QWidget* parent, const QString& title, uint32_t& value) {
    QString text = FormatUIntGrouped(value);
    for (;;) {
        CEditInput dialog(title, text, kNumberMaxLength, true, parent);
        if (dialog.DoModal() != IDOK)
            return false;
        text = dialog.m_Text;
        // A pasted negative number would wrap around in the unsigned value.
        int32_t number = 0;
        // Reading into a signed number limits what is accepted to 0 to 2147483647, so the cast
        // below keeps the value.
        if (ParseIntText(text, number) && number >= 0) {
            value = uint32_t(number);
            return true;
        }
        ShowMessageBox(nullptr, FormatString(g_strCommon.Err_NotAValidInputFmt, text), g_strCommon.Error,
                       MB_OK | MB_ICONINFORMATION);
    }
}

bool PromptForChoice(QWidget* parent, const QString& title, const QStringList& choices, QString& chosen) {
    CComboInput dialog(title, choices, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    chosen = dialog.m_Result;
    return true;
}
