/*
 * Lets the user set up the basic report in a main dialog with two helpers, one for the column
 * order and one for the alarm levels to show. On opening, the main dialog loads m_Settings from
 * the global user settings and the level lists from the database, then fills its controls. OK
 * reads the controls into a fresh settings object, validates it and only then writes it to the
 * global settings and saves them. A new column order waits in m_Settings for that OK, whereas the
 * alarm selection goes to the database as soon as its own dialog is confirmed.
 */
#include "app/dbtools/BasicReportDlgs.h"

#include "app/dbtools/InfoSaveMessage.h"
#include "app/dbtools/ReportColumn.h"
#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrNotes.h"
#include "core/texts/StrTreeDlg.h"
#include "database/I_Db.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>

#include <algorithm>
#include <set>

using namespace platform::ui;

namespace {

constexpr int IDC_READINGS_GROUP = 1977;
constexpr int IDC_READINGS = 1978;
constexpr int IDC_FORMAT_GROUP = 1991;
constexpr int IDC_ROWS = 1265;
constexpr int IDC_COLUMNS = 1266;
constexpr int IDC_INTERVAL_GROUP = 1989;
constexpr int IDC_LAST_READ = 1942;
constexpr int IDC_LAST_DAYS = 1832;
constexpr int IDC_LAST_DAYS_EDIT = 1833;
constexpr int IDC_DATE_INT = 1795;
constexpr int IDC_FROM = 1601;
constexpr int IDC_FROM_DATE = 1496;
constexpr int IDC_FROM_TIME = 1501;
constexpr int IDC_TO = 1271;
constexpr int IDC_TO_DATE = 1497;
constexpr int IDC_TO_TIME = 1499;
constexpr int IDC_COLUMNS_GROUP = 1983;
constexpr int IDC_OTHER_GROUP = 2253;
constexpr int IDC_UNDERCOLOUR = 2254;
constexpr int IDC_OPEN_BROWSER = 1272;
constexpr int IDC_MACHINE_IMAGE = 1273;
constexpr int IDC_COLUMNS_ORDER = 2257;
constexpr int IDC_ORDER_PREVIEW = 2256;
constexpr int IDC_SHOW_ALARMS = 2260;
constexpr int IDC_ALARMS_TEXT = 2261;

// The same control as the RC_PCT_LAST_PREV entry in kColumnBoxes; it has a name because
// UpdateEnables treats this column apart from the others.
constexpr int IDC_PCT_LAST_PREV = 1990;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
constexpr uint32_t kGroup = kShown;

// The column boxes from top to bottom with their codes.
struct ColumnBox {
    int id;
    int32_t code;
};
constexpr ColumnBox kColumnBoxes[] = {
    {1639, RC_NAME},          {1482, RC_DATETIME}, {1485, RC_DATE},         {1483, RC_VALUE},
    {1990, RC_PCT_LAST_PREV}, {1484, RC_UNIT},     {1487, RC_ALARM_LIMITS}, {1486, RC_OVER_ALARM},
    {1994, RC_FREQ_RANGE},    {1993, RC_DETECT},   {1995, RC_AVG},          {1640, RC_TYPE},
    {1992, RC_DB_ID},         {1988, RC_USER_ID},  {1489, RC_NOTE},
};
// The order in which OK appends the checked codes.
constexpr int32_t kReadOrder[] = {0, 1, 2, 11, 3, 5, 6, 12, 7, 8, 9, 10, 13, 14, 15};
// FillControls disables the boxes of these columns, so the user cannot change whether they are
// part of the report.
constexpr int32_t kFixedCodes[] = {RC_NAME, RC_VALUE, RC_UNIT};

constexpr DialogItem kItems[] = {
    {IDC_READINGS_GROUP, ControlKind::GroupBox, kGroup, 7, 7, 208, 35, "Max. Number of Disp. Readings"},
    {IDC_READINGS, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 14, 20, 56, 14, ""},
    {IDC_FORMAT_GROUP, ControlKind::GroupBox, kGroup, 7, 47, 208, 28, "Format"},
    {IDC_ROWS, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 16, 58, 64, 10, "Rows"},
    {IDC_COLUMNS, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 87, 58, 64, 10, "Columns"},
    {IDC_INTERVAL_GROUP, ControlKind::GroupBox, kGroup, 7, 80, 208, 142, "Interval"},
    {IDC_LAST_READ, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 93, 66, 10,
     "Last Readings"},
    {IDC_LAST_DAYS, ControlKind::RadioButton, kShown | BS_AUTORADIOBUTTON, 14, 116, 53, 10, "Last Days"},
    {IDC_LAST_DAYS_EDIT, ControlKind::Edit, kTab | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, 25, 128, 56, 14,
     ""},
    {IDC_DATE_INT, ControlKind::RadioButton, kShown | WS_GROUP | BS_AUTORADIOBUTTON, 14, 154, 64, 10,
     "Date interval"},
    {IDC_FROM, ControlKind::CheckBox, kCheck | WS_GROUP, 25, 166, 40, 10, "From"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 25, 179, 86, 15, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 25, 197, 86, 15, ""},
    {IDC_TO, ControlKind::CheckBox, kCheck, 119, 166, 32, 10, "To"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 119, 179, 86, 15, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 119, 197, 86, 15, ""},
    {IDC_COLUMNS_GROUP, ControlKind::GroupBox, kGroup, 224, 7, 118, 213, "Columns"},
    {1639, ControlKind::CheckBox, kCheck, 233, 20, 98, 10, "Name"},
    {1482, ControlKind::CheckBox, kCheck, 233, 33, 98, 10, "Date/Time"},
    {1485, ControlKind::CheckBox, kCheck, 233, 46, 98, 10, "Date"},
    {1483, ControlKind::CheckBox, kCheck, 233, 59, 98, 10, "Value"},
    {1990, ControlKind::CheckBox, kCheck, 233, 72, 98, 10, "% Last/Prev"},
    {1484, ControlKind::CheckBox, kCheck, 233, 85, 98, 10, "Unit"},
    {1487, ControlKind::CheckBox, kCheck, 233, 98, 98, 10, "Alarm Limits"},
    {1486, ControlKind::CheckBox, kCheck, 233, 111, 98, 10, "Over Alarm"},
    {1994, ControlKind::CheckBox, kCheck, 233, 124, 98, 10, "Freq. Range"},
    {1993, ControlKind::CheckBox, kCheck, 233, 137, 98, 10, "Detect Type"},
    {1995, ControlKind::CheckBox, kCheck, 233, 150, 98, 10, "Avg"},
    {1640, ControlKind::CheckBox, kCheck, 233, 163, 98, 10, "Measurement Parameters"},
    {1992, ControlKind::CheckBox, kCheck, 233, 176, 98, 10, "Db ID"},
    {1988, ControlKind::CheckBox, kCheck, 233, 189, 98, 10, "User Id"},
    {1489, ControlKind::CheckBox, kCheck, 233, 202, 98, 10, "Note"},
    {IDC_OTHER_GROUP, ControlKind::GroupBox, kGroup, 7, 226, 208, 58, "Other"},
    {IDC_UNDERCOLOUR, ControlKind::CheckBox, kCheck, 15, 239, 86, 10, "Undercolour Alarm"},
    {IDC_OPEN_BROWSER, ControlKind::CheckBox, kCheck, 15, 253, 93, 10, "Open in Browser"},
    {IDC_MACHINE_IMAGE, ControlKind::CheckBox, kCheck, 15, 267, 101, 10, "Insert Image of Machine"},
    {IDC_COLUMNS_ORDER, ControlKind::PushButton, kTab, 224, 229, 74, 14, "Columns Order"},
    {IDC_ORDER_PREVIEW, ControlKind::Static, kShown | SS_LEFT, 224, 247, 118, 57, ""},
    {IDC_SHOW_ALARMS, ControlKind::PushButton, kTab, 7, 288, 70, 14, "Show Alarm Limits"},
    {IDC_ALARMS_TEXT, ControlKind::Static, kShown | SS_LEFT, 9, 306, 256, 8, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 236, 320, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 292, 320, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Settings of Basic Report", 0, 349, 341, "MS Shell Dlg", 8, kItems};

constexpr int IDC_SORT_LIST = 1037;
constexpr int IDC_SORT_UP = 2258;
constexpr int IDC_SORT_DOWN = 1057;
constexpr DialogItem kSortItems[] = {
    {IDC_SORT_UP, ControlKind::PushButton, kTab, 122, 7, 16, 14, "\u2191"},
    {IDC_SORT_DOWN, ControlKind::PushButton, kTab, 141, 7, 16, 14, "\u2193"},
    {IDC_SORT_LIST, ControlKind::ListBox, kTab | WS_BORDER | WS_VSCROLL, 7, 25, 150, 146, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 52, 183, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 106, 183, 50, 14, "Cancel"},
};
constexpr DialogTemplate kSortTemplate{"Columns Order", 0, 164, 204, "MS Shell Dlg", 8, kSortItems};

constexpr int IDC_HIDE_LABEL = 2264;
constexpr int IDC_SHOW_LABEL = 2265;
constexpr int IDC_HIDDEN_LIST = 1002;
constexpr int IDC_DISPLAYED_LIST = 2262;
// Shares its number with IDC_SORT_DOWN. That works because each dialog looks up controls among its
// own items; an id has to be unique only within one template.
constexpr int IDC_TO_DISPLAYED = 1057;
constexpr int IDC_TO_HIDDEN = 2263;
constexpr DialogItem kAlarmItems[] = {
    {IDC_HIDE_LABEL, ControlKind::Static, kShown | SS_LEFT, 7, 7, 92, 8, "Hide"},
    {IDC_SHOW_LABEL, ControlKind::Static, kShown | SS_LEFT, 132, 7, 92, 8, "Show"},
    {IDC_HIDDEN_LIST, ControlKind::ListBox, kTab | WS_BORDER | WS_VSCROLL, 7, 19, 92, 112, ""},
    {IDC_TO_DISPLAYED, ControlKind::PushButton, kTab, 103, 59, 23, 14, "\u2192"},
    {IDC_TO_HIDDEN, ControlKind::PushButton, kTab, 103, 79, 23, 14, "\u2190"},
    {IDC_DISPLAYED_LIST, ControlKind::ListBox, kTab | WS_BORDER | WS_VSCROLL, 132, 19, 92, 112, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 119, 142, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 174, 142, 50, 14, "Cancel"},
};
constexpr DialogTemplate kAlarmTemplate{"Show Alarm Limits", 0, 231, 163, "MS Shell Dlg", 8, kAlarmItems};

// One day in milliseconds, 24 * 60 * 60 * 1000, the unit of the interval bounds.
constexpr double kDayMs = 86'400'000.0;

// Gives null both for an id without a control and for a control of another class, so a wrong
// template kind shows up as a null pointer here.
template <class T> T* ItemOf(const Dialog* dialog, int id) {
    return qobject_cast<T*>(dialog->GetDlgItem(id));
}

bool Checked(const Dialog* dialog, int id) {
    return IsButtonChecked(ItemOf<QAbstractButton>(dialog, id));
}

void Check(Dialog* dialog, int id, bool checked) {
    if (auto* button = ItemOf<QAbstractButton>(dialog, id))
        SetButtonChecked(button, checked);
}

// The texts each followed by ", ", with the trailing run of commas and blanks cut off.
QString JoinedList(const QStringList& texts) {
    // "Name" and "Unit" become "Name, Unit, " and are cut to "Name, Unit". The cut takes every
    // comma and blank at the end, so empty texts at the end vanish as well, and a list of nothing
    // but empty texts gives an empty string.
    QString joined;
    for (const QString& text : texts)
        joined += text + QStringLiteral(", ");
    qsizetype end = joined.size();
    while (end > 0 && (joined[end - 1] == QLatin1Char(',') || joined[end - 1] == QLatin1Char(' ')))
        --end;
    joined.truncate(end);
    return joined;
}

void SetButtonsOkCancel(Dialog* dialog) {
    if (QWidget* ok = dialog->GetDlgItem(IDOK))
        SetWindowTextOf(ok, g_strCommon.OK);
    if (QWidget* cancel = dialog->GetDlgItem(IDCANCEL))
        SetWindowTextOf(cancel, g_strCommon.Cancel);
}

// The level's id travels with the line as user data, which lets MoveLevel check that a line and
// its vector entry belong together. The list widget owns the item once it is inserted.
void AddLevelLine(QListWidget* box, int row, const SeverityRec& level) {
    auto* item = new QListWidgetItem(level.Name);
    item->setData(Qt::UserRole, level.Id);
    box->insertItem(row, item);
}

// Levels of equal severity keep their relative order. MoveLevel searches for its insertion point
// on the assumption that the vectors are in this ascending order.
void SortBySeverity(std::vector<SeverityRec>& levels) {
    std::stable_sort(levels.begin(), levels.end(),
                     [](const SeverityRec& a, const SeverityRec& b) { return a.Severity < b.Severity; });
}

} // namespace

// ---------------------------------------------------------------------------------------

CSelColIntRepBaseDlg::CSelColIntRepBaseDlg(I_Db* db, QWidget* parent)
    : Dialog(&kTemplate, parent), m_pDb(db) {}

CSelColIntRepBaseDlg::~CSelColIntRepBaseDlg() = default;

// UpdateEnables hangs on both buttons of a choice, not only on the one it reads, because choosing
// Last Readings or Rows also changes what has to be enabled. A new control that UpdateEnables
// reads needs an entry here too.
BEGIN_MESSAGE_MAP(CSelColIntRepBaseDlg, Dialog)
ON_BN_CLICKED(IDC_LAST_READ, UpdateEnables)
ON_BN_CLICKED(IDC_LAST_DAYS, UpdateEnables)
ON_BN_CLICKED(IDC_DATE_INT, UpdateEnables)
ON_BN_CLICKED(IDC_FROM, UpdateEnables)
ON_BN_CLICKED(IDC_TO, UpdateEnables)
ON_BN_CLICKED(IDC_ROWS, UpdateEnables)
ON_BN_CLICKED(IDC_COLUMNS, UpdateEnables)
ON_BN_CLICKED(IDC_COLUMNS_ORDER, OnColumnsOrder)
ON_BN_CLICKED(IDC_SHOW_ALARMS, OnShowAlarms)
END_MESSAGE_MAP()

bool CSelColIntRepBaseDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strHTML_Protocol.BaseRepSett);
    // Replaces the English template labels with the texts of the program's language. An item
    // missing from this table keeps its template text.
    const std::pair<int, QString> texts[] = {
        {IDC_READINGS_GROUP, g_strHTML_Protocol.MaxReadCnt},
        {IDC_FORMAT_GROUP, g_strCommon.Format},
        {IDC_ROWS, g_strCommon.Rows},
        {IDC_COLUMNS, g_strCommon.Columns},
        {IDC_INTERVAL_GROUP, g_strCommon.Interval},
        {IDC_LAST_READ, g_strHTML_Protocol.LastRead},
        {IDC_LAST_DAYS, g_strHTML_Protocol.LastDays},
        {IDC_DATE_INT, g_strCommon.DateInt},
        {IDC_FROM, g_strCommon.From},
        {IDC_TO, g_strCommon.To},
        {IDC_COLUMNS_GROUP, g_strCommon.Columns},
        {IDC_OTHER_GROUP, g_strCommon.Other},
        {IDC_UNDERCOLOUR, g_strCommon.AlrmUndrClr},
        {IDC_OPEN_BROWSER, g_strCommon.OpenInBrowser},
        {IDC_MACHINE_IMAGE, g_strCommon.MachineImage},
        {IDC_COLUMNS_ORDER, g_strCommon.ColumnsOrder},
        {IDC_SHOW_ALARMS, g_strCommon.ShowAlarms},
        {1639, g_strCommon.Name},
        {1482, g_strCommon.DateTime},
        {1485, g_strCommon.Date},
        {1483, g_strCommon.Value},
        {1990, g_strHTML_Protocol.Alarm_PctLastPrev},
        {1484, g_strCommon.Unit},
        {1487, g_strCommon.AlarmLimits},
        {1486, g_strCommon.OverAlarm},
        {1994, g_strCommon.FreqRangeShort},
        {1993, g_strCommon.DetectType},
        {1995, g_strCommon.AVG},
        {1640, g_strCommon.MeasParams},
        {1992, g_strCommon.DbID},
        {1988, g_strTreeDlg.UserID},
        {1489, g_strNotes.NotesColNote},
    };
    for (const auto& [id, text] : texts)
        SetDialogItemText(this, id, text);
    SetButtonsOkCancel(this);
    SetDateTimePickerFormats(ItemOf<QDateEdit>(this, IDC_FROM_DATE), ItemOf<QTimeEdit>(this, IDC_FROM_TIME));
    SetDateTimePickerFormats(ItemOf<QDateEdit>(this, IDC_TO_DATE), ItemOf<QTimeEdit>(this, IDC_TO_TIME));

    // The order matters: FillControls prints the column order and the displayed alarm levels, so
    // both must be loaded before it, and UpdateEnables derives its states from the boxes that
    // FillControls has just set.
    LoadSettings();
    BuildColumnOrder();
    LoadAlarmLists();
    FillControls(m_Settings);
    UpdateEnables();
    return true;
}

void CSelColIntRepBaseDlg::LoadSettings() {
    const cUserGlobalSettings& ini = g_UserGlobalSettings;
    const int32_t mode = ini.ReportBasicIntType;
    // A stored mode outside 1 to 3 falls back to 1, the last readings; 2 stands for the last days
    // and 3 for the date interval.
    m_Settings.mode = (mode == 1 || mode == 2 || mode == 3) ? mode : 1;
    m_Settings.readings = ini.ReportBasicMaxRead;
    m_Settings.lastDays = ini.ReportBasicLastNDay;
    m_Settings.from = ini.ReportBasicInterval.start;
    m_Settings.to = ini.ReportBasicInterval.end;
    IntList columns;
    ini.GetReportBasicCols(columns);
    // With no stored columns m_Settings keeps the columns it already holds, so the report does not
    // start out empty.
    if (!columns.empty())
        m_Settings.columns = columns;
    m_Settings.format = ini.ReportBasicFmtTyp;
    m_Settings.undercolourAlarms = ini.ReportBasicAlrmUndClr != 0;
    m_Settings.openInBrowser = ini.ReportBasicOpenBrowser != 0;
    m_Settings.insertMachineImage = ini.ReportBasicMachImg != 0;
}

// Takes the stored order first and appends each default code it lacks, so a column unknown to an
// older stored order still gets a place. If the default were 0, 1, 3, 5 and the stored order 3, 0,
// the result would be 3, 0, 1, 5.
void CSelColIntRepBaseDlg::BuildColumnOrder() {
    IntList order;
    g_UserGlobalSettings.GetReportBasicColsOrd(order);
    for (int32_t code : DefaultReportColumnOrder())
        if (std::find(order.begin(), order.end(), code) == order.end())
            order.push_back(code);
    m_Settings.columnOrder = order;
}

void CSelColIntRepBaseDlg::LoadAlarmLists() {
    m_Hidden.clear();
    m_Displayed.clear();
    // Without a database both lists stay empty, and so does the alarm text in the dialog.
    if (!m_pDb)
        return;
    std::vector<SeverityRec> levels = m_pDb->GetSeverityLevels();
    // The level of ID 1 is the "no alarm" state, which no report shows.
    if (!levels.empty() && levels.front().Id == 1)
        std::erase_if(levels, [](const SeverityRec& level) { return level.Id == 1; });
    std::vector<int> stored;
    m_pDb->GetReportAlarmIds(stored);
    // Stored ids only select among the levels the database returned; an id that matches none of
    // them has no effect.
    const std::set<int> shown(stored.begin(), stored.end());
    for (const SeverityRec& level : levels)
        (shown.count(level.Id) ? m_Displayed : m_Hidden).push_back(level);
    // At least one level is to be shown. With levels 2, 3 and 4, a stored 3 gives 3 displayed and
    // 2 and 4 hidden; nothing stored, or only an unknown 9, displays all three. That fallback is
    // written to the database right away, even if the user then cancels the dialog.
    if (m_Displayed.empty()) {
        m_Hidden.clear();
        m_Displayed = levels;
        std::vector<int> ids;
        for (const SeverityRec& level : m_Displayed)
            ids.push_back(level.Id);
        m_pDb->SetReportAlarmIds(ids);
    }
}

// Shows the given settings without storing anything. ReadControls is its counterpart, so a setting
// added here has to be read back there, or OK would replace it with the default of a new settings
// object.
void CSelColIntRepBaseDlg::FillControls(const BasicReportSettings& s) {
    SetDialogItemText(this, IDC_READINGS, FormatIntGrouped(s.readings));
    Check(this, IDC_LAST_READ, s.mode == 1);
    Check(this, IDC_LAST_DAYS, s.mode == 2);
    Check(this, IDC_DATE_INT, s.mode != 1 && s.mode != 2);
    SetDialogItemText(this, IDC_LAST_DAYS_EDIT, FormatIntGrouped(s.lastDays));

    // An open end of the interval is stored as -DBL_MAX or DBL_MAX. Such a value is no date, so it
    // becomes an unchecked box here and must not reach the pickers.
    const bool fromSet = s.from != -DBL_MAX;
    const bool toSet = s.to != DBL_MAX;
    const double now = GetLocalTimeMs();
    // The pickers need a date even while their box is unchecked, so a missing bound is placed one
    // day from the one that is set. With only From set to 10 May 08:00, To shows 11 May 08:00;
    // with neither set, the pickers span the last 24 hours.
    double start = now - kDayMs;
    double end = now;
    if (fromSet && toSet) {
        start = s.from;
        end = s.to;
    } else if (fromSet) {
        start = s.from;
        end = s.from + kDayMs;
    } else if (toSet) {
        start = s.to - kDayMs;
        end = s.to;
    }
    SetDateTimePickers(ItemOf<QDateEdit>(this, IDC_FROM_DATE), ItemOf<QTimeEdit>(this, IDC_FROM_TIME), start);
    SetDateTimePickers(ItemOf<QDateEdit>(this, IDC_TO_DATE), ItemOf<QTimeEdit>(this, IDC_TO_TIME), end);
    Check(this, IDC_FROM, fromSet);
    Check(this, IDC_TO, toSet);

    for (const ColumnBox& box : kColumnBoxes) {
        Check(this, box.id, std::find(s.columns.begin(), s.columns.end(), box.code) != s.columns.end());
        if (std::find(std::begin(kFixedCodes), std::end(kFixedCodes), box.code) != std::end(kFixedCodes))
            EnableDialogItem(this, box.id, false);
    }
    // Format 2 means rows, and every other stored value is shown as columns.
    Check(this, IDC_ROWS, s.format == 2);
    Check(this, IDC_COLUMNS, s.format != 2);
    Check(this, IDC_UNDERCOLOUR, s.undercolourAlarms);
    Check(this, IDC_OPEN_BROWSER, s.openInBrowser);
    Check(this, IDC_MACHINE_IMAGE, s.insertMachineImage);
    UpdateColumnOrderText();
    UpdateAlarmsText();
}

// Recomputes all dependent states from the boxes as they stand, so it can run after any click and
// in any starting state. It changes no picker and no edit text.
void CSelColIntRepBaseDlg::UpdateEnables() {
    EnableDialogItem(this, IDC_LAST_DAYS_EDIT, Checked(this, IDC_LAST_DAYS));
    const bool interval = Checked(this, IDC_DATE_INT);
    // A bound can be edited only if the date interval is chosen and its own box is checked.
    // Choosing another mode greys the boxes but leaves their check marks, so they are back in
    // force when the user returns to the interval.
    const bool from = interval && Checked(this, IDC_FROM);
    const bool to = interval && Checked(this, IDC_TO);
    EnableDialogItem(this, IDC_FROM, interval);
    EnableDialogItem(this, IDC_TO, interval);
    EnableDialogItem(this, IDC_FROM_DATE, from);
    EnableDialogItem(this, IDC_FROM_TIME, from);
    EnableDialogItem(this, IDC_TO_DATE, to);
    EnableDialogItem(this, IDC_TO_TIME, to);
    // The percentage column exists only in the column format. Switching to rows clears its check
    // mark as well as disabling it, because ReadControls also reads disabled boxes; going back to
    // columns enables the box but does not check it again.
    const bool columns = Checked(this, IDC_COLUMNS);
    EnableDialogItem(this, IDC_PCT_LAST_PREV, columns);
    if (!columns)
        Check(this, IDC_PCT_LAST_PREV, false);
}

// Builds a complete settings object from the controls and leaves m_Settings alone, so that OnOK
// can drop the result if validation fails.
BasicReportSettings CSelColIntRepBaseDlg::ReadControls() const {
    BasicReportSettings s;
    QString text;
    GetDialogItemText(const_cast<CSelColIntRepBaseDlg*>(this), IDC_READINGS, text);
    s.readings = TextToInt(text);
    GetDialogItemText(const_cast<CSelColIntRepBaseDlg*>(this), IDC_LAST_DAYS_EDIT, text);
    s.lastDays = TextToInt(text);
    // Last Readings is the remaining case: mode 1 results when neither of the other two buttons is
    // checked.
    s.mode = Checked(this, IDC_LAST_DAYS) ? 2 : Checked(this, IDC_DATE_INT) ? 3 : 1;
    // The From and To boxes count whatever the mode.
    s.from = Checked(this, IDC_FROM) ? GetDateTimePickersMs(ItemOf<QDateEdit>(this, IDC_FROM_DATE),
                                                            ItemOf<QTimeEdit>(this, IDC_FROM_TIME))
                                     : -DBL_MAX;
    s.to = Checked(this, IDC_TO) ? GetDateTimePickersMs(ItemOf<QDateEdit>(this, IDC_TO_DATE),
                                                        ItemOf<QTimeEdit>(this, IDC_TO_TIME))
                                 : DBL_MAX;
    // The new object may start with default columns, so they are removed before the checked ones
    // are added. The outer loop runs over kReadOrder, which makes the stored sequence independent
    // of the position of the boxes in the dialog. This is the set of chosen columns; their order
    // in the report is kept apart in columnOrder.
    s.columns.clear();
    for (int32_t code : kReadOrder)
        for (const ColumnBox& box : kColumnBoxes)
            if (box.code == code && Checked(this, box.id))
                s.columns.push_back(code);
    // Writes 2 for rows and 1 for columns; if neither button is checked, rows are taken.
    s.format = Checked(this, IDC_ROWS) ? 2 : Checked(this, IDC_COLUMNS) ? 1 : 2;
    s.undercolourAlarms = Checked(this, IDC_UNDERCOLOUR);
    s.openInBrowser = Checked(this, IDC_OPEN_BROWSER);
    s.insertMachineImage = Checked(this, IDC_MACHINE_IMAGE);
    // No control holds the order, only a preview text, so it is carried over from m_Settings,
    // where OnColumnsOrder puts it.
    s.columnOrder = m_Settings.columnOrder;
    return s;
}

// Reports only the first problem found, and an empty message means that all is well. Both limits
// of a range are allowed, so 1 and 1000 readings pass while 0 and 1001 do not. The number of days
// is checked in every mode, even when its field is disabled. Open bounds pass the date check,
// since -DBL_MAX and DBL_MAX lie beyond any date, and equal bounds pass too.
bool CSelColIntRepBaseDlg::Validate(const BasicReportSettings& s) {
    QString message;
    if (s.readings < 1 || s.readings > 1000)
        message = FormatString(g_strCommon.msgParNoInInt, g_strHTML_Protocol.MaxReadCnt, FormatIntGrouped(1),
                               FormatIntGrouped(1000));
    else if (s.lastDays < 1 || s.lastDays > 5000)
        message = FormatString(g_strCommon.msgParNoInInt, g_strHTML_Protocol.LastDays, FormatIntGrouped(1),
                               FormatIntGrouped(5000));
    else if (s.from > s.to)
        message = g_strCommon.msgNoValidDateInt;
    if (message.isEmpty())
        return true;
    ShowMessageBox(this, message, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    return false;
}

// Returning without EndDialog keeps the dialog open for correction, with m_Settings and the global
// settings unchanged.
void CSelColIntRepBaseDlg::OnOK() {
    const BasicReportSettings read = ReadControls();
    if (!Validate(read))
        return;
    m_Settings = read;
    cUserGlobalSettings& ini = g_UserGlobalSettings;
    ini.ReportBasicMaxRead = read.readings;
    ini.ReportBasicIntType = read.mode;
    ini.ReportBasicLastNDay = read.lastDays;
    ini.ReportBasicInterval = DateRange{read.from, read.to};
    ini.SetReportBasicCols(read.columns);
    ini.ReportBasicFmtTyp = read.format;
    ini.ReportBasicAlrmUndClr = read.undercolourAlarms ? 1 : 0;
    ini.ReportBasicOpenBrowser = read.openInBrowser ? 1 : 0;
    ini.ReportBasicMachImg = read.insertMachineImage ? 1 : 0;
    ini.SetReportBasicColsOrd(read.columnOrder);
    // Save comes after all fields are assigned, so that a single write covers the whole set.
    ini.Save();
    EndDialog(IDOK);
}

void CSelColIntRepBaseDlg::UpdateColumnOrderText() {
    QStringList titles;
    for (int32_t code : m_Settings.columnOrder)
        titles << GetReportColumnTitle(code);
    SetDialogItemText(this, IDC_ORDER_PREVIEW, JoinedList(titles));
}

void CSelColIntRepBaseDlg::UpdateAlarmsText() {
    QStringList names;
    for (const SeverityRec& level : m_Displayed)
        names << level.Name;
    SetDialogItemText(this, IDC_ALARMS_TEXT, JoinedList(names));
}

// The helper dialog works on a copy of the order. A cancel discards that copy, and an OK changes
// only m_Settings, so cancelling the main dialog later still drops the new order.
void CSelColIntRepBaseDlg::OnColumnsOrder() {
    CRepColSortDlg dialog(GetWidget());
    dialog.m_Columns = m_Settings.columnOrder;
    if (dialog.DoModal() != IDOK)
        return;
    m_Settings.columnOrder = dialog.m_Columns;
    UpdateColumnOrderText();
}

// Unlike the column order, a confirmed selection is stored in the database at once and survives a
// cancel of the main dialog. Without a database it changes only the two lists and the text.
void CSelColIntRepBaseDlg::OnShowAlarms() {
    CRepSelAlrmsDlg dialog(m_Hidden, m_Displayed, GetWidget());
    if (dialog.DoModal() != IDOK)
        return;
    m_Hidden = dialog.m_Hidden;
    m_Displayed = dialog.m_Displayed;
    if (m_pDb) {
        std::vector<int> ids;
        for (const SeverityRec& level : m_Displayed)
            ids.push_back(level.Id);
        // Only a return value of 1 from SetReportAlarmIds is passed on as success to TellInfoSave.
        TellInfoSave(this, m_pDb, m_pDb->SetReportAlarmIds(ids) == 1);
    }
    UpdateAlarmsText();
}

// ---------------------------------------------------------------------------------------

CRepColSortDlg::CRepColSortDlg(QWidget* parent) : Dialog(&kSortTemplate, parent) {}

CRepColSortDlg::~CRepColSortDlg() = default;

BEGIN_MESSAGE_MAP(CRepColSortDlg, Dialog)
ON_BN_CLICKED(IDC_SORT_UP, OnUp)
ON_BN_CLICKED(IDC_SORT_DOWN, OnDown)
END_MESSAGE_MAP()

bool CRepColSortDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.ColumnsOrder);
    SetButtonsOkCancel(this);
    m_List = ItemOf<QListWidget>(this, IDC_SORT_LIST);
    m_List->clear();
    // Each line carries its column code as user data, because OnOK rebuilds the order from the
    // lines and a title alone would not lead back to the code.
    for (int32_t code : m_Columns) {
        auto* item = new QListWidgetItem(GetReportColumnTitle(code));
        item->setData(Qt::UserRole, code);
        m_List->addItem(item);
    }
    m_List->setCurrentRow(0);
    m_List->setFocus(Qt::OtherFocusReason);
    // False because the focus was set here; the main dialog, which sets none, returns true.
    return false;
}

// Moves the current line by one step up (-1) or down (1). The limits are checked before the line
// is taken out, so at either end, or with no current line, nothing happens and no item is lost.
void CRepColSortDlg::MoveSelected(int step) {
    const int row = m_List->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_List->count())
        return;
    // takeItem hands the item over and insertItem gives it back to the list. The target needs no
    // correction for the gap: moving row 2 down takes it out and inserts it at 3, which is its
    // final row. The selection is then set again so that repeated clicks move the same line.
    QListWidgetItem* item = m_List->takeItem(row);
    m_List->insertItem(target, item);
    m_List->setCurrentRow(target);
}

void CRepColSortDlg::OnUp() {
    MoveSelected(-1);
}

void CRepColSortDlg::OnDown() {
    MoveSelected(1);
}

// The moves touch only the list widget; m_Columns gets the new order here, so after a cancel it
// still holds the order passed in.
void CRepColSortDlg::OnOK() {
    m_Columns.clear();
    for (int i = 0; i < m_List->count(); ++i)
        m_Columns.push_back(m_List->item(i)->data(Qt::UserRole).toInt());
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------

CRepSelAlrmsDlg::CRepSelAlrmsDlg(const std::vector<SeverityRec>& hidden,
                                 const std::vector<SeverityRec>& displayed, QWidget* parent)
    : Dialog(&kAlarmTemplate, parent), m_Hidden(hidden), m_Displayed(displayed) {
    // The caller's lists may come in any order, for instance as the database returned them;
    // MoveLevel needs both sorted by severity.
    SortBySeverity(m_Hidden);
    SortBySeverity(m_Displayed);
}

CRepSelAlrmsDlg::~CRepSelAlrmsDlg() = default;

BEGIN_MESSAGE_MAP(CRepSelAlrmsDlg, Dialog)
ON_BN_CLICKED(IDC_TO_DISPLAYED, OnShow)
ON_BN_CLICKED(IDC_TO_HIDDEN, OnHide)
END_MESSAGE_MAP()

bool CRepSelAlrmsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(g_strCommon.ShowAlarms);
    SetDialogItemText(this, IDC_HIDE_LABEL, g_strCommon.Hide);
    SetDialogItemText(this, IDC_SHOW_LABEL, g_strCommon.Show);
    SetButtonsOkCancel(this);
    m_HiddenBox = ItemOf<QListWidget>(this, IDC_HIDDEN_LIST);
    m_DisplayedBox = ItemOf<QListWidget>(this, IDC_DISPLAYED_LIST);
    m_HiddenBox->clear();
    m_DisplayedBox->clear();
    // From here on row i of a box stands for entry i of its vector. MoveLevel relies on this and
    // changes both sides together.
    for (const SeverityRec& level : m_Hidden)
        AddLevelLine(m_HiddenBox, m_HiddenBox->count(), level);
    for (const SeverityRec& level : m_Displayed)
        AddLevelLine(m_DisplayedBox, m_DisplayedBox->count(), level);
    // Starts in the hidden list, or in the displayed one if nothing is hidden, so that an arrow
    // button has a selected line to work on.
    QListWidget* first = m_Hidden.empty() ? m_DisplayedBox : m_HiddenBox;
    first->setCurrentRow(0);
    first->setFocus(Qt::OtherFocusReason);
    UpdateArrows();
    return false;
}

// An arrow is enabled while the list it takes from has lines. With a single displayed level the
// hide arrow stays enabled, and OnHide answers the click with a message.
void CRepSelAlrmsDlg::UpdateArrows() {
    EnableDialogItem(this, IDC_TO_DISPLAYED, m_HiddenBox->count() > 0);
    EnableDialogItem(this, IDC_TO_HIDDEN, m_DisplayedBox->count() > 0);
}

void CRepSelAlrmsDlg::OnShow() {
    MoveLevel(m_Hidden, m_HiddenBox, m_Displayed, m_DisplayedBox);
}

void CRepSelAlrmsDlg::OnHide() {
    // Keeps at least one level displayed. LoadAlarmLists would read an empty stored selection as a
    // request to show all levels.
    if (m_Displayed.size() < 2) {
        ShowMessageBox(this, g_strCommon.msgOneAlrmNeed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    MoveLevel(m_Displayed, m_DisplayedBox, m_Hidden, m_HiddenBox);
}

// Moves the selected level to the other list, in vector and box alike. Since both vectors are
// current after every move, the dialog needs no OnOK of its own; the caller copies them after
// IDOK.
void CRepSelAlrmsDlg::MoveLevel(std::vector<SeverityRec>& from, QListWidget* fromBox,
                                std::vector<SeverityRec>& to, QListWidget* toBox) {
    const int row = fromBox->currentRow();
    // Checks that box and vector still match, by length here and by id below, before the row is
    // used as an index into the vector.
    if (row < 0 || fromBox->count() != static_cast<int>(from.size()))
        return;
    if (fromBox->item(row)->data(Qt::UserRole).toInt() != from[row].Id)
        return;
    // Read before the insertion, which may shift the current row of the target box.
    const int targetSelected = toBox->currentRow();
    // A copy, because the entry is erased from its vector before the function ends.
    const SeverityRec level = from[row];
    // After every level of the same severity.
    const auto place = std::find_if(
        to.begin(), to.end(), [&](const SeverityRec& other) { return other.Severity > level.Severity; });
    // Computed before the insertion, which invalidates the iterator. With target severities 10,
    // 20, 20, 30 a level of severity 20 gets index 3, in front of the 30; if none is greater, the
    // index equals the size and the level goes to the end.
    const int index = static_cast<int>(place - to.begin());
    to.insert(place, level);
    AddLevelLine(toBox, index, level);
    from.erase(from.begin() + row);
    // takeItem releases the item from the list's ownership, so it has to be deleted here.
    delete fromBox->takeItem(row);

    // Selects the line that moved up into the gap, or the new last line if the last one was taken,
    // so that several levels can be moved one after another.
    if (fromBox->count() > 0)
        fromBox->setCurrentRow(std::min(row, fromBox->count() - 1));
    if (from.empty())
        toBox->setCurrentRow(0);
    // Runs after both boxes have changed, because the arrows depend on their line counts.
    UpdateArrows();
    // Restores the target's selection by row number, not by level: if row 1 was selected and the
    // new level went in at row 0, row 1 now holds the level that was in row 0. With no earlier
    // selection the first row is taken.
    toBox->setCurrentRow(std::clamp(targetSelected < 0 ? 0 : targetSelected, 0, toBox->count() - 1));
    toBox->setFocus(Qt::OtherFocusReason);
}
