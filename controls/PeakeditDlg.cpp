/*
 * Shows the peak search parameters in one dialog and writes the user's entries back to the public
 * members. OnInitDialog fills the controls from the members, the two check handlers enable or
 * disable the box that belongs to their tick, and OnOK reads the controls and closes without
 * testing the values. The coefficient takes a path of its own: it is read if its box is enabled,
 * and the caller gets it through GetCoef, where a negative number means that none was given.
 */
#include "controls/PeakeditDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace platform::ui;

namespace {

constexpr int IDC_PEAK_VALUE_LABEL = 1464;
constexpr int IDC_PEAK_VALUE = 1409;
constexpr int IDC_PEAK_DISPERSION_CHECK = 1763;
constexpr int IDC_PEAK_DISPERSION = 1764;
constexpr int IDC_PEAK_COUNT_LABEL = 1765;
constexpr int IDC_PEAK_COUNT = 1766;
constexpr int IDC_PEAK_KEEP_MAIN = 1767;
constexpr int IDC_PEAK_COEF_CHECK = 2154;
constexpr int IDC_PEAK_COEF = 2153;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

constexpr DialogItem kItems400[] = {
    {IDC_PEAK_VALUE_LABEL, ControlKind::Static, kShown, 7, 10, 56, 8, "Value"},
    {IDC_PEAK_VALUE, ControlKind::Edit, kEdit, 64, 7, 44, 14, ""},
    {IDC_PEAK_DISPERSION_CHECK, ControlKind::CheckBox, kCheck, 7, 26, 56, 10, "Dispersion"},
    {IDC_PEAK_DISPERSION, ControlKind::Edit, kEdit, 64, 24, 44, 14, ""},
    {IDC_PEAK_COUNT_LABEL, ControlKind::Static, kShown, 7, 44, 56, 8, "Peak Line Count"},
    {IDC_PEAK_COUNT, ControlKind::Edit, kEdit, 64, 41, 44, 14, ""},
    {IDC_PEAK_KEEP_MAIN, ControlKind::CheckBox, kCheck, 113, 9, 66, 10, "Keep main peak"},
    {IDC_PEAK_COEF_CHECK, ControlKind::CheckBox, kCheck, 113, 26, 66, 10, "Coef"},
    {IDC_PEAK_COEF, ControlKind::Edit, kEdit, 113, 41, 50, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 74, 62, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 128, 62, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate400{"Peak", 0, 183, 82, "MS Shell Dlg", 8, kItems400};

QCheckBox* CheckBoxOf(const PeakeditDlg* dialog, int id) {
    return qobject_cast<QCheckBox*>(dialog->GetDlgItem(id));
}

} // namespace

PeakeditDlg::PeakeditDlg(double value, int32_t dispersionUsed, double dispersion, int32_t peakLineCount,
                         int32_t showKeepMainPeak, int32_t keepMainPeak, QWidget* parent)
    : Dialog(&kTemplate400, parent), m_Value(value), m_Dispersion(dispersion),
      m_DispersionUsed(dispersionUsed), m_PeakLineCount(peakLineCount), m_KeepMainPeak(keepMainPeak),
      m_ShowKeepMainPeak(showKeepMainPeak) {}

PeakeditDlg::~PeakeditDlg() = default;

BEGIN_MESSAGE_MAP(PeakeditDlg, Dialog)
ON_BN_CLICKED(IDC_PEAK_DISPERSION_CHECK, OnDispersionCheck)
ON_BN_CLICKED(IDC_PEAK_COEF_CHECK, OnCoefCheck)
END_MESSAGE_MAP()

bool PeakeditDlg::GetCoef(double& coef) const {
    // Written in both cases, so a caller that ignores the result gets the negative number, -1 by
    // default. Entering 0 counts as given, while entering -0.5 reads as not given.
    coef = m_Coef;
    return m_Coef >= 0;
}

bool PeakeditDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const int digits = g_UserGlobalSettings.ValPrec;
    // OnOK parses these texts again, so after OK the members hold what the boxes show, not the
    // numbers passed to the constructor.
    SetDialogItemText(this, IDC_PEAK_VALUE, FormatValueText(m_Value, digits));
    SetDialogItemText(this, IDC_PEAK_DISPERSION, FormatValueText(m_Dispersion, digits));
    SetButtonChecked(CheckBoxOf(this, IDC_PEAK_DISPERSION_CHECK), m_DispersionUsed != 0);
    SetDialogItemText(this, IDC_PEAK_COUNT, FormatIntGrouped(m_PeakLineCount));
    // The keep-main-peak box starts unchecked whatever the caller proposes.
    ShowDialogItem(this, IDC_PEAK_KEEP_MAIN, m_ShowKeepMainPeak != 0);
    SetButtonChecked(CheckBoxOf(this, IDC_PEAK_KEEP_MAIN), false);
    SetButtonChecked(CheckBoxOf(this, IDC_PEAK_COEF_CHECK), false);
    // A suggestion that takes effect only if the user ticks the coefficient; until then the box is
    // disabled and OnOK passes it over.
    SetDialogItemText(this, IDC_PEAK_COEF, QStringLiteral("0.7"));
    EnableDialogItem(this, IDC_PEAK_COEF, false);
    // Called by hand to bring the dispersion box in line with the tick set above; without it the
    // box would stay enabled when m_DispersionUsed is 0.
    OnDispersionCheck();
    auto* value = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PEAK_VALUE));
    value->selectAll();
    value->setFocus(Qt::OtherFocusReason);
    return false;
}

void PeakeditDlg::OnDispersionCheck() {
    EnableDialogItem(this, IDC_PEAK_DISPERSION, IsButtonChecked(CheckBoxOf(this, IDC_PEAK_DISPERSION_CHECK)));
}

void PeakeditDlg::OnCoefCheck() {
    EnableDialogItem(this, IDC_PEAK_COEF, IsButtonChecked(CheckBoxOf(this, IDC_PEAK_COEF_CHECK)));
}

void PeakeditDlg::OnOK() {
    QString text;
    GetDialogItemText(this, IDC_PEAK_VALUE, text);
    m_Value = TextToDouble(text);
    // Read even when its box is unchecked.
    GetDialogItemText(this, IDC_PEAK_DISPERSION, text);
    m_Dispersion = TextToDouble(text);
    m_DispersionUsed = IsButtonChecked(CheckBoxOf(this, IDC_PEAK_DISPERSION_CHECK)) ? 1 : 0;
    GetDialogItemText(this, IDC_PEAK_COUNT, text);
    m_PeakLineCount = TextToInt(text);
    // A box hidden by m_ShowKeepMainPeak is still unchecked from OnInitDialog, so it gives 0 here
    // whatever the constructor received.
    m_KeepMainPeak = IsButtonChecked(CheckBoxOf(this, IDC_PEAK_KEEP_MAIN)) ? 1 : 0;
    int enabled = 0;
    // The enabled state stands in for the tick, since OnCoefCheck keeps the two equal. With the
    // box disabled m_Coef is left alone and keeps the -1 it started with.
    if (IsDialogItemEnabled(this, IDC_PEAK_COEF, enabled) && enabled) {
        GetDialogItemText(this, IDC_PEAK_COEF, text);
        m_Coef = TextToDouble(text);
    }
    EndDialog(IDOK);
}
