/*
 * Lets the user edit a moment in a date and a time picker, in one dialog alone and in the other
 * together with a tolerance. OnInitDialog fills the controls from the values given to the
 * constructor, and an accepted OK copies them back into public members before EndDialog, so the
 * caller reads the results once the dialog has ended with IDOK. The first dialog uses one member
 * for both directions, while the second keeps its starting values and its results apart.
 */
#include "controls/DateTimeDlgs.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOneParDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace platform::ui;

namespace {

constexpr int IDC_ONE_TIME = 1569;
constexpr int IDC_ONE_DATE = 1570;
constexpr int IDC_TOL_DATE_LABEL = 2127;
constexpr int IDC_TOL_DATE = 1404;
constexpr int IDC_TOL_TIME = 1405;
constexpr int IDC_TOL_LABEL = 2128;
constexpr int IDC_TOL_COUNT = 2129;
constexpr int IDC_TOL_UNIT = 2130;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The rows leave a margin of 7 units: 7 + 95 + 7 makes the template's width of 109, and the
// buttons' 50 + 14 + 7 its height of 71. A control that is moved or widened needs those two
// numbers changed as well.
constexpr DialogItem kItems578[] = {
    {IDC_ONE_DATE, ControlKind::DateTime, kTab, 7, 7, 95, 14, ""},
    {IDC_ONE_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 7, 25, 95, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 7, 50, 46, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 56, 50, 46, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate578{"Title", 0, 109, 71, "MS Shell Dlg", 8, kItems578};

constexpr DialogItem kItems746[] = {
    {IDC_TOL_DATE_LABEL, ControlKind::Static, kShown, 7, 7, 123, 8, "Date/Time"},
    {IDC_TOL_DATE, ControlKind::DateTime, kTab, 7, 17, 123, 14, ""},
    {IDC_TOL_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 7, 34, 123, 14, ""},
    {IDC_TOL_LABEL, ControlKind::Static, kShown, 7, 53, 123, 8, "Tolerance"},
    {IDC_TOL_COUNT, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 63, 60, 14, ""},
    {IDC_TOL_UNIT, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 71, 63, 59, 60, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 26, 82, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 80, 82, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate746{"Date/Time with tolerance", 0, 137, 103, "MS Shell Dlg", 8, kItems746};

} // namespace

// --- OneParamDateTime ---

OneParamDateTime::OneParamDateTime(double time, const QString& caption, QWidget* parent)
    : Dialog(&kTemplate578, parent), m_Time(time), m_Caption(caption) {}

OneParamDateTime::~OneParamDateTime() = default;

bool OneParamDateTime::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    auto* date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_ONE_DATE));
    auto* time = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_ONE_TIME));
    SetDateTimePickerFormats(date, time);
    SetDateTimePickers(date, time, m_Time);
    return true;
}

void OneParamDateTime::OnOK() {
    SYSTEMTIME st = GetDateTimeFromPickers(qobject_cast<QDateEdit*>(GetDlgItem(IDC_ONE_DATE)),
                                           qobject_cast<QTimeEdit*>(GetDlgItem(IDC_ONE_TIME)));
    st.wDayOfWeek = 0;
    m_Time = SystemTimeToMs(st);
    EndDialog(IDOK);
}

// --- DateTimeTolerDlg ---

namespace {

// The count is shown and kept as a 32-bit whole number: a value that is not finite or does not
// fit is never cast.
bool FitsToleranceCount(double value) {
    // Truncation comes before the comparison because the cast in OnInitDialog truncates as well:
    // 2147483647.9 passes as 2147483647, 2147483648 does not.
    return std::isfinite(value) && std::trunc(value) >= double(std::numeric_limits<int32_t>::min()) &&
           std::trunc(value) <= double(std::numeric_limits<int32_t>::max());
}

} // namespace

DateTimeTolerDlg::DateTimeTolerDlg(double time, double tolerance, int32_t unit, QWidget* parent)
    : Dialog(&kTemplate746, parent), m_InitTime(time), m_InitTolerance(tolerance), m_InitUnit(unit) {}

DateTimeTolerDlg::~DateTimeTolerDlg() = default;

// Works on the results of OnOK, not on the starting values: until an OK is accepted, count and
// unit are both still 0.
double DateTimeTolerDlg::GetToleranceMs() const {
    return PeriodToMs(m_Tolerance, PeriodUnit(m_Unit));
}

bool DateTimeTolerDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // OnOK uses these pointers again, so the ids and control kinds of kItems746 must go with the
    // casts, which give null for another class.
    m_Date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_TOL_DATE));
    m_TimeOfDay = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TOL_TIME));
    m_ToleranceEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_TOL_COUNT));
    m_UnitList = qobject_cast<QComboBox*>(GetDlgItem(IDC_TOL_UNIT));

    SetWindowText(g_strCommon.SetGapRef);
    SetDialogItemText(this, IDC_TOL_DATE_LABEL, g_strCommon.DateTime);
    SetDialogItemText(this, IDC_TOL_LABEL, g_strCommon.Tolerance);
    SetDateTimePickerFormats(m_Date, m_TimeOfDay);
    SetDateTimePickers(m_Date, m_TimeOfDay, m_InitTime);
    // A stored value that does not fit leaves the field empty: OK then asks for a valid one.
    m_ToleranceEdit->setText(FitsToleranceCount(m_InitTolerance)
                                 ? FormatIntGrouped(int32_t(std::trunc(m_InitTolerance)))
                                 : QString());

    // Each item carries its unit as data, so the list order is free. A starting unit outside these
    // four makes findData return -1, which leaves nothing selected, and OnOK then stores 0.
    m_UnitList->addItem(g_strCommon.seconds, int(PeriodSecond));
    m_UnitList->addItem(g_strCommon.minutes, int(PeriodMinute));
    m_UnitList->addItem(g_strCommon.hours2, int(PeriodHour));
    m_UnitList->addItem(g_strCommon.dayss, int(PeriodDay));
    SetComboSelection(m_UnitList, m_UnitList->findData(m_InitUnit));

    // With its text selected, the count is replaced by typing; false reports that the focus was
    // set here.
    m_ToleranceEdit->selectAll();
    m_ToleranceEdit->setFocus(Qt::OtherFocusReason);
    return false;
}

void DateTimeTolerDlg::OnOK() {
    m_Time = GetDateTimePickersMs(m_Date, m_TimeOfDay);
    const QString text = m_ToleranceEdit->text();
    if (!text.isEmpty()) {
        const double tolerance = TextToDouble(text);
        // Zero is accepted. A value such as -5 or 3000000000 falls through to the message, and the
        // dialog stays open because EndDialog is not reached.
        if (tolerance >= 0 && FitsToleranceCount(tolerance)) {
            // The truncation inside the check is for the range alone; the count is stored as
            // TextToDouble gave it.
            m_Tolerance = tolerance;
            m_Unit = m_UnitList->currentIndex() >= 0 ? m_UnitList->currentData().toInt() : 0;
            EndDialog(IDOK);
            return;
        }
    }
    ShowMessageBox(this, g_strOneParDlg.Msg_TltMstPosNum, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}
