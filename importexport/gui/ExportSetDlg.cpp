/*
 * Lets the user choose the range, the data kinds and the target folder of an export, and holds the
 * accepted choices until the caller reads them. The constructor loads the last choices from the
 * global settings and repairs values out of range; OnInitDialog then shows them in the controls.
 * Each click on a range button or a date tick box runs UpdateControls, which decides afresh what
 * can be edited. OnOK reads the controls into locals, checks them and copies them to the members.
 * The global settings change only when StoreSettings is called, which has to follow an accepted
 * dialog to keep the new choices.
 */
#include "importexport/gui/ExportSetDlg.h"

#include "controls/DlgItemUtils.h"
#include "core/FileUtils.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "settings/UserGlobalSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_ALL = 1265;
constexpr int IDC_LAST_PERIODS = 1266;
constexpr int IDC_PERIODS_GROUP = 1790;
constexpr int IDC_PERIOD_COUNT = 1792;
constexpr int IDC_PERIOD_UNIT = 1793;
constexpr int IDC_LAST_READINGS = 1800;
constexpr int IDC_READINGS_GROUP = 1791;
constexpr int IDC_READING_COUNT = 1723;
constexpr int IDC_DATE_INTERVAL = 1795;
constexpr int IDC_INTERVAL_GROUP = 1096;
constexpr int IDC_FROM_CHECK = 1601;
constexpr int IDC_FROM_DATE = 1496;
constexpr int IDC_FROM_TIME = 1501;
constexpr int IDC_TO_CHECK = 1271;
constexpr int IDC_TO_DATE = 1497;
constexpr int IDC_TO_TIME = 1499;
constexpr int IDC_TYPE_GROUP = 1846;
constexpr int IDC_STATIC_CHECK = 1847;
constexpr int IDC_DYNAMIC_CHECK = 1482;
constexpr int IDC_FOLDER_LABEL = 1794;
constexpr int IDC_FOLDER = 1703;
constexpr int IDC_BROWSE = 1789;

// The range buttons in the order of the radio selection.
constexpr int kRadioIds[] = {IDC_ALL, IDC_LAST_PERIODS, IDC_LAST_READINGS, IDC_DATE_INTERVAL};

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// The captions here are starting texts; SetTexts replaces those of the buttons and labels it lists
// when the dialog opens. The folder field is created disabled, so its text changes only through
// the browse button.
constexpr DialogItem kItems654[] = {
    {IDC_ALL, ControlKind::RadioButton, kRadio | WS_GROUP, 7, 7, 29, 10, "All"},
    {IDC_LAST_PERIODS, ControlKind::RadioButton, kRadio, 7, 28, 169, 10, "Last N (Day/Month/Year/..)"},
    {IDC_PERIODS_GROUP, ControlKind::GroupBox, kShown, 7, 39, 191, 34, ""},
    {IDC_PERIOD_COUNT, ControlKind::Edit, kEdit, 14, 51, 86, 14, ""},
    {IDC_PERIOD_UNIT, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 107, 51, 86, 30, ""},
    {IDC_LAST_READINGS, ControlKind::RadioButton, kRadio, 7, 85, 169, 10, "Last N Records"},
    {IDC_READINGS_GROUP, ControlKind::GroupBox, kShown, 7, 96, 191, 34, ""},
    {IDC_READING_COUNT, ControlKind::Edit, kEdit, 14, 108, 86, 14, ""},
    {IDC_DATE_INTERVAL, ControlKind::RadioButton, kRadio, 7, 142, 169, 10, "Date Interval"},
    {IDC_INTERVAL_GROUP, ControlKind::GroupBox, kShown, 7, 152, 191, 65, ""},
    {IDC_FROM_CHECK, ControlKind::CheckBox, kCheck | WS_GROUP, 14, 164, 40, 10, "From:"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 14, 176, 86, 15, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 14, 194, 86, 15, ""},
    {IDC_TO_CHECK, ControlKind::CheckBox, kCheck, 107, 164, 32, 10, "To:"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 107, 176, 86, 15, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 107, 194, 86, 15, ""},
    {IDC_TYPE_GROUP, ControlKind::GroupBox, kShown, 7, 222, 191, 31, "Data Type"},
    {IDC_STATIC_CHECK, ControlKind::CheckBox, kCheck, 14, 236, 84, 10, "Static"},
    {IDC_DYNAMIC_CHECK, ControlKind::CheckBox, kCheck, 107, 236, 84, 10, "Dynamic"},
    {IDC_FOLDER_LABEL, ControlKind::Static, kShown, 7, 264, 169, 8, "Target Directory:"},
    {IDC_FOLDER, ControlKind::Edit, kEdit | WS_DISABLED, 7, 275, 163, 14, ""},
    {IDC_BROWSE, ControlKind::PushButton, kTab, 175, 275, 23, 14, ".."},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 94, 294, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 148, 294, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate654{"Export Settings", 0, 205, 315, "MS Shell Dlg", 8, kItems654};

// One day in milliseconds: 24 * 60 * 60 * 1000.
constexpr double kDayMs = 86400000.0;

// The program's export folder, made for everyone when it is missing.
QString ExportFolderMade() {
    // Used both as the fallback when the stored path is gone and as the start of the folder
    // browser. OnOK tests the chosen folder again before it accepts it.
    const QString folder = GetExportFolder();
    if (!PathExists(folder))
        CreateFolderForEveryone(folder);
    return folder;
}

// The date of one picker with the time of day of the other, at the given millisecond.
double PickersMs(const QDateEdit* date, const QTimeEdit* time, uint16_t ms) {
    SYSTEMTIME st = GetDateTimeFromPickers(date, time);
    // A constant weekday keeps the result dependent on the date and time fields alone.
    st.wDayOfWeek = 0;
    // The pickers work in whole seconds, so the caller picks the edge of the second: 0 for a
    // start, 999 for an end. From 10:15:30 to 10:15:30 then still spans 999 ms instead of nothing.
    st.wMilliseconds = ms;
    return SystemTimeToMs(st);
}

} // namespace

// One handler serves all range buttons and both tick boxes, because it derives every enabled state
// from the current controls and needs no knowledge of which one was clicked.
BEGIN_MESSAGE_MAP(CExportSetDlg, Dialog)
ON_BN_CLICKED(IDC_BROWSE, OnBrowseFolder)
ON_BN_CLICKED(IDC_ALL, UpdateControls)
ON_BN_CLICKED(IDC_LAST_PERIODS, UpdateControls)
ON_BN_CLICKED(IDC_LAST_READINGS, UpdateControls)
ON_BN_CLICKED(IDC_DATE_INTERVAL, UpdateControls)
ON_BN_CLICKED(IDC_FROM_CHECK, UpdateControls)
ON_BN_CLICKED(IDC_TO_CHECK, UpdateControls)
END_MESSAGE_MAP()

CExportSetDlg::CExportSetDlg(QWidget* parent) : Dialog(&kTemplate654, parent) {
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    m_Folder = s.ExportPath;
    // The stored folder may have been deleted or moved since the last export.
    if (!PathExists(m_Folder))
        m_Folder = ExportFolderMade();
    m_Interval.kind = s.ExpIntType;
    m_Interval.periodUnit = s.ExpTmUni;
    m_Interval.periodCount = s.ExpTmCnt;
    m_Interval.readingCount = s.ExpLstRecCnt;
    m_Interval.from = s.ExpDateInt.start;
    m_Interval.to = s.ExpDateInt.end;
    m_DataKind = s.ExpCellTyp;
    // Kinds run from 1 (LastPeriods) to 4 (AllData); a stored 0 or 5 becomes DateInterval.
    if (m_Interval.kind < ExportInterval::LastPeriods || m_Interval.kind > ExportInterval::AllData)
        m_Interval.kind = ExportInterval::DateInterval;
    // Keeps from <= to, the rule OnOK also demands. A stored pair of 200 and 100 becomes 100 to
    // 200; open ends already satisfy it, as -DBL_MAX is below and DBL_MAX above every other finite
    // time.
    if (m_Interval.from > m_Interval.to)
        std::swap(m_Interval.from, m_Interval.to);
    // This also catches NoUnit (0), which ReadControls yields when no unit is selected.
    if (m_Interval.periodUnit < ExportInterval::Year || m_Interval.periodUnit > ExportInterval::Day)
        m_Interval.periodUnit = ExportInterval::Day;
}

CExportSetDlg::~CExportSetDlg() = default;

// The order matters: the control pointers come first, since ShowSettings uses them without a null
// test. The unit list is filled before ShowSettings searches it, and UpdateControls runs last
// because it reads the button and ticks that ShowSettings has set.
bool CExportSetDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_PeriodCount = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PERIOD_COUNT));
    m_PeriodUnit = qobject_cast<QComboBox*>(GetDlgItem(IDC_PERIOD_UNIT));
    m_ReadingCount = qobject_cast<QLineEdit*>(GetDlgItem(IDC_READING_COUNT));
    m_FromCheck = qobject_cast<QCheckBox*>(GetDlgItem(IDC_FROM_CHECK));
    m_ToCheck = qobject_cast<QCheckBox*>(GetDlgItem(IDC_TO_CHECK));
    m_FromDate = qobject_cast<QDateEdit*>(GetDlgItem(IDC_FROM_DATE));
    m_FromTime = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_FROM_TIME));
    m_ToDate = qobject_cast<QDateEdit*>(GetDlgItem(IDC_TO_DATE));
    m_ToTime = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TO_TIME));
    m_Static = qobject_cast<QCheckBox*>(GetDlgItem(IDC_STATIC_CHECK));
    m_Dynamic = qobject_cast<QCheckBox*>(GetDlgItem(IDC_DYNAMIC_CHECK));
    m_FolderEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FOLDER));

    SetTexts();
    SetDateTimePickerFormats(m_FromDate, m_FromTime);
    SetDateTimePickerFormats(m_ToDate, m_ToTime);
    // Each entry carries its Unit value as item data, because list position and value differ: Day
    // stands first at index 0 but has the value 4. Code that reads or selects a unit must go
    // through the data, not the index.
    m_PeriodUnit->addItem(g_strCommon.Day, int(ExportInterval::Day));
    m_PeriodUnit->addItem(g_strCommon.Week, int(ExportInterval::Week));
    m_PeriodUnit->addItem(g_strCommon.Month, int(ExportInterval::Month));
    m_PeriodUnit->addItem(g_strCommon.Year, int(ExportInterval::Year));
    ShowSettings(m_Interval, m_Folder, m_DataKind);
    UpdateControls();
    return true;
}

void CExportSetDlg::SetTexts() {
    // The colon is added here only for captions that label an input; the range buttons and the
    // data type texts go without it.
    const QString colon = QStringLiteral(":");
    SetWindowText(g_strCommon.Export);
    SetDialogItemText(this, IDC_ALL, g_strCommon.All);
    SetDialogItemText(this, IDC_LAST_PERIODS, g_strExpImp.LastDateCnt);
    SetDialogItemText(this, IDC_LAST_READINGS, g_strExpImp.LastRecCnt);
    SetDialogItemText(this, IDC_DATE_INTERVAL, g_strExpImp.DateInt);
    SetDialogItemText(this, IDC_FROM_CHECK, g_strCommon.From + colon);
    SetDialogItemText(this, IDC_TO_CHECK, g_strCommon.To + colon);
    SetDialogItemText(this, IDC_TYPE_GROUP, g_strCommon.DataType);
    SetDialogItemText(this, IDC_STATIC_CHECK, g_strCommon.Static);
    SetDialogItemText(this, IDC_DYNAMIC_CHECK, g_strCommon.Dynamic);
    SetDialogItemText(this, IDC_FOLDER_LABEL, g_strExpImp.TargetDir + colon);
}

// Gives the position in kRadioIds of the first checked button, 0 to 3. With none checked it falls
// back to the last known selection, so the result stays usable as an index.
int CExportSetDlg::ReadRadio() const {
    for (int i = 0; i < int(std::size(kRadioIds)); ++i) {
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(kRadioIds[i]));
        if (button && button->isChecked())
            return i;
    }
    return m_Radio;
}

// Sets or clears each button explicitly, so exactly the selected one ends up checked.
void CExportSetDlg::SetRadio(int selection) {
    m_Radio = selection;
    for (int i = 0; i < int(std::size(kRadioIds)); ++i)
        SetButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(kRadioIds[i])), i == selection);
}

void CExportSetDlg::ShowSettings(const ExportInterval& interval, const QString& folder, int32_t dataKind) {
    // Kinds 1 to 3 equal their button positions, but AllData is 4 and sits at position 0, so the
    // kind can't be used as a position directly. An unknown kind keeps the current selection.
    int selection = m_Radio;
    switch (interval.kind) {
    case ExportInterval::LastPeriods:
        selection = 1;
        break;
    case ExportInterval::LastReadings:
        selection = 2;
        break;
    case ExportInterval::DateInterval:
        selection = 3;
        break;
    case ExportInterval::AllData:
        selection = 0;
        break;
    default:
        break;
    }
    SetRadio(selection);

    m_PeriodCount->setText(FormatIntGrouped(interval.periodCount));
    SetComboSelection(m_PeriodUnit, m_PeriodUnit->findData(int(interval.periodUnit)));
    m_ReadingCount->setText(FormatIntGrouped(interval.readingCount));

    // An open end is shown as an unticked box.
    m_FromCheck->setChecked(interval.from > -DBL_MAX);
    m_ToCheck->setChecked(interval.to < DBL_MAX);
    // The pickers need some date even for an open end, so they propose the last 24 hours: now
    // minus 86400000 ms up to now. The proposal counts only once the user ticks the box.
    const double now = GetLocalTimeMs();
    const double from = interval.from > -DBL_MAX ? interval.from : now - kDayMs;
    const double to = interval.to < DBL_MAX ? interval.to : now;
    SetDateTimePickers(m_FromDate, m_FromTime, from);
    SetDateTimePickers(m_ToDate, m_ToTime, to);

    m_FolderEdit->setText(folder);
    m_FolderEdit->setEnabled(false);

    // Each box is cleared only by the opposite kind, so BothKinds and any unexpected value tick
    // both.
    m_Static->setChecked(dataKind != DynamicData);
    m_Dynamic->setChecked(dataKind != StaticData);
}

// Only enabled states change here. Numbers, ticks and dates of the ranges not selected stay as
// they are and reappear when the user switches back.
void CExportSetDlg::UpdateControls() {
    m_Radio = ReadRadio();
    m_PeriodCount->setEnabled(m_Radio == 1);
    m_PeriodUnit->setEnabled(m_Radio == 1);
    m_ReadingCount->setEnabled(m_Radio == 2);
    const bool interval = m_Radio == 3;
    m_FromCheck->setEnabled(interval);
    m_ToCheck->setEnabled(interval);
    // A picker needs both the date range selected and its own box ticked.
    const bool fromOn = interval && m_FromCheck->isChecked();
    const bool toOn = interval && m_ToCheck->isChecked();
    m_FromDate->setEnabled(fromOn);
    m_FromTime->setEnabled(fromOn);
    m_ToDate->setEnabled(toOn);
    m_ToTime->setEnabled(toOn);
}

// Reads every field whatever range is selected, so the entries of the other ranges are kept for
// the next time too.
void CExportSetDlg::ReadControls(ExportInterval& interval, QString& folder, int32_t& dataKind) {
    m_Radio = ReadRadio();
    // Must stay in the same order as kRadioIds: position 0 gives AllData, position 3 DateInterval.
    constexpr int32_t kinds[] = {ExportInterval::AllData, ExportInterval::LastPeriods,
                                 ExportInterval::LastReadings, ExportInterval::DateInterval};
    interval.kind = kinds[m_Radio];
    interval.periodCount = TextToInt(m_PeriodCount->text());
    const int unit = m_PeriodUnit->currentIndex() >= 0 ? m_PeriodUnit->currentData().toInt() : 0;
    interval.periodUnit = unit >= ExportInterval::Year && unit <= ExportInterval::Day ? unit : 0;
    interval.readingCount = TextToInt(m_ReadingCount->text());
    // An unticked box gives the open end and the picker's date is ignored.
    interval.from = IsButtonChecked(m_FromCheck) ? PickersMs(m_FromDate, m_FromTime, 0) : -DBL_MAX;
    interval.to = IsButtonChecked(m_ToCheck) ? PickersMs(m_ToDate, m_ToTime, 999) : DBL_MAX;
    const bool staticOn = IsButtonChecked(m_Static);
    const bool dynamicOn = IsButtonChecked(m_Dynamic);
    // Equal ticks give BothKinds, also when neither box is ticked. The result can't tell these two
    // cases apart, so OnOK looks at the boxes itself.
    dataKind = staticOn == dynamicOn ? BothKinds : staticOn ? StaticData : DynamicData;
    folder = m_FolderEdit->text();
}

void CExportSetDlg::OnOK() {
    // The locals protect the members: a refused entry returns with the dialog open and the getters
    // still give the previous choices.
    ExportInterval interval;
    QString folder;
    int32_t dataKind = BothKinds;
    ReadControls(interval, folder, dataKind);
    if (!PathExists(folder)) {
        ShowMessageBox(this, g_strCommon.msgPathNoExist, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    // Only a start later than the end is refused; a range with an open end passes.
    if (interval.from > interval.to) {
        ShowMessageBox(this, QStringLiteral("From date must be before to date!"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return;
    }
    if (!IsButtonChecked(m_Static) && !IsButtonChecked(m_Dynamic)) {
        ShowMessageBox(this, g_strExpImp.msgNoSelType, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_DataKind = dataKind >= StaticData && dataKind <= BothKinds ? dataKind : BothKinds;
    m_Interval = interval;
    m_Folder = folder;
    EndDialog(IDOK);
}

// Browsing starts at the program's export folder, not at the folder shown. Cancelling leaves the
// field alone, and m_Folder follows only in OnOK.
void CExportSetDlg::OnBrowseFolder() {
    const QString start = ExportFolderMade();
    QString chosen;
    if (BrowseForFolder(this, chosen, start))
        m_FolderEdit->setText(chosen);
}

// Writes the same settings fields that the constructor reads, so a field added to one has to be
// added to the other.
void CExportSetDlg::StoreSettings() const {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.ExportPath = m_Folder;
    s.ExpIntType = m_Interval.kind;
    s.ExpTmUni = m_Interval.periodUnit;
    s.ExpTmCnt = m_Interval.periodCount;
    s.ExpLstRecCnt = m_Interval.readingCount;
    s.ExpDateInt = DateRange{m_Interval.from, m_Interval.to};
    s.ExpCellTyp = m_DataKind;
}
