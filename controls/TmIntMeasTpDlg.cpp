/*
 * Lets the user set a time interval with optional ends and tick static data, dynamic data or both.
 * The constructor only stores the initial values; OnInitDialog puts them into the controls, with
 * one DateBound handling each end of the interval. From then on the controls hold the input, and
 * OnOK copies it back to the members after both of its checks pass, so until then the getters
 * return the values given at construction.
 */
#include "controls/TmIntMeasTpDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"

#include <QCheckBox>

#include <cfloat>

using namespace platform::ui;

namespace {

constexpr int IDC_TIME_FRAME = 2053;
constexpr int IDC_TYPE_FRAME = 2054;
constexpr int IDC_STATIC_CHECK = 2051;
constexpr int IDC_DYNAMIC_CHECK = 2052;
constexpr int IDC_MEAS_OK = 1459;
constexpr int IDC_MEAS_CANCEL = 1460;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

// The captions here are placeholders: OnInitDialog replaces each non-empty one with the text from
// g_strCommon.
constexpr DialogItem kItems729[] = {
    {IDC_TIME_FRAME, ControlKind::GroupBox, kShown, 7, 7, 228, 66, "Time interval"},
    {IDC_FROM_CHECK, ControlKind::CheckBox, kCheck, 13, 19, 100, 10, "From"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 13, 32, 100, 15, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 13, 51, 100, 15, ""},
    {IDC_TO_CHECK, ControlKind::CheckBox, kCheck, 128, 19, 100, 10, "To"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 128, 32, 100, 15, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 128, 51, 100, 15, ""},
    {IDC_TYPE_FRAME, ControlKind::GroupBox, kShown, 7, 77, 228, 30, "Meas. Type"},
    {IDC_STATIC_CHECK, ControlKind::CheckBox, kCheck, 13, 89, 73, 10, "Static"},
    {IDC_DYNAMIC_CHECK, ControlKind::CheckBox, kCheck, 128, 90, 73, 10, "Dynamic"},
    {IDC_MEAS_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 131, 118, 50, 14, "OK"},
    {IDC_MEAS_CANCEL, ControlKind::PushButton, kTab, 186, 118, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate729{"", 0, 243, 139, "MS Shell Dlg", 8, kItems729};

// Finds a check box by its object name, which must be the control id in decimal: id 2051 is looked
// up as "2051". Gives null when no check box has that name.
QCheckBox* CheckBoxOf(QWidget* dialog, int id) {
    return dialog->findChild<QCheckBox*>(QString::number(id));
}

} // namespace

TmIntMeasTpDlg::TmIntMeasTpDlg(const QString& title, double from, double to, uint8_t staticData,
                               uint8_t dynamicData, QWidget* parent)
    : Dialog(&kTemplate729, parent), m_Title(title), m_From(from), m_To(to), m_Static(staticData),
      m_Dynamic(dynamicData) {}

TmIntMeasTpDlg::~TmIntMeasTpDlg() = default;

// OK and Cancel have ids of their own instead of IDOK and IDCANCEL, so these entries are what lead
// their clicks to OnOK and OnCancel.
BEGIN_MESSAGE_MAP(TmIntMeasTpDlg, Dialog)
ON_BN_CLICKED(IDC_FROM_CHECK, OnFromCheck)
ON_BN_CLICKED(IDC_TO_CHECK, OnToCheck)
ON_BN_CLICKED(IDC_MEAS_OK, OnOkButton)
ON_BN_CLICKED(IDC_MEAS_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

bool TmIntMeasTpDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const strCommon& t = g_strCommon;
    SetWindowText(m_Title);
    SetDialogItemText(this, IDC_TIME_FRAME, t.TimeInt);
    SetDialogItemText(this, IDC_FROM_CHECK, t.From);
    SetDialogItemText(this, IDC_TO_CHECK, t.To);
    SetDialogItemText(this, IDC_TYPE_FRAME, t.MeasType);
    SetDialogItemText(this, IDC_STATIC_CHECK, t.Static);
    SetDialogItemText(this, IDC_DYNAMIC_CHECK, t.Dynamic);
    SetDialogItemText(this, IDC_MEAS_OK, t.OK);
    SetDialogItemText(this, IDC_MEAS_CANCEL, t.Cancel);

    // Each bound must be tied to this dialog before Load and before a click reaches FollowCheck.
    m_FromBound = DateBound::From(this);
    m_ToBound = DateBound::To(this);
    m_FromBound.Load(m_From, -DBL_MAX, StartOfTodayMs());
    m_ToBound.Load(m_To, DBL_MAX, EndOfTodayMs());

    SetButtonChecked(CheckBoxOf(this, IDC_STATIC_CHECK), m_Static != 0);
    SetButtonChecked(CheckBoxOf(this, IDC_DYNAMIC_CHECK), m_Dynamic != 0);
    return true;
}

void TmIntMeasTpDlg::OnFromCheck() {
    m_FromBound.FollowCheck();
}

void TmIntMeasTpDlg::OnToCheck() {
    m_ToBound.FollowCheck();
}

// Returning without EndDialog keeps the dialog open with the user's input, so a refused entry can
// be corrected.
void TmIntMeasTpDlg::OnOK() {
    const bool staticData = IsButtonChecked(CheckBoxOf(this, IDC_STATIC_CHECK));
    const bool dynamicData = IsButtonChecked(CheckBoxOf(this, IDC_DYNAMIC_CHECK));
    if (!staticData && !dynamicData) {
        ShowMessageBox(this, g_strExpImp.msgNoSelType, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const double from = m_FromBound.Read(-DBL_MAX);
    const double to = m_ToBound.Read(DBL_MAX);
    // Equal ends are refused too. An open end passes against a finite one, and both open compare
    // as -DBL_MAX against DBL_MAX, which also passes.
    if (from >= to) {
        ShowMessageBox(this, g_strCommon.msgDtFromMstSmallerTo, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Stored together once nothing can be refused any more, so the members never mix old and new
    // input.
    m_From = from;
    m_To = to;
    m_Static = staticData ? 1 : 0;
    m_Dynamic = dynamicData ? 1 : 0;
    EndDialog(IDOK);
}
