/*
 * Builds small input dialogs from fixed layouts. The constructors keep the caller's texts and
 * numbers in members, OnInitDialog copies them into the controls, and OnOK reads the boxes back.
 * The number dialogs check the input before they store it, and a refusal returns without
 * EndDialog, so the user can correct the entry. The text dialogs store the text as typed and leave
 * parsing to GetInt and GetDouble, which work on the stored text. In the text and integer dialogs
 * a change handler switches OK according to what the box holds.
 */
#include "controls/OneParamDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_PROMPT = 1383;
constexpr int IDC_EDIT = 1384;
constexpr int IDC_UNIT = 1498;
constexpr int IDC_LABEL1 = 2178;
constexpr int IDC_EDIT1 = 2179;
constexpr int IDC_UNIT1 = 2180;
constexpr int IDC_LABEL2 = 1386;
constexpr int IDC_EDIT2 = 1385;
constexpr int IDC_UNIT2 = 2181;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// Used by both OneParamDlg and OneIntValDlg, so a change to this layout or its control numbers
// affects both. OnInitDialog replaces the caption and prompt given here.
constexpr DialogItem kItems496[] = {
    {IDC_PROMPT, ControlKind::Static, kShown, 7, 7, 111, 8, "Param name:"},
    {IDC_EDIT, ControlKind::Edit, kEdit, 7, 18, 111, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 14, 40, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 68, 40, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate496{"Caption", 0, 125, 61, "MS Shell Dlg", 8, kItems496};

// Has no IDC_PROMPT item; OneTextDlg::OnInitDialog sets the prompt all the same, and SetItemText
// skips the absent control.
constexpr DialogItem kItems17125[] = {
    {IDC_EDIT, ControlKind::Edit, kEdit, 7, 7, 111, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 14, 28, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 68, 28, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17125{"Caption", 0, 125, 49, "MS Shell Dlg", 8, kItems17125};

constexpr DialogItem kItems694[] = {
    {IDC_EDIT, ControlKind::Edit, kEdit, 7, 7, 78, 14, ""},
    {IDC_UNIT, ControlKind::Static, kShown, 89, 10, 29, 8, "mm/s"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 14, 28, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 68, 28, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate694{"Caption", 0, 125, 49, "MS Shell Dlg", 8, kItems694};

constexpr DialogItem kItems762[] = {
    {IDC_LABEL1, ControlKind::Static, kShown, 7, 7, 104, 8, "Label 1:"},
    {IDC_EDIT1, ControlKind::Edit, kEdit, 7, 17, 70, 14, ""},
    {IDC_UNIT1, ControlKind::Static, kShown, 81, 20, 30, 8, "Unit1"},
    {IDC_LABEL2, ControlKind::Static, kShown, 7, 38, 104, 8, "Label 2:"},
    {IDC_EDIT2, ControlKind::Edit, kEdit, 7, 48, 70, 14, ""},
    {IDC_UNIT2, ControlKind::Static, kShown, 81, 51, 30, 8, "Unit2"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 7, 77, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 61, 77, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate762{"Caption", 0, 118, 98, "MS Shell Dlg", 8, kItems762};

QLineEdit* Edit(const Dialog& dialog, int id) {
    // The cast gives null both for an absent control and for one that is not a line edit; EditText
    // turns that into an empty text.
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
}

QString EditText(const Dialog& dialog, int id) {
    QLineEdit* edit = Edit(dialog, id);
    return edit ? edit->text() : QString();
}

void SetItemText(Dialog& dialog, int id, const QString& text) {
    if (QWidget* item = dialog.GetDlgItem(id))
        SetWindowTextOf(item, text);
}

// Shows the bounds message when the number lies outside them; true when inside.
bool CheckBounds(Dialog& dialog, int32_t number, int32_t lower, int32_t upper) {
    // Both ends count as inside: with bounds 1 and 10, the numbers 1 and 10 pass while 0 and 11
    // bring the message.
    if (number >= lower && number <= upper)
        return true;
    ShowWarning(dialog, FormatString(g_strCommon.msgValMustBeBetweanInt, lower, upper));
    return false;
}

} // namespace

// One text ----------------------------------------------------------------------------------

OneTextDlg::OneTextDlg(const DialogTemplate* dialogTemplate, QString caption, QString prompt, QString value,
                       QWidget* parent)
    : Dialog(dialogTemplate, parent), m_Caption(std::move(caption)), m_Prompt(std::move(prompt)),
      m_Value(std::move(value)) {}

BEGIN_MESSAGE_MAP(OneTextDlg, Dialog)
ON_EN_CHANGE(IDC_EDIT, OnChangeEdit)
END_MESSAGE_MAP()

bool OneTextDlg::GetInt(int32_t& value) const {
    // Reads m_Text, which OnChangeEdit and OnOK fill, not the control or the starting text in
    // m_Value.
    return ParseIntText(m_Text, value);
}

bool OneTextDlg::GetDouble(double& value) const {
    return ParseDoubleText(m_Text, value);
}

bool OneTextDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetItemText(*this, IDC_PROMPT, m_Prompt);
    SetItemText(*this, IDC_EDIT, m_Value);
    SetOkCancelTexts(*this);
    // Sets the OK state from the starting text, so that an empty m_Value opens the dialog with OK
    // disabled.
    EnableOkWhileFilled(*this, m_Value);
    // Comes after the text is set, so that the selection covers it and typing replaces it. The
    // false result follows the Windows convention for a handler that has placed the focus itself.
    SelectAllAndFocus(Edit(*this, IDC_EDIT));
    return false;
}

void OneTextDlg::OnChangeEdit() {
    m_Text = EditText(*this, IDC_EDIT);
    EnableOkWhileFilled(*this, m_Text);
}

void OneTextDlg::OnOK() {
    // Read again here, so that m_Text is right even when the user accepts the starting text
    // without changing it.
    m_Text = EditText(*this, IDC_EDIT);
    EndDialog(IDOK);
}

OneParamDlg::OneParamDlg(QString caption, QString prompt, QString value, QWidget* parent)
    : OneTextDlg(&kTemplate496, std::move(caption), std::move(prompt), std::move(value), parent) {}

OneParam2Dlg::OneParam2Dlg(QString caption, QString value, QWidget* parent)
    : OneTextDlg(&kTemplate17125, std::move(caption), QString(), std::move(value), parent) {}

// One real number ---------------------------------------------------------------------------

SetValueDlg::SetValueDlg(QString caption, QString value, QString unit, QWidget* parent)
    : Dialog(&kTemplate694, parent), m_Caption(std::move(caption)), m_ValueText(std::move(value)),
      m_Unit(std::move(unit)) {}

bool SetValueDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetItemText(*this, IDC_EDIT, m_ValueText);
    SetItemText(*this, IDC_UNIT, m_Unit);
    SetOkCancelTexts(*this);
    SelectAllAndFocus(Edit(*this, IDC_EDIT));
    return false;
}

void SetValueDlg::OnOK() {
    // Empty text and text that is no number get different messages. Both cases return before the
    // members are written, so a refusal leaves m_ValueText and m_Value as they were.
    const QString text = EditText(*this, IDC_EDIT);
    if (text.isEmpty()) {
        ShowWarning(*this, g_strCommon.msgPlsSetVal);
        return;
    }
    double value = 0;
    if (!ParseDoubleText(text, value)) {
        ShowWarning(*this, g_strCommon.msgInvalidVal);
        return;
    }
    m_ValueText = text;
    m_Value = value;
    EndDialog(IDOK);
}

// One integer -------------------------------------------------------------------------------

OneIntValDlg::OneIntValDlg(QString caption, QString prompt, int32_t value, int32_t lower, int32_t upper,
                           QWidget* parent)
    : Dialog(&kTemplate496, parent), m_Caption(std::move(caption)), m_Prompt(std::move(prompt)),
      m_Lower(std::min(lower, upper)), m_Upper(std::max(lower, upper)) {
    // Set in the body because m_Value is declared before the bounds: in the initializer list it
    // would be computed before m_Lower and m_Upper have their values. The min and max above give
    // std::clamp the ordered bounds it requires. For value 50 with bounds 20 and 10, the range
    // becomes 10 to 20 and the value 20.
    m_Value = std::clamp(value, m_Lower, m_Upper);
}

BEGIN_MESSAGE_MAP(OneIntValDlg, Dialog)
ON_EN_CHANGE(IDC_EDIT, OnChangeEdit)
END_MESSAGE_MAP()

bool OneIntValDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetItemText(*this, IDC_PROMPT, m_Prompt);
    // A formatted number is not an empty text, so OK can start enabled; OnChangeEdit disables it
    // once the user clears the box.
    SetItemText(*this, IDC_EDIT, FormatIntGrouped(m_Value));
    SetOkCancelTexts(*this);
    SelectAllAndFocus(Edit(*this, IDC_EDIT));
    return false;
}

void OneIntValDlg::OnChangeEdit() {
    EnableOkWhileFilled(*this, EditText(*this, IDC_EDIT));
}

void OneIntValDlg::OnOK() {
    const int32_t number = TextToInt(EditText(*this, IDC_EDIT));
    if (!CheckBounds(*this, number, m_Lower, m_Upper))
        return;
    m_Value = number;
    EndDialog(IDOK);
}

// Two integers ------------------------------------------------------------------------------

TwoIntValDlg::TwoIntValDlg(QString caption, QString label1, QString label2, QString unit1, QString unit2,
                           int32_t value1, int32_t value2, int32_t lower1, int32_t upper1, int32_t lower2,
                           int32_t upper2, QWidget* parent)
    : Dialog(&kTemplate762, parent), m_Caption(std::move(caption)), m_Label1(std::move(label1)),
      m_Label2(std::move(label2)), m_Unit1(std::move(unit1)), m_Unit2(std::move(unit2)), m_Lower1(lower1),
      m_Upper1(upper1), m_Lower2(lower2), m_Upper2(upper2) {
    // Raised first, then lowered: with reversed bounds the upper one wins (std::clamp would
    // be undefined there).
    m_Value1 = std::min(std::max(value1, lower1), upper1);
    // With bounds 0 and 100, -5 becomes 0 and 250 becomes 100. With bounds 10 and 3, the value 5
    // is raised to 10 and then lowered to 3.
    m_Value2 = std::min(std::max(value2, lower2), upper2);
}

BEGIN_MESSAGE_MAP(TwoIntValDlg, Dialog)
ON_EN_CHANGE(IDC_EDIT1, OnChangeEdit)
ON_EN_CHANGE(IDC_EDIT2, OnChangeEdit)
END_MESSAGE_MAP()

bool TwoIntValDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetItemText(*this, IDC_LABEL1, m_Label1);
    SetItemText(*this, IDC_LABEL2, m_Label2);
    SetItemText(*this, IDC_UNIT1, m_Unit1);
    SetItemText(*this, IDC_UNIT2, m_Unit2);
    SetItemText(*this, IDC_EDIT1, FormatIntGrouped(m_Value1));
    SetItemText(*this, IDC_EDIT2, FormatIntGrouped(m_Value2));
    SetOkCancelTexts(*this);
    SelectAllAndFocus(Edit(*this, IDC_EDIT1));
    return false;
}

void TwoIntValDlg::OnChangeEdit() {
    EnableOkWhileFilled(*this, EditText(*this, IDC_EDIT1));
}

void TwoIntValDlg::OnOK() {
    // Both numbers are checked before either is stored, so the pair is taken whole or not at all.
    // With bounds 0 to 10 for each, entering 5 and 20 brings the second box's message, and
    // m_Value1 keeps its old number although 5 was in range. If both are outside, the first box's
    // message comes alone.
    const int32_t first = TextToInt(EditText(*this, IDC_EDIT1));
    if (!CheckBounds(*this, first, m_Lower1, m_Upper1))
        return;
    const int32_t second = TextToInt(EditText(*this, IDC_EDIT2));
    if (!CheckBounds(*this, second, m_Lower2, m_Upper2))
        return;
    m_Value1 = first;
    m_Value2 = second;
    EndDialog(IDOK);
}
