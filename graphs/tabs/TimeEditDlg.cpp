// "Set Time": the date of one picker with the time of day of the other.
#include "graphs/tabs/TimeEditDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/ProgramTime.h"
#include "platform/ui/DialogTemplate.h"

#include <QDateEdit>
#include <QTimeEdit>

using namespace platform::ui;

namespace {

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

// The ids are what DatePicker and TimePicker look up, so both places must agree. DTS_TIMEFORMAT
// marks the second picker as the one for the time of day.
constexpr DialogItem kItems[] = {
    {TimeEditDlg::IDC_DATE, ControlKind::DateTime, kTab, 7, 7, 51, 15, ""},
    {TimeEditDlg::IDC_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 63, 7, 46, 15, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 121, 7, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 178, 7, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Set Time", 0, 235, 30, "MS Shell Dlg", 8, kItems};

} // namespace

TimeEditDlg::TimeEditDlg(QWidget* parent) : Dialog(&kTemplate, parent) {}

// Null if the control is absent or is not a QDateEdit.
QDateEdit* TimeEditDlg::DatePicker() const {
    return qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE));
}

QTimeEdit* TimeEditDlg::TimePicker() const {
    return qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME));
}

bool TimeEditDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    QDateEdit* date = DatePicker();
    QTimeEdit* timeOfDay = TimePicker();
    SetDateTimePickerFormats(date, timeOfDay);
    // The century date: the year with all its digits.
    QString format = date->displayFormat();
    // The check is needed because replacing "yy" in a format that already has "yyyy" would double
    // it to eight letters; "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    date->setDisplayFormat(format);
    // The caller sets time before DoModal, as CTabTime::Edit does, and the pickers start from it.
    SetDateTimePickers(date, timeOfDay, SystemTimeToMs(time));
    return true;
}

void TimeEditDlg::OnOK() {
    const SYSTEMTIME chosen = GetDateTimeFromPickers(DatePicker(), TimePicker());
    // The pickers' values reach time only here, so Cancel leaves the caller's value as it was.
    time.wYear = chosen.wYear;
    time.wMonth = chosen.wMonth;
    time.wDayOfWeek = chosen.wDayOfWeek;
    time.wDay = chosen.wDay;
    time.wHour = chosen.wHour;
    time.wMinute = chosen.wMinute;
    time.wSecond = chosen.wSecond;
    time.wMilliseconds = chosen.wMilliseconds;
    EndDialog(IDOK);
}
