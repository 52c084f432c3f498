/*
 * Lets the user choose how the reference date is set and turns the choice into a mode number and a
 * SYSTEMTIME. OnInitDialog finds the controls, puts both pickers on today and selects the last
 * reading; clicks on the radio buttons go to UpdatePickers, which enables the picker of the
 * selected button. OnOK stores the mode and date that GetChoice returns, so GetChoice reflects the
 * controls only after OK.
 */
#include "advisor/DateEditDlg.h"

#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPellan.h"

#include <QDateEdit>
#include <QRadioButton>

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

constexpr DialogItem kItems17148[] = {
    {IDOK, ControlKind::PushButton, kShown | BS_DEFPUSHBUTTON, 33, 56, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kShown, 88, 56, 50, 14, "Cancel"},
    {DateEditDlg::IDC_BEFORE_DATE, ControlKind::DateTime, kShown, 113, 22, 51, 15, ""},
    {DateEditDlg::IDC_LAST, ControlKind::RadioButton, kShown | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 157, 10,
     "Last reading"},
    {DateEditDlg::IDC_BEFORE, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 7, 24, 103, 10,
     "Last reading before"},
    {DateEditDlg::IDC_EXACT, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 7, 41, 103, 10,
     "Exact date"},
    {DateEditDlg::IDC_EXACT_DATE, ControlKind::DateTime, kShown, 113, 38, 51, 15, ""},
};
constexpr DialogTemplate kTemplate17148{"Set actual date", 0, 171, 77, "MS Shell Dlg", 8, kItems17148};

} // namespace

BEGIN_MESSAGE_MAP(DateEditDlg, Dialog)
ON_BN_CLICKED(DateEditDlg::IDC_LAST, UpdatePickers)
ON_BN_CLICKED(DateEditDlg::IDC_BEFORE, UpdatePickers)
ON_BN_CLICKED(DateEditDlg::IDC_EXACT, UpdatePickers)
END_MESSAGE_MAP()

DateEditDlg::DateEditDlg(QWidget* parent) : Dialog(&kTemplate17148, parent) {}

bool DateEditDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_pLast = qobject_cast<QRadioButton*>(GetDlgItem(IDC_LAST));
    m_pBefore = qobject_cast<QRadioButton*>(GetDlgItem(IDC_BEFORE));
    m_pExact = qobject_cast<QRadioButton*>(GetDlgItem(IDC_EXACT));
    m_pBeforeDate = qobject_cast<QDateEdit*>(GetDlgItem(IDC_BEFORE_DATE));
    m_pExactDate = qobject_cast<QDateEdit*>(GetDlgItem(IDC_EXACT_DATE));
    // Taken once, so the date shown at first and the time of day added in PickedDate come from the
    // same moment, even if midnight passes while the dialog is open.
    GetLocalSystemTime(m_Opened);
    const QDate today(m_Opened.wYear, m_Opened.wMonth, m_Opened.wDay);
    for (QDateEdit* picker : {m_pBeforeDate, m_pExactDate})
        if (picker) {
            picker->setCalendarPopup(true);
            picker->setDate(today);
        }
    if (m_pLast)
        m_pLast->setChecked(true);
    setWindowTitle(g_strPellan.DateDlgCaption);
    SetWindowTextOf(m_pLast, g_strPellan.DateDlg_LastReading);
    SetWindowTextOf(m_pBefore, g_strPellan.DateDlg_LastBefore);
    SetWindowTextOf(m_pExact, g_strPellan.DateDlg_ExactDate);
    SetWindowTextOf(GetDlgItem(IDOK), g_strCommon.OK);
    SetWindowTextOf(GetDlgItem(IDCANCEL), g_strCommon.Cancel);
    FitPickersToDates();
    UpdatePickers();
    return true;
}

// The pickers stand at the dialog's right margin; one narrower than its date at the dialog's
// font widens to the right, and the dialog with it.
void DateEditDlg::FitPickersToDates() {
    int grow = 0;
    for (QDateEdit* picker : {m_pBeforeDate, m_pExactDate})
        if (picker)
            grow = std::max(grow, picker->sizeHint().width() - picker->width());
    if (grow <= 0)
        return;
    setFixedSize(width() + grow, height());
    for (QDateEdit* picker : {m_pBeforeDate, m_pExactDate})
        if (picker)
            picker->resize(picker->width() + grow, picker->height());
}

void DateEditDlg::UpdatePickers() {
    if (m_pBeforeDate)
        m_pBeforeDate->setEnabled(m_pBefore && m_pBefore->isChecked());
    if (m_pExactDate)
        m_pExactDate->setEnabled(m_pExact && m_pExact->isChecked());
}

// Joins the picked day with the time of day at opening: 2 March picked in a dialog opened at 14:35
// gives 2 March, 14:35. Without a picker the opening moment itself is returned.
SYSTEMTIME DateEditDlg::PickedDate(QDateEdit* picker) const {
    SYSTEMTIME st = m_Opened;
    if (picker) {
        const QDate d = picker->date();
        SYSTEMTIME day{};
        day.wYear = uint16_t(d.year());
        day.wMonth = uint16_t(d.month());
        day.wDay = uint16_t(d.day());
        st = CombineDateAndTime(day, m_Opened);
    }
    return st;
}

void DateEditDlg::OnOK() {
    if (m_pLast && m_pLast->isChecked()) {
        // Mode 0 leaves m_Date as it was, all zero at first, so a reader has to look at the mode
        // before the date.
        m_nMode = 0;
    } else if (m_pBefore && m_pBefore->isChecked()) {
        m_nMode = 1;
        m_Date = PickedDate(m_pBeforeDate);
    } else if (m_pExact && m_pExact->isChecked()) {
        m_nMode = 2;
        m_Date = PickedDate(m_pExactDate);
    }
    Dialog::EndDialog(IDOK);
}
