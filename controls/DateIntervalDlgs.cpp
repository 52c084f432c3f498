/*
 * Three dialogs for choosing a time interval: a plain one with two ends, one that also offers a
 * last number of periods, and one with a frequency range. Each is laid out by a constant template,
 * fills its controls in OnInitDialog and reads them back into its members in OnOK, which ends the
 * dialog with IDOK. DateBound handles the check box and pickers of each end. An end that is not
 * given is held as -DBL_MAX for the start and DBL_MAX for the end.
 */
#include "controls/DateIntervalDlgs.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cfloat>

using namespace platform::ui;

namespace {

// The plain dialog has its own ids for OK and Cancel, so its message map routes them to OnOkButton
// and OnCancelButton. The other two templates use IDOK and IDCANCEL, and their maps have no
// entries for them.
constexpr int IDC_INTERVAL_OK = 1459;
constexpr int IDC_INTERVAL_CANCEL = 1460;
constexpr int IDC_LAST = 1265;
constexpr int IDC_LAST_FRAME = 1759;
constexpr int IDC_LAST_COUNT = 1757;
constexpr int IDC_LAST_UNIT = 1758;
constexpr int IDC_FROM_TO = 1266;
constexpr int IDC_FROM_TO_FRAME = 1760;
constexpr int IDC_DATE_FRAME = 2083;
constexpr int IDC_FREQ_FRAME = 2084;
constexpr int IDC_FREQ_MIN_LABEL = 2085;
constexpr int IDC_FREQ_MIN = 2086;
constexpr int IDC_FREQ_DASH = 2090;
constexpr int IDC_FREQ_MAX_LABEL = 2089;
constexpr int IDC_FREQ_MAX = 2088;
constexpr int IDC_FREQ_UNIT = 2087;

// The four style sets build on each other: a change to kShown reaches kTab, and through it kCheck
// and kEdit.
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// The numbers after the style are position and size. The right-hand column ends at 122 + 100 =
// 222, which leaves in the dialog's width of 229 the same margin of 7 as on the left. The captions
// here are replaced with the g_strCommon texts in OnInitDialog.
constexpr DialogItem kItems587[] = {
    {IDC_FROM_CHECK, ControlKind::CheckBox, kCheck, 7, 7, 100, 10, "From:"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 7, 20, 100, 14, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 7, 37, 100, 14, ""},
    {IDC_TO_CHECK, ControlKind::CheckBox, kCheck, 122, 7, 100, 10, "To:"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 122, 20, 100, 14, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 122, 37, 100, 14, ""},
    {IDC_INTERVAL_OK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 118, 64, 50, 14, "OK"},
    {IDC_INTERVAL_CANCEL, ControlKind::PushButton, kTab, 172, 64, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate587{"Date", 0, 229, 85, "MS Shell Dlg", 8, kItems587};

// WS_GROUP opens a group that runs up to the next item with that style. The one on the From check
// box therefore ends the group of the two radio buttons, and an item inserted between them must
// not carry it.
constexpr DialogItem kItems642[] = {
    {IDC_LAST, ControlKind::RadioButton, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 80, 10, "Last"},
    {IDC_LAST_FRAME, ControlKind::GroupBox, kShown, 7, 19, 175, 30, ""},
    {IDC_LAST_COUNT, ControlKind::Edit, kEdit, 14, 29, 60, 14, ""},
    {IDC_LAST_UNIT, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 80, 29, 95, 70, ""},
    {IDC_FROM_TO, ControlKind::RadioButton, kTab | BS_AUTORADIOBUTTON, 7, 55, 80, 10, "Interval"},
    {IDC_FROM_TO_FRAME, ControlKind::GroupBox, kShown, 7, 67, 175, 72, ""},
    {IDC_FROM_CHECK, ControlKind::CheckBox, kCheck | WS_GROUP, 14, 77, 75, 10, "From"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 14, 90, 75, 14, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 14, 107, 75, 14, ""},
    {IDC_TO_CHECK, ControlKind::CheckBox, kCheck, 100, 77, 75, 10, "To"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 100, 90, 75, 14, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 100, 107, 75, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 78, 147, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 132, 147, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate642{"Select Time Interval", 0, 189, 168, "MS Shell Dlg", 8, kItems642};

// The "Unit" text is replaced in OnInitDialog by the unit the caller passed; the frequency edits
// themselves hold bare numbers.
constexpr DialogItem kItems744[] = {
    {IDC_DATE_FRAME, ControlKind::GroupBox, kShown, 7, 7, 229, 72, "Date/Time Interval"},
    {IDC_FROM_CHECK, ControlKind::CheckBox, kCheck, 14, 19, 100, 10, "From:"},
    {IDC_FROM_DATE, ControlKind::DateTime, kTab, 14, 32, 100, 14, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 14, 49, 100, 14, ""},
    {IDC_TO_CHECK, ControlKind::CheckBox, kCheck, 128, 19, 100, 10, "To:"},
    {IDC_TO_DATE, ControlKind::DateTime, kTab, 128, 32, 100, 14, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 128, 49, 100, 14, ""},
    {IDC_FREQ_FRAME, ControlKind::GroupBox, kShown, 7, 85, 229, 56, "Frequency Range"},
    {IDC_FREQ_MIN_LABEL, ControlKind::Static, kShown, 14, 97, 70, 8, "From:"},
    {IDC_FREQ_MIN, ControlKind::Edit, kEdit, 14, 107, 70, 14, ""},
    {IDC_FREQ_DASH, ControlKind::Static, kShown | SS_CENTER, 86, 110, 12, 8, "-"},
    {IDC_FREQ_MAX_LABEL, ControlKind::Static, kShown, 100, 97, 70, 8, "To:"},
    {IDC_FREQ_MAX, ControlKind::Edit, kEdit, 100, 107, 70, 14, ""},
    {IDC_FREQ_UNIT, ControlKind::Static, kShown, 174, 110, 55, 8, "Unit"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 132, 149, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 186, 149, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate744{"Date/Time and Freq. Range", 0, 243, 170, "MS Shell Dlg", 8, kItems744};

QString WithColon(const QString& text) {
    return text + QLatin1Char(':');
}

// Drops what a SYSTEMTIME cannot hold (fractions of a millisecond) from a given bound.
double RoundTripBound(double ms) {
    // The two extremes mark open ends and have no calendar date, so they must skip the conversion
    // and come back unchanged.
    if (ms > -DBL_MAX && ms < DBL_MAX)
        return SystemTimeToMs(MsToSystemTime(ms));
    return ms;
}

} // namespace

// --- DateIntervalDlg ---

DateIntervalDlg::DateIntervalDlg(double from, double to, const QString& caption, QWidget* parent)
    : Dialog(&kTemplate587, parent), m_From(from), m_To(to), m_Caption(caption) {}

DateIntervalDlg::~DateIntervalDlg() = default;

BEGIN_MESSAGE_MAP(DateIntervalDlg, Dialog)
ON_BN_CLICKED(IDC_FROM_CHECK, OnFromCheck)
ON_BN_CLICKED(IDC_TO_CHECK, OnToCheck)
ON_BN_CLICKED(IDC_INTERVAL_OK, OnOkButton)
ON_BN_CLICKED(IDC_INTERVAL_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

bool DateIntervalDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_Caption);
    // The bounds hold null pointers until these two calls, so captions, loading and the click
    // handlers all depend on them having run.
    m_FromBound = DateBound::From(this);
    m_ToBound = DateBound::To(this);
    SetWindowTextOf(m_FromBound.check, WithColon(g_strCommon.From));
    SetWindowTextOf(m_ToBound.check, WithColon(g_strCommon.To));
    SetDialogItemText(this, IDC_INTERVAL_OK, g_strCommon.OK);
    SetDialogItemText(this, IDC_INTERVAL_CANCEL, g_strCommon.Cancel);

    // The last argument is what the disabled pickers show for an open end. A user who checks both
    // boxes and changes nothing else gets today from its start to its end.
    m_FromBound.Load(m_From, -DBL_MAX, StartOfTodayMs());
    m_ToBound.Load(m_To, DBL_MAX, EndOfTodayMs());
    return true;
}

void DateIntervalDlg::OnFromCheck() {
    m_FromBound.FollowCheck();
}

void DateIntervalDlg::OnToCheck() {
    m_ToBound.FollowCheck();
}

// Reads into locals first, so that refused input leaves m_From and m_To as they were and the
// dialog stays open for a correction.
void DateIntervalDlg::OnOK() {
    const double from = m_FromBound.Read(-DBL_MAX);
    const double to = m_ToBound.Read(DBL_MAX);
    // Equal ends are refused too. An open end cannot fail here, as -DBL_MAX lies below and DBL_MAX
    // above every given time.
    if (from >= to) {
        ShowMessageBox(this, g_strCommon.msgDtFromMstSmallerTo, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    m_From = from;
    m_To = to;
    EndDialog(IDOK);
}

// --- DateInterval2Dlg ---

DateInterval2Dlg::DateInterval2Dlg(const QString& caption, int32_t mode, int32_t startGiven, int32_t endGiven,
                                   double startTime, double endTime, int32_t unit, int32_t count,
                                   QWidget* parent)
    : Dialog(&kTemplate642, parent), m_Start(-DBL_MAX), m_End(DBL_MAX), m_Caption(caption), m_Mode(mode),
      m_StartGiven(startGiven), m_EndGiven(endGiven), m_StartTime(startTime), m_EndTime(endTime),
      m_Unit(unit), m_Count(count) {}

DateInterval2Dlg::~DateInterval2Dlg() = default;

BEGIN_MESSAGE_MAP(DateInterval2Dlg, Dialog)
ON_BN_CLICKED(IDC_LAST, OnLast)
ON_BN_CLICKED(IDC_FROM_TO, OnInterval)
ON_BN_CLICKED(IDC_FROM_CHECK, OnFromCheck)
ON_BN_CLICKED(IDC_TO_CHECK, OnToCheck)
END_MESSAGE_MAP()

void DateInterval2Dlg::GetInterval(double& start, double& end) const {
    // Until OK is accepted these are the constructor's -DBL_MAX and DBL_MAX, an interval without
    // limits.
    start = m_Start;
    end = m_End;
}

// Gives out the choice rather than the resulting interval, in the order in which the constructor
// takes the same values. A caller can keep them and pass them back to open the dialog with the
// same choice.
void DateInterval2Dlg::GetSettings(int32_t& mode, int32_t& startGiven, int32_t& endGiven, double& startTime,
                                   double& endTime, int32_t& unit, int32_t& count) const {
    mode = m_Mode;
    startGiven = m_StartGiven;
    endGiven = m_EndGiven;
    startTime = m_StartTime;
    endTime = m_EndTime;
    unit = m_Unit;
    count = m_Count;
}

void DateInterval2Dlg::GetSettingsRecord(IntervalChoice& choice) const {
    GetSettings(choice.mode, choice.startGiven, choice.endGiven, choice.startTime, choice.endTime,
                choice.unit, choice.count);
}

bool DateInterval2Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // qobject_cast gives null when the control is of another class, and the pointers are used
    // below without a test. A changed control kind in kItems642 must be matched here.
    m_Last = qobject_cast<QRadioButton*>(GetDlgItem(IDC_LAST));
    m_Interval = qobject_cast<QRadioButton*>(GetDlgItem(IDC_FROM_TO));
    m_CountEdit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_LAST_COUNT));
    m_UnitList = qobject_cast<QComboBox*>(GetDlgItem(IDC_LAST_UNIT));
    m_FromBound = DateBound::From(this);
    m_ToBound = DateBound::To(this);

    SetWindowText(m_Caption);
    m_Last->setText(g_strCommon.Last);
    m_Interval->setText(g_strCommon.FromTo);
    m_FromBound.check->setText(g_strCommon.From);
    m_ToBound.check->setText(g_strCommon.To);

    // Mode 1 is the last-period choice and 2 the from/to choice; with any other mode neither
    // button is checked.
    SetButtonChecked(m_Last, m_Mode == 1);
    SetButtonChecked(m_Interval, m_Mode == 2);
    m_CountEdit->setText(FormatIntGrouped(m_Count));

    m_UnitList->clear();
    const QString units[] = {g_strCommon.Day, g_strCommon.Week, g_strCommon.Month, g_strCommon.Year,
                             g_strCommon.Value};
    // The item data is the position plus 1, from 1 for the day to 5 for the value count. That
    // number is kept in m_Unit and cast to PeriodUnit in OnOK, so a new entry in the middle would
    // change the meaning of units already stored.
    for (int i = 0; i < 5; ++i)
        m_UnitList->addItem(units[i], i + 1);
    // findData gives -1 for a unit that is not in the list, such as the 0 that OnOK stores when
    // none was selected.
    SetComboSelection(m_UnitList, m_UnitList->findData(m_Unit));

    // Time and check mark are set separately here, not through Load, so a bound can show a
    // remembered time while its box is unchecked.
    m_FromBound.Show(m_StartTime > -DBL_MAX ? m_StartTime : StartOfYesterdayMs());
    m_FromBound.SetChecked(m_StartGiven != 0);
    m_ToBound.Show(m_EndTime < DBL_MAX ? m_EndTime : EndOfTodayMs());
    m_ToBound.SetChecked(m_EndGiven != 0);
    // Comes last because it reads the check boxes set just above to decide which pickers are
    // enabled.
    UpdateControls(m_Mode);
    return true;
}

// Takes the mode as an argument because m_Mode changes only in OnOK, while the radio buttons need
// the controls to follow at once. Mode 1 leaves only the count and unit usable, and mode 2 only
// the two ends. In any other mode everything is enabled.
void DateInterval2Dlg::UpdateControls(int32_t mode) {
    const bool last = mode == 1;
    const bool interval = mode == 2;
    const bool any = !last && !interval;
    m_CountEdit->setEnabled(!interval);
    m_UnitList->setEnabled(!interval);
    m_FromBound.check->setEnabled(!last);
    m_ToBound.check->setEnabled(!last);
    // In mode 2 the pickers follow their box; with no mode chosen they are enabled whether or not
    // it is checked.
    m_FromBound.EnablePickers(any || (interval && m_FromBound.IsChecked()));
    m_ToBound.EnablePickers(any || (interval && m_ToBound.IsChecked()));
}

// Sets both buttons itself, so the pair is consistent before the controls are updated. m_Mode is
// left alone, and a cancelled dialog still reports the old one.
void DateInterval2Dlg::OnLast() {
    SetButtonChecked(m_Last, true);
    SetButtonChecked(m_Interval, false);
    UpdateControls(1);
}

void DateInterval2Dlg::OnInterval() {
    SetButtonChecked(m_Interval, true);
    SetButtonChecked(m_Last, false);
    UpdateControls(2);
}

void DateInterval2Dlg::OnFromCheck() {
    m_FromBound.FollowCheck();
}

void DateInterval2Dlg::OnToCheck() {
    m_ToBound.FollowCheck();
}

void DateInterval2Dlg::OnOK() {
    const bool last = IsButtonChecked(m_Last);
    const bool interval = IsButtonChecked(m_Interval);
    const int32_t count = TextToInt(m_CountEdit->text());
    // Without a selection the unit becomes 0, which the range test below turns down.
    const int32_t unit = m_UnitList->currentIndex() >= 0 ? m_UnitList->currentData().toInt() : 0;
    const bool knownUnit = unit >= 1 && unit <= 8;
    if (last && !interval) {
        // With a count of 0 or less, or no unit, m_Start and m_End keep the values they had, which
        // on the first OK is an interval without limits.
        if (count > 0 && knownUnit) {
            m_End = GetLocalTimeMs();
            // For a count of values this is -DBL_MAX: the caller applies the count itself.
            m_Start = m_End - PeriodToMs(count, PeriodUnit(unit));
        }
    } else if (interval && !last) {
        m_Start = m_FromBound.Read(-DBL_MAX);
        m_End = m_ToBound.Read(DBL_MAX);
    }
    // Rounded before the copies to m_StartTime and m_EndTime below, so the interval and the
    // remembered settings hold the same times.
    m_Start = RoundTripBound(m_Start);
    m_End = RoundTripBound(m_End);

    // Exactly one checked button gives mode 1 or 2; none or both give 0.
    m_Mode = last && !interval ? 1 : interval && !last ? 2 : 0;
    m_StartGiven = m_FromBound.IsChecked() ? 1 : 0;
    m_EndGiven = m_ToBound.IsChecked() ? 1 : 0;
    // Needs m_StartGiven from just above. For an unchecked box the open value is stored, and a
    // dialog opened with it shows its default, the start of yesterday for the From end.
    m_StartTime = m_StartGiven ? m_Start : -DBL_MAX;
    m_EndTime = m_EndGiven ? m_End : DBL_MAX;
    m_Unit = knownUnit ? unit : 0;
    m_Count = count;
    EndDialog(IDOK);
}

// --- DateFreqIntDlg ---

DateFreqIntDlg::DateFreqIntDlg(const QString& caption, double from, double to, double freqMin, double freqMax,
                               const QString& unit, QWidget* parent)
    : Dialog(&kTemplate744, parent), m_Caption(caption), m_From(from), m_To(to), m_FreqMin(freqMin),
      m_FreqMax(freqMax), m_Unit(unit) {}

DateFreqIntDlg::~DateFreqIntDlg() = default;

BEGIN_MESSAGE_MAP(DateFreqIntDlg, Dialog)
ON_BN_CLICKED(IDC_FROM_CHECK, OnFromCheck)
ON_BN_CLICKED(IDC_TO_CHECK, OnToCheck)
END_MESSAGE_MAP()

void DateFreqIntDlg::GetRanges(double& from, double& to, double& freqMin, double& freqMax) const {
    // OnOK fills these members before it tests them, so after a refused OK and a Cancel they hold
    // the refused input. Use them only when the dialog ended with IDOK.
    from = m_From;
    to = m_To;
    freqMin = m_FreqMin;
    freqMax = m_FreqMax;
}

bool DateFreqIntDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_FromBound = DateBound::From(this);
    m_ToBound = DateBound::To(this);
    SetWindowText(m_Caption);
    SetDialogItemText(this, IDC_DATE_FRAME, WithColon(g_strCommon.DateTime));
    m_FromBound.check->setText(WithColon(g_strCommon.From));
    m_ToBound.check->setText(WithColon(g_strCommon.To));
    SetDialogItemText(this, IDC_FREQ_FRAME, g_strCommon.FreqRange);
    SetDialogItemText(this, IDC_FREQ_MIN_LABEL, WithColon(g_strCommon.From));
    SetDialogItemText(this, IDC_FREQ_MAX_LABEL, WithColon(g_strCommon.To));
    SetDialogItemText(this, IDC_FREQ_UNIT, m_Unit);

    // The end of today minus 86400000 ms, which is 24 hours, falls in yesterday, and StartOfDayMs
    // then moves it to the start of that day. The suggested interval thus covers yesterday and
    // today. Both helpers change their argument in place.
    double endDefault = GetLocalTimeMs();
    EndOfDayMs(endDefault);
    double startDefault = endDefault - 86400000.0;
    StartOfDayMs(startDefault);
    m_FromBound.Load(m_From, -DBL_MAX, startDefault);
    m_ToBound.Load(m_To, DBL_MAX, endDefault);

    // OnOK reads the limits back from these texts, so what is written here is what the dialog
    // returns for a limit the user leaves alone.
    const int digits = g_UserGlobalSettings.ValPrec;
    SetDialogItemText(this, IDC_FREQ_MIN, FormatValueText(m_FreqMin, digits));
    SetDialogItemText(this, IDC_FREQ_MAX, FormatValueText(m_FreqMax, digits));
    return true;
}

void DateFreqIntDlg::OnFromCheck() {
    m_FromBound.FollowCheck();
}

void DateFreqIntDlg::OnToCheck() {
    m_ToBound.FollowCheck();
}

void DateFreqIntDlg::OnOK() {
    // The values are kept at once, also when a check below refuses them.
    m_From = m_FromBound.Read(-DBL_MAX);
    m_To = m_ToBound.Read(DBL_MAX);
    if (m_To < m_From) {
        ShowMessageBox(this, QStringLiteral("Date/Time. min must be less than date/time. max!"),
                       g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    QString text;
    // Reached only once the times have passed, so a refused interval leaves m_FreqMin and
    // m_FreqMax untouched.
    GetDialogItemText(this, IDC_FREQ_MIN, text);
    m_FreqMin = TextToDouble(text);
    GetDialogItemText(this, IDC_FREQ_MAX, text);
    m_FreqMax = TextToDouble(text);
    if (m_FreqMax < m_FreqMin) {
        ShowMessageBox(this, QStringLiteral("Freq. min must be less than freq. max!"), g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    EndDialog(IDOK);
}
