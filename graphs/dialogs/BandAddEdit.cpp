/*
 * Lets the user type or change one band in a modal form and hands the values back through the
 * getters. OnInitDialog puts the constructor's values into the boxes, CheckFilled refuses an
 * incomplete form, and OnOK copies the boxes back into the same members before it ends the dialog.
 * Units and detections travel as codes stored in the combo items, so row numbers never leave the
 * dialog. The member pointers to the controls are null until OnInitDialog has run, and OnOK does
 * nothing without the name box.
 */
#include "graphs/dialogs/BandAddEdit.h"

#include "controls/SmallDialogParts.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "model/cells/BandUnitCodes.h"
#include "settings/UserGlobalSettings.h"

#include <QComboBox>
#include <QLineEdit>

#include <cfloat>

using namespace platform::ui;

namespace {

constexpr int IDC_BAND_NAME_LABEL = 1473;
constexpr int IDC_BAND_NAME = 1474;
constexpr int IDC_BAND_FMIN_LABEL = 1467;
constexpr int IDC_BAND_FMAX_LABEL = 1475;
constexpr int IDC_BAND_FMIN = 1468;
constexpr int IDC_BAND_FMAX = 1469;
constexpr int IDC_BAND_UNIT_LABEL = 1472;
constexpr int IDC_BAND_UNIT = 1463;
constexpr int IDC_BAND_DETECT_LABEL = 1470;
constexpr int IDC_BAND_DETECT = 1471;
constexpr int IDC_BAND_OK = 1459;
constexpr int IDC_BAND_CANCEL = 1460;

// These two codes are stored as item data in the detection list and come back unchanged through
// GetDetectCode.
constexpr int32_t kDetectRms = 1;
constexpr int32_t kDetectMaxLine = 7;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
// The sorted style of the template's lists changes nothing: items are inserted at their place.
constexpr uint32_t kList = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;

// Each row gives id, kind, style, left, top, width, height and text. The English captions are
// placeholders that OnInitDialog replaces; the "-" between the limits keeps its text and has id
// -1, as nothing looks it up.
constexpr DialogItem kItems521[] = {
    {IDC_BAND_NAME_LABEL, ControlKind::Static, kShown, 7, 7, 27, 8, "Name"},
    {IDC_BAND_NAME, ControlKind::Edit, kEdit, 7, 17, 106, 14, ""},
    {IDC_BAND_FMIN_LABEL, ControlKind::Static, kShown, 7, 37, 46, 8, "FMin"},
    {IDC_BAND_FMAX_LABEL, ControlKind::Static, kShown, 67, 37, 46, 8, "FMax"},
    {IDC_BAND_FMIN, ControlKind::Edit, kEdit, 7, 47, 46, 14, ""},
    {-1, ControlKind::Static, kShown, 59, 49, 8, 8, "-"},
    {IDC_BAND_FMAX, ControlKind::Edit, kEdit, 67, 47, 46, 14, ""},
    {IDC_BAND_UNIT_LABEL, ControlKind::Static, kShown, 7, 67, 22, 8, "Unit"},
    {IDC_BAND_UNIT, ControlKind::ComboBox, kList, 7, 78, 106, 30, ""},
    {IDC_BAND_DETECT_LABEL, ControlKind::Static, kShown, 7, 98, 48, 8, "Detect Type"},
    {IDC_BAND_DETECT, ControlKind::ComboBox, kList, 7, 109, 106, 30, ""},
    {IDC_BAND_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 7, 140, 50, 14, "OK"},
    {IDC_BAND_CANCEL, ControlKind::PushButton, kTab, 63, 140, 50, 14, "Cancel"},
};
// The size leaves a margin of 7 on the far sides as well: the name box ends at 7 + 106 = 113 of
// 120, the buttons at 140 + 14 = 154 of 161.
constexpr DialogTemplate kTemplate521{"Band", 0, 120, 161, "MS Shell Dlg", 8, kItems521};

// The item whose data is the code, else the first.
void SelectByData(QComboBox* combo, int32_t code) {
    const int index = combo->findData(code, Qt::UserRole);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

// The buttons have their own ids instead of IDOK and IDCANCEL, so these entries are what connects
// them to OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CBandAddEdit, Dialog)
ON_BN_CLICKED(IDC_BAND_OK, OnOKButton)
ON_BN_CLICKED(IDC_BAND_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CBandAddEdit::CBandAddEdit(const QString& name, double lower, double upper, int32_t unitCode,
                           int32_t detectCode, QWidget* parent, int edit)
    : Dialog(&kTemplate521, parent), m_strTitle(edit ? g_strBands.EditBand : g_strBands.AddBand),
      m_strName(name), m_dLower(lower), m_dUpper(upper), m_nUnitCode(unitCode), m_nDetectCode(detectCode) {}

bool CBandAddEdit::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_strTitle);
    SetWindowTextOf(GetDlgItem(IDC_BAND_NAME_LABEL), g_strCommon.Name + u':');
    SetWindowTextOf(GetDlgItem(IDC_BAND_FMIN_LABEL), g_strCommon.FMin + u':');
    SetWindowTextOf(GetDlgItem(IDC_BAND_FMAX_LABEL), g_strCommon.FMax + u':');
    SetWindowTextOf(GetDlgItem(IDC_BAND_UNIT_LABEL), g_strCommon.Unit + u':');
    SetWindowTextOf(GetDlgItem(IDC_BAND_DETECT_LABEL), g_strCommon.DetectType + u':');
    SetWindowTextOf(GetDlgItem(IDC_BAND_OK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDC_BAND_CANCEL), g_strCommon.Cancel);

    m_pNameEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_BAND_NAME));
    m_pLowerEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_BAND_FMIN));
    m_pUpperEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_BAND_FMAX));
    m_pUnitCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_BAND_UNIT));
    m_pDetectCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_BAND_DETECT));
    // A single missing control ends the setup here, with the captions set but no values filled in.
    if (!m_pNameEdit || !m_pLowerEdit || !m_pUpperEdit || !m_pUnitCombo || !m_pDetectCombo)
        return true;

    m_pNameEdit->setText(m_strName);
    const int digits = g_UserGlobalSettings.ValPrec;
    // The sentinel leaves the box empty, and CheckFilled then insists on an entry. A real limit of
    // 0 is greater than -DBL_MAX and is written.
    if (m_dLower > -DBL_MAX)
        m_pLowerEdit->setText(FormatValueText(m_dLower, digits));
    if (m_dUpper < DBL_MAX)
        m_pUpperEdit->setText(FormatValueText(m_dUpper, digits));

    // Code 3 goes to row 2 and carries 3 as its data, which is what SelectByData searches for and
    // OnOK reads.
    for (int32_t code = 1; code <= 5; ++code)
        m_pUnitCombo->insertItem(code - 1, GetBandUnitText(code), code);
    SelectByData(m_pUnitCombo, m_nUnitCode);
    m_pDetectCombo->insertItem(0, g_strCommon.RMS, kDetectRms);
    m_pDetectCombo->insertItem(1, g_strCommon.MAX_LINE, kDetectMaxLine);
    // A code the list doesn't offer selects RMS: with 4 passed in, pressing OK without touching
    // the list returns 1.
    SelectByData(m_pDetectCombo, m_nDetectCode);

    SelectAllAndFocus(m_pNameEdit);
    // False tells the dialog, by the Win32 convention, that the focus has already been set and
    // must stay on the name box.
    return false;
}

bool CBandAddEdit::CheckFilled() {
    // All five conditions are evaluated while the table is built, so the control pointers must be
    // valid on entry. The messages are references to the shared texts, not copies.
    const struct {
        bool missing;
        const QString& message;
    } checks[] = {
        {m_pNameEdit->text().isEmpty(), g_strBands.Msg_NameMustBeEntered},
        {m_pLowerEdit->text().isEmpty(), g_strBands.Msg_MinMustBeEntered},
        {m_pUpperEdit->text().isEmpty(), g_strBands.Msg_MaxMustBeEntered},
        {m_pUnitCombo->currentIndex() < 0, g_strBands.Msg_UnitMustbeSel},
        {m_pDetectCombo->currentIndex() < 0, g_strBands.Msg_DetectMustBeSelect},
    };
    // The table order decides which message appears: with both the name and the upper limit empty,
    // only the name is reported.
    for (const auto& check : checks) {
        if (check.missing) {
            ShowWarning(*this, check.message);
            return false;
        }
    }
    return true;
}

// An early return leaves the dialog open. The members are written only after the check has passed,
// so a refused OK changes none of them.
void CBandAddEdit::OnOK() {
    if (!m_pNameEdit || !CheckFilled())
        return;
    // Only emptiness is checked: keeping the limits sensible is the caller's.
    m_strName = m_pNameEdit->text();
    // The limits are parsed from the displayed text, so even an untouched limit comes back as it
    // was formatted for the box.
    m_dLower = TextToDouble(m_pLowerEdit->text());
    m_dUpper = TextToDouble(m_pUpperEdit->text());
    m_nUnitCode = m_pUnitCombo->currentData(Qt::UserRole).toInt();
    m_nDetectCode = m_pDetectCombo->currentData(Qt::UserRole).toInt();
    EndDialog(IDOK);
}
