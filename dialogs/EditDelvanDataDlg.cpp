/*
 * Runs a template-built dialog for the time and speed of one record. The constructor keeps the
 * proposal in the members, OnInitDialog shows it, and UpdateControlStates opens or locks the
 * fields by their check boxes. OnOK writes time and speed back to the members once the speed has
 * passed its check, so after a cancel GetEditedRecord still gives the proposal.
 */
#include "dialogs/EditDelvanDataDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/SmallDialogParts.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QTimeEdit>

using namespace platform::ui;

namespace {

// These ids tie the code to the rows of kItems638: controls are looked up by number, so an id
// changed here moves with its row, and one changed in the plain rows of edits moves with
// kValueEdits.
constexpr int IDC_DATETIME_CHECK = 1482;
constexpr int IDC_DATE = 1404;
constexpr int IDC_TIME = 1405;
constexpr int IDC_VALUES_CHECK = 1737;
constexpr int IDC_SPEED_CHECK = 1746;
constexpr int IDC_SPEED_LABEL = 1730;
constexpr int IDC_SPEED = 1411;

// Machine, bearing, the six bar shares and the four pie shares.
constexpr int kValueEdits[] = {1713, 1714, 1717, 1720, 1722, 1724, 1726, 1728, 1738, 1740, 1742, 1744};

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// The speed label has a named id, unlike the other labels, because OnOK reads its text for the
// warning.
constexpr DialogItem kItems638[] = {
    {IDC_DATETIME_CHECK, ControlKind::CheckBox, kCheck, 7, 9, 58, 10, "Date/Time"},
    {IDC_DATE, ControlKind::DateTime, kTab, 68, 7, 64, 14, ""},
    {IDC_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 136, 7, 56, 14, ""},
    {IDC_VALUES_CHECK, ControlKind::CheckBox, kCheck, 7, 26, 58, 10, "Values"},
    {IDC_SPEED_CHECK, ControlKind::CheckBox, kCheck, 68, 26, 58, 10, "Speed"},
    {1734, ControlKind::GroupBox, kShown, 7, 40, 205, 62, "Values"},
    {1715, ControlKind::Static, kShown, 14, 54, 70, 8, "Machine"},
    {1713, ControlKind::Edit, kEdit, 88, 52, 50, 14, ""},
    {1716, ControlKind::Static, kShown, 14, 70, 70, 8, "Bearing"},
    {1714, ControlKind::Edit, kEdit, 88, 68, 50, 14, ""},
    {IDC_SPEED_LABEL, ControlKind::Static, kShown, 14, 86, 70, 8, "Speed [Hz]"},
    {IDC_SPEED, ControlKind::Edit, kEdit, 88, 84, 50, 14, ""},
    {1735, ControlKind::GroupBox, kShown, 7, 106, 100, 110, "Bars [%]"},
    {1718, ControlKind::Static, kShown, 12, 120, 62, 8, "% Machine#"},
    {1717, ControlKind::Edit, kEdit, 76, 118, 26, 14, ""},
    {1721, ControlKind::Static, kShown, 12, 136, 62, 8, "% Bearing#"},
    {1720, ControlKind::Edit, kEdit, 76, 134, 26, 14, ""},
    {1723, ControlKind::Static, kShown, 12, 152, 62, 8, "% Unbalance#"},
    {1722, ControlKind::Edit, kEdit, 76, 150, 26, 14, ""},
    {1725, ControlKind::Static, kShown, 12, 168, 62, 8, "% Misalignment#"},
    {1724, ControlKind::Edit, kEdit, 76, 166, 26, 14, ""},
    {1727, ControlKind::Static, kShown, 12, 184, 62, 8, "% Looseness#"},
    {1726, ControlKind::Edit, kEdit, 76, 182, 26, 14, ""},
    {1729, ControlKind::Static, kShown, 12, 200, 62, 8, "% Other#"},
    {1728, ControlKind::Edit, kEdit, 76, 198, 26, 14, ""},
    {1736, ControlKind::GroupBox, kShown, 112, 106, 100, 110, "Pie [%]"},
    {1739, ControlKind::Static, kShown, 117, 120, 62, 8, "% Unbalance#"},
    {1738, ControlKind::Edit, kEdit, 181, 118, 26, 14, ""},
    {1741, ControlKind::Static, kShown, 117, 136, 62, 8, "% Misalignment#"},
    {1740, ControlKind::Edit, kEdit, 181, 134, 26, 14, ""},
    {1743, ControlKind::Static, kShown, 117, 152, 62, 8, "% Looseness#"},
    {1742, ControlKind::Edit, kEdit, 181, 150, 26, 14, ""},
    {1745, ControlKind::Static, kShown, 117, 168, 62, 8, "% Other#"},
    {1744, ControlKind::Edit, kEdit, 181, 166, 26, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 108, 222, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 162, 222, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate638{"Edit DELVAN Data", 0, 219, 243, "MS Shell Dlg", 8, kItems638};

bool IsChecked(const Dialog& dialog, int id) {
    return IsButtonChecked(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)));
}

} // namespace

EditDelvanData_Dlg::EditDelvanData_Dlg(double timeMs, double speedHz, const DelvanResults& result,
                                       int existing, QWidget* parent)
    : Dialog(&kTemplate638, parent), m_dTime(timeMs), m_dSpeed(speedHz), m_Result(result),
      m_nExisting(existing) {}

EditDelvanData_Dlg::EditDelvanData_Dlg(CDataCell* cell, double timeMs, double speedHz,
                                       const DelvanResults& result, int existing, QWidget* parent)
    : EditDelvanData_Dlg(timeMs, speedHz, result, existing, parent) {
    (void)cell;
}

// The three boxes share one handler that works out every field afresh, so the order of the clicks
// does not matter.
BEGIN_MESSAGE_MAP(EditDelvanData_Dlg, Dialog)
ON_BN_CLICKED(IDC_DATETIME_CHECK, UpdateControlStates)
ON_BN_CLICKED(IDC_VALUES_CHECK, UpdateControlStates)
ON_BN_CLICKED(IDC_SPEED_CHECK, UpdateControlStates)
END_MESSAGE_MAP()

void EditDelvanData_Dlg::GetEditedRecord(double& timeMs, double& speedHz, DelvanResults& result) const {
    timeMs = m_dTime;
    speedHz = m_dSpeed;
    result = m_Result;
}

bool EditDelvanData_Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // For an existing record the boxes start clear: an OK without a tick then returns the proposed
    // time and speed exactly.
    for (int id : {IDC_DATETIME_CHECK, IDC_VALUES_CHECK, IDC_SPEED_CHECK})
        SetButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(id)), m_nExisting == 0);
    auto* date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE));
    auto* time = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME));
    SetDateTimePickerFormats(date, time);
    // The pickers show whole seconds; an untouched time comes back without its milliseconds.
    double shown = m_dTime;
    // Only the copy is cut. m_dTime keeps its milliseconds as long as the time box is clear at OK;
    // a proposal at 12:00:05.700 is shown as 12:00:05.
    TruncateMsToSecond(shown);
    SetDateTimePickers(date, time, shown);
    // The speed passes through text at precision 3. With its box ticked, OK returns the number
    // read from that text, not the original double.
    SetDialogItemText(this, IDC_SPEED, FormatValueText(m_dSpeed, 3));
    // This has to follow the setting of the boxes, since it reads their state to enable the
    // fields.
    UpdateControlStates();
    return false;
}

void EditDelvanData_Dlg::UpdateControlStates() {
    const bool dateTime = IsChecked(*this, IDC_DATETIME_CHECK);
    EnableDialogItem(this, IDC_DATE, dateTime);
    EnableDialogItem(this, IDC_TIME, dateTime);
    EnableDialogItem(this, IDC_SPEED, IsChecked(*this, IDC_SPEED_CHECK));
    const bool values = IsChecked(*this, IDC_VALUES_CHECK);
    for (int id : kValueEdits)
        EnableDialogItem(this, id, values);
}

void EditDelvanData_Dlg::OnOK() {
    // The parse works on a local copy, so a text that is refused leaves m_dSpeed as it was. With
    // the box clear, the copy carries the old speed through to the end.
    double speed = m_dSpeed;
    if (IsChecked(*this, IDC_SPEED_CHECK)) {
        // A text that is no number would store the record as measured at 0 Hz.
        QString text;
        GetDialogItemText(this, IDC_SPEED, text);
        // A blank text is refused before parsing. Someone who wants to leave the speed alone
        // clears the box instead of emptying the field.
        if (text.trimmed().isEmpty() || !ParseDoubleText(text, speed)) {
            QString label;
            GetDialogItemText(this, IDC_SPEED_LABEL, label);
            // The label is taken from the dialog, so the warning names the field as it appears,
            // for instance "Speed [Hz]". Returning without EndDialog keeps the dialog open with
            // the typed text.
            ShowWarning(*this, g_strCommon.msgInvalidVal + QLatin1Char(' ') + label);
            return;
        }
    }
    // The time is taken only after the speed has passed; otherwise a refused OK followed by a
    // cancel would leave a half-changed record in the members.
    if (IsChecked(*this, IDC_DATETIME_CHECK)) {
        const auto* date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE));
        const auto* time = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME));
        m_dTime = SystemTimeToMs(GetDateTimeFromPickers(date, time));
    }
    m_dSpeed = speed;
    EndDialog(IDOK);
}
