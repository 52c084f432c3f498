/*
 * Edits a copy of a report filter and hands it back through GetFilter. OnInitDialog puts the
 * texts, numbers, check marks and dates into the controls, then greys what the chosen interval
 * kind does not use. The kind runs through the whole class as 1 for the last readings, 2 for the
 * last days and 3 for a date interval. Clicks on the radio buttons and on From and To change no
 * data; they redo the greying through EnableByKind and EnableDateControls. OnOK reads the controls
 * back into m_Filter, so a dialog left any other way still holds the filter it was given.
 */
#include "app/dbtools/PureDelvanFilterDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrHTML_Protocol.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr int IDC_READINGS_GROUP = 1977;
constexpr int IDC_READINGS = 1978;
constexpr int IDC_INTERVAL_GROUP = 1989;
constexpr int IDC_LAST_READ = 1942;
constexpr int IDC_LAST_DAYS = 1832;
constexpr int IDC_DAYS = 1833;
constexpr int IDC_DATE_INT = 1795;
constexpr int IDC_FROM = 1601;
constexpr int IDC_FROM_DATE = 1496;
constexpr int IDC_FROM_TIME = 1501;
constexpr int IDC_TO = 1271;
constexpr int IDC_TO_DATE = 1497;
constexpr int IDC_TO_TIME = 1499;
constexpr int IDC_COLUMNS_GROUP = 1983;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

// The column boxes in the order OK appends their codes.
struct ColumnBox {
    int id;
    int32_t code;
};
// The order matters, because OnOK walks this table and the codes land in the filter in the same
// order. Ticking 1639, 2148 and 1482 gives the columns 0, 4, 2. The codes do not follow the ids:
// 2150 carries 7 and 2151 carries 6.
constexpr ColumnBox kColumnBoxes[] = {{1639, 0}, {2153, 1}, {2147, 3}, {2148, 4}, {2149, 5},
                                      {2150, 7}, {2151, 6}, {2152, 8}, {1482, 2}};

// 1639 and 2153 are disabled here and nothing below enables them, so their check marks come from
// the filter alone and go back unchanged.
constexpr DialogItem kItems[] = {
    {IDC_READINGS_GROUP, ControlKind::GroupBox, kShown, 7, 7, 208, 35, "Max. Number of Disp. Readings"},
    {IDC_READINGS, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 14, 20, 56, 14, ""},
    {IDC_INTERVAL_GROUP, ControlKind::GroupBox, kShown, 7, 47, 208, 142, "Interval"},
    {IDC_LAST_READ, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 60, 66, 10,
     "Last Readings"},
    {IDC_LAST_DAYS, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 14, 83, 53, 10, "Last Days"},
    {IDC_DAYS, ControlKind::Edit, kTab | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, 25, 95, 56, 14, ""},
    {IDC_DATE_INT, ControlKind::RadioButton, kShown | WS_GROUP | BS_AUTORADIOBUTTON, 14, 121, 64, 10,
     "Date interval"},
    {IDC_FROM, ControlKind::CheckBox, kCheck | WS_GROUP, 25, 133, 40, 10, "From"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 25, 146, 86, 15, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 25, 164, 86, 15, ""},
    {IDC_TO, ControlKind::CheckBox, kCheck, 119, 133, 32, 10, "To"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 119, 146, 86, 15, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 119, 164, 86, 15, ""},
    {IDC_COLUMNS_GROUP, ControlKind::GroupBox, kShown, 224, 7, 118, 182, "Columns"},
    {1639, ControlKind::CheckBox, kCheck | WS_DISABLED, 233, 20, 98, 10, "Name"},
    {2153, ControlKind::CheckBox, kCheck | WS_DISABLED, 233, 38, 98, 10, "Date/Time"},
    {2147, ControlKind::CheckBox, kCheck, 233, 56, 98, 10, "Machine"},
    {2148, ControlKind::CheckBox, kCheck, 233, 74, 98, 10, "Bearing"},
    {2149, ControlKind::CheckBox, kCheck, 233, 92, 98, 10, "Unbalance"},
    {2150, ControlKind::CheckBox, kCheck, 233, 110, 98, 10, "Looseness"},
    {2151, ControlKind::CheckBox, kCheck, 233, 128, 98, 10, "Misalignment"},
    {2152, ControlKind::CheckBox, kCheck, 233, 146, 98, 10, "Other"},
    {1482, ControlKind::CheckBox, kCheck, 233, 164, 98, 10, "Speed"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 236, 201, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 292, 201, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Delvan Report", 0, 349, 222, "MS Shell Dlg", 8, kItems};

// Check boxes and radio buttons share this base class, so one lookup serves both. The result is
// null when the id belongs to no button.
QAbstractButton* Button(const Dialog* dialog, int id) {
    return qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
}

bool Checked(const Dialog* dialog, int id) {
    return IsButtonChecked(Button(dialog, id));
}

// Milliseconds set to zero.
double TruncateToSecond(double ms) {
    // Floor goes to the earlier second on both sides of zero: 61999 gives 61000 and -1 gives
    // -1000.
    return std::floor(ms / 1000.0) * 1000.0;
}

// Joins a date picker and its time picker into one time in whole seconds; OnOK uses it for both
// ends of the interval.
double PickersMs(const Dialog* dialog, int dateId, int timeId) {
    const double ms = GetDateTimePickersMs(qobject_cast<QDateEdit*>(dialog->GetDlgItem(dateId)),
                                           qobject_cast<QTimeEdit*>(dialog->GetDlgItem(timeId)));
    return TruncateToSecond(ms);
}

} // namespace

PureDelvanFilterDlg::PureDelvanFilterDlg(DelvanReportFilter filter, QWidget* parent)
    : Dialog(&kTemplate, parent), m_Filter(std::move(filter)) {}

PureDelvanFilterDlg::~PureDelvanFilterDlg() = default;

// From and To share a handler because EnableDateControls looks at both boxes each time.
BEGIN_MESSAGE_MAP(PureDelvanFilterDlg, Dialog)
ON_BN_CLICKED(IDC_LAST_READ, OnLastReadings)
ON_BN_CLICKED(IDC_LAST_DAYS, OnLastDays)
ON_BN_CLICKED(IDC_DATE_INT, OnDateInterval)
ON_BN_CLICKED(IDC_FROM, OnFromTo)
ON_BN_CLICKED(IDC_TO, OnFromTo)
END_MESSAGE_MAP()

bool PureDelvanFilterDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strHTML_Protocol.Report_PureDelvan);
    // These replace the English texts of the template; OK and Cancel are not in the list.
    const std::pair<int, QString> texts[] = {
        {IDC_READINGS_GROUP, g_strHTML_Protocol.MaxReadCnt},
        {IDC_INTERVAL_GROUP, g_strCommon.Interval},
        {IDC_LAST_READ, g_strHTML_Protocol.LastRead},
        {IDC_LAST_DAYS, g_strHTML_Protocol.LastDays},
        {IDC_DATE_INT, g_strCommon.DateInt},
        {IDC_FROM, g_strCommon.From},
        {IDC_TO, g_strCommon.To},
        {IDC_COLUMNS_GROUP, g_strCommon.Columns},
        {1639, g_strCommon.Name},
        {2153, g_strCommon.DateTime},
        {2147, g_strDelvan.Machine},
        {2148, g_strDelvan.Bearing},
        {2149, g_strDelvan.Unbalance},
        {2150, g_strDelvan.Looseness},
        {2151, g_strDelvan.Misalignment},
        {2152, g_strDelvan.Other},
        {1482, g_strCommon.Speed},
    };
    for (const auto& [id, text] : texts)
        SetDialogItemText(this, id, text);
    SetDateTimePickerFormats(qobject_cast<QDateEdit*>(GetDlgItem(IDC_FROM_DATE)),
                             qobject_cast<QTimeEdit*>(GetDlgItem(IDC_FROM_TIME)));
    SetDateTimePickerFormats(qobject_cast<QDateEdit*>(GetDlgItem(IDC_TO_DATE)),
                             qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TO_TIME)));

    SetDialogItemText(this, IDC_READINGS, FormatIntGrouped(m_Filter.maxReadings));
    SetDialogItemText(this, IDC_DAYS, FormatIntGrouped(m_Filter.lastDays));
    // Each button is compared with the kind on its own, so a kind of 0 leaves all three unchecked.
    SetButtonChecked(Button(this, IDC_LAST_READ), m_Filter.kind == 1);
    SetButtonChecked(Button(this, IDC_LAST_DAYS), m_Filter.kind == 2);
    SetButtonChecked(Button(this, IDC_DATE_INT), m_Filter.kind == 3);
    // An open end is stored as -DBL_MAX or DBL_MAX. Such an end leaves its box unticked and its
    // pickers untouched, since the extreme value is no date to show.
    const bool fromSet = m_Filter.from > -DBL_MAX;
    const bool toSet = m_Filter.to < DBL_MAX;
    SetButtonChecked(Button(this, IDC_FROM), fromSet);
    SetButtonChecked(Button(this, IDC_TO), toSet);
    if (fromSet)
        SetDateTimePickers(qobject_cast<QDateEdit*>(GetDlgItem(IDC_FROM_DATE)),
                           qobject_cast<QTimeEdit*>(GetDlgItem(IDC_FROM_TIME)), m_Filter.from);
    if (toSet)
        SetDateTimePickers(qobject_cast<QDateEdit*>(GetDlgItem(IDC_TO_DATE)),
                           qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TO_TIME)), m_Filter.to);
    // A code without a box in the table shows nowhere and is gone after OK, which rebuilds the
    // list from the boxes.
    for (const ColumnBox& box : kColumnBoxes)
        SetButtonChecked(Button(this, box.id), std::find(m_Filter.columns.begin(), m_Filter.columns.end(),
                                                         box.code) != m_Filter.columns.end());
    // Must follow the check marks above, because EnableDateControls reads the From and To boxes to
    // decide about the pickers.
    EnableByKind(m_Filter.kind);
    return true;
}

void PureDelvanFilterDlg::EnableByKind(int kind) {
    // A filter without a valid kind leaves the controls as the template made them, with the day
    // and date fields enabled.
    if (kind < 1 || kind > 3)
        return;
    // Kind 1 needs neither field and so turns off both the day count and the dates.
    EnableDialogItem(this, IDC_DAYS, kind == 2);
    EnableDateControls(kind == 3);
}

void PureDelvanFilterDlg::EnableDateControls(bool on) {
    EnableDialogItem(this, IDC_FROM, on);
    EnableDialogItem(this, IDC_TO, on);
    // A picker pair needs the date interval and its own box. Greying leaves the From and To ticks
    // alone, so going to another kind and back brings the same pickers to life again.
    const bool from = on && Checked(this, IDC_FROM);
    const bool to = on && Checked(this, IDC_TO);
    EnableDialogItem(this, IDC_FROM_DATE, from);
    EnableDialogItem(this, IDC_FROM_TIME, from);
    EnableDialogItem(this, IDC_TO_DATE, to);
    EnableDialogItem(this, IDC_TO_TIME, to);
}

void PureDelvanFilterDlg::OnLastReadings() {
    EnableByKind(1);
}

void PureDelvanFilterDlg::OnLastDays() {
    EnableByKind(2);
}

void PureDelvanFilterDlg::OnDateInterval() {
    EnableByKind(3);
}

void PureDelvanFilterDlg::OnFromTo() {
    // The boxes can be clicked just while they are enabled, so the date part is taken as on.
    EnableDateControls(true);
}

// Reads every input, greyed or not: with kind 2 and From ticked, the from limit is stored as well.
// Users of the filter must therefore go by its kind to know which values count.
void PureDelvanFilterDlg::OnOK() {
    QString text;
    GetDialogItemText(this, IDC_READINGS, text);
    m_Filter.maxReadings = TextToInt(text);
    GetDialogItemText(this, IDC_DAYS, text);
    m_Filter.lastDays = TextToInt(text);
    // The first checked button in this order decides, and 0 stands for none.
    m_Filter.kind = Checked(this, IDC_LAST_READ)   ? 1
                    : Checked(this, IDC_LAST_DAYS) ? 2
                    : Checked(this, IDC_DATE_INT)  ? 3
                                                   : 0;
    // An unticked box writes the same extreme value that OnInitDialog tests for, so an open end
    // survives a round trip through the dialog.
    m_Filter.from = Checked(this, IDC_FROM) ? PickersMs(this, IDC_FROM_DATE, IDC_FROM_TIME) : -DBL_MAX;
    m_Filter.to = Checked(this, IDC_TO) ? PickersMs(this, IDC_TO_DATE, IDC_TO_TIME) : DBL_MAX;
    // Without the clear, the ticked codes would be added to those the dialog was opened with.
    m_Filter.columns.clear();
    for (const ColumnBox& box : kColumnBoxes)
        if (Checked(this, box.id))
            m_Filter.columns.push_back(box.code);
    // Comes last so that m_Filter is complete when the modal call returns to the caller.
    EndDialog(IDOK);
}
