/*
 * Runs two modal dialogs, one for a pair of tolerances and one for a single reference value. The
 * caller hands over the values before opening the dialog, because OnInitDialog copies the members
 * into the controls once. OnOK parses the edits back into the members and closes; until then the
 * members keep what the caller set. Units serve only as label text, and no value is converted.
 */
#include "controls/ReferenceDlgs.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrReference.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QAbstractButton>

using namespace platform::ui;

namespace {

constexpr int IDC_TOLERANCE = 1868;
constexpr int IDC_HOR_LABEL = 1869;
constexpr int IDC_VER_LABEL = 1870;
constexpr int IDC_HOR_EDIT = 1871;
constexpr int IDC_VER_EDIT = 1872;
// Used in both templates, so a lookup by this id works in either dialog.
constexpr int IDC_DONT_ASK = 1675;
constexpr int IDC_VALUE_EDIT = 1464;
constexpr int IDC_UNIT_LABEL = 1383;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// The texts here are only defaults: ReferenceSpecDlg::OnInitDialog replaces the title and each
// non-empty text with the one of the current language. An item added here needs its own line
// there.
constexpr DialogItem kSpecItems[] = {
    {IDC_TOLERANCE, ControlKind::GroupBox, kShown, 7, 7, 163, 52, "Tolerance"},
    {IDC_HOR_LABEL, ControlKind::Static, kShown | SS_LEFT, 14, 21, 80, 8, "Horizontal"},
    {IDC_HOR_EDIT, ControlKind::Edit, kEdit, 98, 19, 64, 14, ""},
    {IDC_VER_LABEL, ControlKind::Static, kShown | SS_LEFT, 14, 39, 80, 8, "Vertical"},
    {IDC_VER_EDIT, ControlKind::Edit, kEdit, 98, 37, 64, 14, ""},
    {IDC_DONT_ASK, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 64, 163, 10,
     "Don't show again (next time use this setting)"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 66, 80, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 120, 80, 50, 14, "Cancel"},
};
constexpr DialogTemplate kSpecTemplate{"Set Reference", 0, 177, 101, "MS Shell Dlg", 8, kSpecItems};

constexpr DialogItem kStatItems[] = {
    {IDC_VALUE_EDIT, ControlKind::Edit, kEdit, 7, 7, 80, 14, ""},
    {IDC_UNIT_LABEL, ControlKind::Static, kShown | SS_LEFT, 91, 10, 39, 8, ""},
    {IDC_DONT_ASK, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 27, 123, 10, "Don't show again"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 26, 46, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 80, 46, 50, 14, "Cancel"},
};
constexpr DialogTemplate kStatTemplate{"Set Reference", 0, 137, 67, "MS Shell Dlg", 8, kStatItems};

void SetOkCancelTexts(Dialog* dialog) {
    SetDialogItemText(dialog, IDOK, g_strCommon.OK);
    SetDialogItemText(dialog, IDCANCEL, g_strCommon.Cancel);
}

// The label's word with " [unit]" when the unit is defined.
QString LabelWithUnit(const QString& word, const k220::PhysicalUnit& unit) {
    // Without this test an undefined unit would leave a pair of brackets behind the word. A unit
    // whose text is "nm" turns "Horizontal" into "Horizontal [nm]".
    if (k220::IsUnitUndefined(unit))
        return word;
    return word + QStringLiteral(" [") + UnitToText(unit) + QStringLiteral("]");
}

// The number is whatever TextToDouble makes of the text; this helper does not report text that is
// no number.
double EditValue(Dialog* dialog, int id) {
    QString text;
    GetDialogItemText(dialog, id, text);
    return TextToDouble(text);
}

// Gives null when the control is not a button, as qobject_cast does.
QAbstractButton* Box(Dialog* dialog) {
    return qobject_cast<QAbstractButton*>(dialog->GetDlgItem(IDC_DONT_ASK));
}

} // namespace

ReferenceSpecDlg::ReferenceSpecDlg(QWidget* parent) : Dialog(&kSpecTemplate, parent) {}

ReferenceSpecDlg::~ReferenceSpecDlg() = default;

// Call it before the dialog opens; later calls do not reach the controls. Any non-zero
// dontAskAgain ticks the box.
void ReferenceSpecDlg::SetValues(double horizontal, const k220::PhysicalUnit& horizontalUnit, double vertical,
                                 const k220::PhysicalUnit& verticalUnit, int dontAskAgain) {
    m_Horizontal = horizontal;
    m_HorizontalUnit = horizontalUnit;
    m_Vertical = vertical;
    m_VerticalUnit = verticalUnit;
    m_DontAskAgain = dontAskAgain;
}

void ReferenceSpecDlg::GetValues(double& horizontal, double& vertical, int& dontAskAgain) const {
    horizontal = m_Horizontal;
    vertical = m_Vertical;
    dontAskAgain = m_DontAskAgain;
}

bool ReferenceSpecDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strReference.SetRefer);
    SetDialogItemText(this, IDC_TOLERANCE, g_strReference.Tolerance);
    SetOkCancelTexts(this);
    SetDialogItemText(this, IDC_HOR_LABEL, LabelWithUnit(g_strReference.Horizontal, m_HorizontalUnit));
    SetDialogItemText(this, IDC_VER_LABEL, LabelWithUnit(g_strReference.Vertical, m_VerticalUnit));
    SetDialogItemText(this, IDC_DONT_ASK, g_strReference.NoAgainSv);
    SetButtonChecked(Box(this), m_DontAskAgain != 0);
    // OnOK reads these texts back, so the number of digits shown also limits the precision of the
    // values kept, even when the user edits nothing.
    const int digits = g_UserGlobalSettings.ValPrec;
    SetDialogItemText(this, IDC_HOR_EDIT, FormatValueText(m_Horizontal, digits));
    SetDialogItemText(this, IDC_VER_EDIT, FormatValueText(m_Vertical, digits));
    return true;
}

void ReferenceSpecDlg::OnOK() {
    // Both edits go into locals first, so a refused entry changes no member. With -1 and 5 the
    // warning appears, the dialog stays open and m_Vertical does not become 5. Zero is accepted.
    const double horizontal = EditValue(this, IDC_HOR_EDIT);
    const double vertical = EditValue(this, IDC_VER_EDIT);
    if (horizontal < 0 || vertical < 0) {
        ShowMessageBox(this, g_strCommon.msgInvalidVal, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    m_Horizontal = horizontal;
    m_Vertical = vertical;
    // The state comes back as exactly 1 or 0, whatever non-zero number SetValues was given.
    m_DontAskAgain = IsButtonChecked(Box(this)) ? 1 : 0;
    EndDialog(IDOK);
}

ReferenceStatDlg::ReferenceStatDlg(QWidget* parent) : Dialog(&kStatTemplate, parent) {}

ReferenceStatDlg::~ReferenceStatDlg() = default;

// Only the finished label text is kept, not the unit. If this is never called, the dialog shows
// the member defaults from the header.
void ReferenceStatDlg::SetValue(double value, const k220::PhysicalUnit& unit) {
    m_Value = value;
    m_UnitLabel = QStringLiteral("[") + UnitToText(unit) + QStringLiteral("]");
}

bool ReferenceStatDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strReference.SetRefer);
    SetDialogItemText(this, IDC_UNIT_LABEL, m_UnitLabel);
    SetOkCancelTexts(this);
    SetDialogItemText(this, IDC_DONT_ASK, g_strCommon.DontShowAgain);
    SetDialogItemText(this, IDC_VALUE_EDIT, FormatValueText(m_Value, g_UserGlobalSettings.ValPrec));
    return true;
}

void ReferenceStatDlg::OnOK() {
    // Takes negative values too; the sign test of the tolerance dialog does not apply to a
    // reference value.
    m_Value = EditValue(this, IDC_VALUE_EDIT);
    EndDialog(IDOK);
}
