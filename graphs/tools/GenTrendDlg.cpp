/*
 * Filters the band trend of a source cell by amplitude, speed, date and minimum differences, then
 * stores the matching values as a new cell or deletes their source records. A background task
 * fills and sorts the values once and posts WM_TREND_LOADED; until that message is handled, the
 * GUI side leaves them alone. Afterwards each edit of a criterion restarts a short timer, whose
 * expiry filters the loaded values again for the preview window. Save and Delete run the same
 * filter on the criteria as they stand then, so they do not depend on the timer having fired.
 */
#include "graphs/tools/GenTrendDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/GraphHost.h"
#include "controls/MyTree.h"
#include "controls/OneParamDlg.h"
#include "controls/Scale.h"
#include "controls/SpecialEdits.h"
#include "core/CodeTexts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/I_Db.h"
#include "graphs/tools/PrevGraph.h"
#include "graphs/tools/TrendPrevWrap.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/SeriesHelpers.h"
#include "model/tree/Branch.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>

#include <cfloat>
#include <chrono>
#include <cmath>

using namespace platform::ui;

namespace {

// These ids tie three places together: the template table, the message map and the lookups in
// OnInitDialog and SetControlTexts. An id changed in only one of them leaves a control unbound or
// its clicks unhandled.
constexpr int IDC_AMPL_GROUP = 1950, IDC_AMPL_ENABLED = 1956, IDC_AMPL_MIN_USED = 1945, IDC_AMPL_MIN = 1946,
              IDC_AMPL_MAX_USED = 1482, IDC_AMPL_MAX = 1947;
constexpr int IDC_SPEED_GROUP = 1951, IDC_SPEED_ENABLED = 1746, IDC_SPEED_MIN_USED = 1952,
              IDC_SPEED_MIN = 1953, IDC_SPEED_MAX_USED = 1483, IDC_SPEED_MAX = 1954;
constexpr int IDC_AMPL_DIFF_GROUP = 1961, IDC_AMPL_DIFF_ENABLED = 1959, IDC_AMPL_DIFF = 1957;
constexpr int IDC_SPEED_DIFF_GROUP = 1962, IDC_SPEED_DIFF_ENABLED = 1960, IDC_SPEED_DIFF = 1958;
constexpr int IDC_DATE_GROUP = 1976, IDC_DATE_ENABLED = 1973, IDC_FROM_USED = 1601, IDC_FROM_DATE = 1496,
              IDC_FROM_TIME = 1501, IDC_TO_USED = 1271, IDC_TO_DATE = 1497, IDC_TO_TIME = 1499;
constexpr int IDC_TIME_DIFF_GROUP = 1964, IDC_TIME_DIFF_ENABLED = 1965, IDC_TIME_DIFF = 1747;
constexpr int IDC_MEDIAN = 1967, IDC_VARIANCE = 1968, IDC_MINMAX = 1969, IDC_COUNT = 1970, IDC_LOADING = 1966,
              IDC_PROGRESS = 1401, IDC_SAVE_AS = 1963, IDC_DELETE = 1012, IDC_CANCEL_BTN = 1460;

// Shared style sets. The date pickers use plain kVis and the time pickers kTime; OnInitDialog
// binds the former as QDateEdit and the latter as QTimeEdit, so the style has to fit the type
// asked for there.
constexpr uint32_t kVis = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kCheck = kVis | BS_AUTOCHECKBOX;
constexpr uint32_t kEdit = kVis | ES_AUTOHSCROLL;
constexpr uint32_t kTime = kVis | DTS_TIMEFORMAT;

// Each row gives id, kind, style, position, size and design text. The group boxes have no caption
// because the criterion's check box sits on their top edge and serves as the title. Most texts are
// replaced in SetControlTexts, and the sample statistics stay hidden until ShowStatistics fills
// them. The loading text and progress bar have style 0, without WS_VISIBLE, and are shown by
// StartLoading.
const DialogItem kItems692[] = {
    {IDC_AMPL_GROUP, ControlKind::GroupBox, WS_VISIBLE, 7, 7, 129, 51, ""},
    {IDC_AMPL_ENABLED, ControlKind::CheckBox, kCheck, 14, 7, 115, 10, "Amplitude Interval"},
    {IDC_AMPL_MIN_USED, ControlKind::CheckBox, kCheck, 14, 23, 53, 10, "Min"},
    {IDC_AMPL_MIN, ControlKind::Edit, kEdit, 14, 36, 53, 14, ""},
    {IDC_AMPL_MAX_USED, ControlKind::CheckBox, kCheck, 75, 23, 53, 10, "Max"},
    {IDC_AMPL_MAX, ControlKind::Edit, kEdit, 75, 36, 53, 14, ""},
    {IDC_SPEED_GROUP, ControlKind::GroupBox, WS_VISIBLE, 147, 7, 129, 51, ""},
    {IDC_SPEED_ENABLED, ControlKind::CheckBox, kCheck, 154, 7, 115, 10, "Speed Interval"},
    {IDC_SPEED_MIN_USED, ControlKind::CheckBox, kCheck, 154, 22, 53, 10, "Min"},
    {IDC_SPEED_MIN, ControlKind::Edit, kEdit, 154, 34, 53, 14, ""},
    {IDC_SPEED_MAX_USED, ControlKind::CheckBox, kCheck, 215, 22, 53, 10, "Max"},
    {IDC_SPEED_MAX, ControlKind::Edit, kEdit, 215, 34, 53, 14, ""},
    {IDC_AMPL_DIFF_GROUP, ControlKind::GroupBox, WS_VISIBLE, 7, 63, 129, 37, ""},
    {IDC_AMPL_DIFF_ENABLED, ControlKind::CheckBox, kCheck, 14, 63, 115, 10, "Min. Amplitude Difference"},
    {IDC_AMPL_DIFF, ControlKind::Edit, kEdit, 14, 79, 53, 14, ""},
    {IDC_SPEED_DIFF_GROUP, ControlKind::GroupBox, WS_VISIBLE, 147, 63, 129, 37, ""},
    {IDC_SPEED_DIFF_ENABLED, ControlKind::CheckBox, kCheck, 154, 63, 115, 10, "Min. Speed Difference"},
    {IDC_SPEED_DIFF, ControlKind::Edit, kEdit, 154, 79, 53, 14, ""},
    {IDC_DATE_GROUP, ControlKind::GroupBox, WS_VISIBLE, 7, 105, 269, 70, ""},
    {IDC_DATE_ENABLED, ControlKind::CheckBox, kCheck, 14, 104, 115, 10, "Date Interval"},
    {IDC_FROM_USED, ControlKind::CheckBox, kCheck, 14, 120, 93, 10, "From:"},
    {IDC_FROM_DATE, ControlKind::DateTime, kVis, 14, 133, 93, 15, ""},
    {IDC_FROM_TIME, ControlKind::DateTime, kTime, 14, 152, 93, 15, ""},
    {IDC_TO_USED, ControlKind::CheckBox, kCheck, 116, 120, 93, 10, "To:"},
    {IDC_TO_DATE, ControlKind::DateTime, kVis, 116, 133, 93, 15, ""},
    {IDC_TO_TIME, ControlKind::DateTime, kTime, 116, 152, 93, 15, ""},
    {IDC_TIME_DIFF_GROUP, ControlKind::GroupBox, WS_VISIBLE, 7, 183, 132, 38, ""},
    {IDC_TIME_DIFF_ENABLED, ControlKind::CheckBox, kCheck, 14, 183, 119, 10, "Min. Time Difference"},
    {IDC_TIME_DIFF, ControlKind::DateTime, kTime, 14, 199, 73, 15, ""},
    {IDC_MEDIAN, ControlKind::Static, WS_VISIBLE, 150, 186, 126, 8, "Median: 2.3 mm/s"},
    {IDC_VARIANCE, ControlKind::Static, WS_VISIBLE, 150, 195, 126, 8, "Variance: 0.5 mm/s"},
    {IDC_MINMAX, ControlKind::Static, WS_VISIBLE, 150, 204, 126, 8, "Min/Max: <0.01; 5.4> mm/s"},
    {IDC_COUNT, ControlKind::Static, WS_VISIBLE, 150, 213, 126, 8, "Count: 1024"},
    {IDC_LOADING, ControlKind::Static, 0, 7, 229, 80, 8, "Loading.."},
    {IDC_PROGRESS, ControlKind::Progress, 0, 7, 238, 80, 11, ""},
    {IDC_SAVE_AS, ControlKind::PushButton, kVis, 116, 235, 50, 14, "Save As..."},
    {IDC_DELETE, ControlKind::PushButton, kVis, 171, 235, 50, 14, "Delete"},
    {IDC_CANCEL_BTN, ControlKind::PushButton, kVis, 226, 235, 50, 14, "Cancel"},
};
const DialogTemplate kTemplate692{"Generate Trend Data Cell", 0, 283, 256, "MS Shell Dlg", 8, kItems692};

// 24 * 60 * 60 * 1000 ms. ShowCriteria uses it to place the picker of an open date bound one day
// away from the known one.
constexpr double kDayMs = 86400000.0;

bool Checked(const QCheckBox* box) {
    return IsButtonChecked(box);
}

// Uses the user's value precision. ReadCriteria parses the shown text back, so a criterion keeps
// only the digits printed here once it has been through the dialog.
QString Num(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// Gives null when the control is of another type than T, which is why the users of the bound
// members test them before use.
template <class T> T* Bind(Dialog* dialog, int id) {
    return qobject_cast<T*>(dialog->GetDlgItem(id));
}

// A template edit replaced by the edit class of ours.
template <class T> T* ReplaceEdit(Dialog* dialog, int id) {
    // The new edit is created only when the placeholder exists, so a missing template item yields
    // null and no stray widget.
    QWidget* placeholder = dialog->GetDlgItem(id);
    return placeholder ? ReplaceDialogControl(placeholder, new T(dialog)) : nullptr;
}

// The time of day of a picker in ms since midnight, and back.
double TimeOfDayMs(const QTimeEdit* picker) {
    // A picker at 00:00:01 gives 1000.0; a missing picker counts as 0.
    return picker ? double(picker->time().msecsSinceStartOfDay()) : 0.0;
}

} // namespace

// By default no criterion is switched on. The amplitude and speed intervals are preset to 0..1 so
// that ticking one starts from finite bounds, while -DBL_MAX and DBL_MAX leave the date open at
// both ends. Detection 1 is the value that DetectionSuffix shows without any suffix.
TrendCriteria::TrendCriteria()
    : amplEnabled(0), amplMin(0.0), amplMax(1.0), amplUnit(k220::UnitNone), detection(1), speedEnabled(0),
      speedMin(0.0), speedMax(1.0), speedUnit(k220::UnitNone), amplDiffEnabled(0), amplDiff(0.0),
      speedDiffEnabled(0), speedDiff(0.0), timeDiffEnabled(0), timeDiff(1000.0), dateEnabled(0),
      dateFrom(-DBL_MAX), dateTo(DBL_MAX) {}

// Runs once through the values in the given order and appends those meeting every enabled
// criterion to accepted, the others to rejected if it is given. Neither vector is cleared first.
// The criteria come by value because their numbers are converted to the units of the data. The
// difference criteria depend on the order, so the values should be sorted by time.
void FilterTrendValues(TrendCriteria c, const std::vector<MeasValue>& values,
                       const k220::PhysicalUnit& valueUnit, const k220::PhysicalUnit& speedUnit,
                       std::vector<MeasValue>& accepted, std::vector<MeasValue>* rejected) {
    // A failed conversion leaves the number as it was.
    ConvertUnitValue(c.amplDiff, c.amplUnit, valueUnit);
    ConvertUnitValue(c.amplMin, c.amplUnit, valueUnit);
    ConvertUnitValue(c.amplMax, c.amplUnit, valueUnit);
    c.amplUnit = valueUnit;
    // The loaded speeds are compared in the unit passed in, Hz for all callers here. With limits
    // typed in revolutions per minute, 1500 becomes 25 before it meets a value's speed.
    ConvertUnitValue(c.speedDiff, c.speedUnit, speedUnit);
    ConvertUnitValue(c.speedMin, c.speedUnit, speedUnit);
    ConvertUnitValue(c.speedMax, c.speedUnit, speedUnit);
    c.speedUnit = speedUnit;

    // DBL_MAX means that nothing has been accepted yet, so the first value cannot fail a
    // difference test.
    double lastValue = DBL_MAX, lastSpeed = DBL_MAX, lastTime = DBL_MAX;
    for (const MeasValue& value : values) {
        double v = 0.0;
        GetMeasValueComponent(value, 0, v);
        const double s = value.speed;
        const double t = FileTimeToMs(value.time);
        // A negative speed, DBL_MAX or NaN counts as no speed. Such a value fails both speed
        // criteria when they are enabled, but passes untouched when they are off.
        const bool speedValid = s >= 0.0 && s != DBL_MAX;
        // Every comparison with NaN is false, so NaN passes the amplitude tests.
        const bool ok =
            (!c.amplEnabled || (!(v < c.amplMin) && !(v > c.amplMax))) &&
            (!c.speedEnabled || (speedValid && !(s < c.speedMin) && !(s > c.speedMax))) &&
            (!c.amplDiffEnabled || lastValue == DBL_MAX || !(c.amplDiff > std::abs(v - lastValue))) &&
            (!c.speedDiffEnabled ||
             (speedValid && (lastSpeed == DBL_MAX || !(c.speedDiff > std::abs(s - lastSpeed))))) &&
            (!c.timeDiffEnabled || lastTime == DBL_MAX || !(c.timeDiff > std::abs(t - lastTime))) &&
            (!c.dateEnabled || (!(t < c.dateFrom) && !(t > c.dateTo)));
        // The reference moves only on acceptance, so differences are measured from the last
        // accepted value, not from the previous one. With a minimum amplitude difference of 0.5,
        // the values 1.0, 1.3, 1.6 keep 1.0, drop 1.3 (0.3 away) and keep 1.6 (0.6 from 1.0). A
        // difference equal to the minimum is accepted: with 1000 ms, times 0, 400 and 1000 keep 0
        // and 1000.
        if (ok) {
            accepted.push_back(value);
            lastValue = v;
            lastSpeed = s;
            lastTime = t;
        } else if (rejected) {
            rejected->push_back(value);
        }
    }
}

// Check boxes go to OnCriterionClicked, because they also change which controls are enabled; the
// edits only need the delayed refresh. The date and time pickers are missing here because
// OnInitDialog connects them through Qt signals.
BEGIN_MESSAGE_MAP(CGenTrendDlg, Dialog)
ON_BN_CLICKED(IDC_AMPL_ENABLED, OnCriterionClicked)
ON_BN_CLICKED(IDC_SPEED_ENABLED, OnCriterionClicked)
ON_BN_CLICKED(IDC_AMPL_DIFF_ENABLED, OnCriterionClicked)
ON_BN_CLICKED(IDC_SPEED_DIFF_ENABLED, OnCriterionClicked)
ON_BN_CLICKED(IDC_DATE_ENABLED, OnCriterionClicked)
ON_BN_CLICKED(IDC_TIME_DIFF_ENABLED, OnCriterionClicked)
ON_BN_CLICKED(IDC_AMPL_MIN_USED, OnCriterionClicked)
ON_BN_CLICKED(IDC_AMPL_MAX_USED, OnCriterionClicked)
ON_BN_CLICKED(IDC_SPEED_MIN_USED, OnCriterionClicked)
ON_BN_CLICKED(IDC_SPEED_MAX_USED, OnCriterionClicked)
ON_BN_CLICKED(IDC_FROM_USED, OnCriterionClicked)
ON_BN_CLICKED(IDC_TO_USED, OnCriterionClicked)
ON_BN_CLICKED(IDC_SAVE_AS, OnSaveAs)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_BN_CLICKED(IDC_CANCEL_BTN, OnCancelButton)
ON_MESSAGE(WM_TREND_LOADED, OnLoadFinished)
ON_EN_CHANGE(IDC_AMPL_MIN, OnCriterionEditChange)
ON_EN_CHANGE(IDC_AMPL_MAX, OnCriterionEditChange)
ON_EN_CHANGE(IDC_SPEED_MIN, OnCriterionEditChange)
ON_EN_CHANGE(IDC_SPEED_MAX, OnCriterionEditChange)
ON_EN_CHANGE(IDC_AMPL_DIFF, OnCriterionEditChange)
ON_EN_CHANGE(IDC_SPEED_DIFF, OnCriterionEditChange)
END_MESSAGE_MAP()

CGenTrendDlg::CGenTrendDlg(const TrendCriteria& criteria, const TrendSource& source, QWidget* parent,
                           bool notifyOnLoad, bool showPreview)
    : Dialog(&kTemplate692, parent), m_Criteria(criteria), m_StatUnit(k220::UnitNone), m_Source(source),
      m_Notify(notifyOnLoad), m_ShowPreview(showPreview) {}

// The wait has no time limit: however long OnCancelButton has already waited, destruction blocks
// until the load has really ended.
CGenTrendDlg::~CGenTrendDlg() {
    delete m_pPreview;
    m_pPreview = nullptr;
    // The task writes the values: they must outlive it.
    if (m_Task.valid())
        m_Task.wait();
}

// The window services are looked up through the source cell's database. Without a cell the result
// is null, and SaveTrendCell and OnDelete test for that.
IGraphHost* CGenTrendDlg::Host() const {
    return m_Source.cell ? FindDbWindowServices(m_Source.cell->GetDb()) : nullptr;
}

// Polls with a zero timeout and so never blocks. A load that was not started counts as not
// loading.
bool CGenTrendDlg::IsLoading() const {
    return m_Task.valid() && m_Task.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// Binds the controls, shows the criteria and starts the load. The order matters: ShowCriteria sets
// the check boxes that UpdateControlStates reads, and both need the bound members.
bool CGenTrendDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_AmplEnabled = Bind<QCheckBox>(this, IDC_AMPL_ENABLED);
    m_AmplMinUsed = Bind<QCheckBox>(this, IDC_AMPL_MIN_USED);
    m_AmplMaxUsed = Bind<QCheckBox>(this, IDC_AMPL_MAX_USED);
    m_AmplMin = ReplaceEdit<CEditEx>(this, IDC_AMPL_MIN);
    m_AmplMax = ReplaceEdit<CEditEx>(this, IDC_AMPL_MAX);
    m_SpeedEnabled = Bind<QCheckBox>(this, IDC_SPEED_ENABLED);
    m_SpeedMinUsed = Bind<QCheckBox>(this, IDC_SPEED_MIN_USED);
    m_SpeedMaxUsed = Bind<QCheckBox>(this, IDC_SPEED_MAX_USED);
    m_SpeedMin = ReplaceEdit<CEditEx>(this, IDC_SPEED_MIN);
    m_SpeedMax = ReplaceEdit<CEditEx>(this, IDC_SPEED_MAX);
    m_AmplDiffEnabled = Bind<QCheckBox>(this, IDC_AMPL_DIFF_ENABLED);
    m_AmplDiff = ReplaceEdit<CEDitNoEnter>(this, IDC_AMPL_DIFF);
    m_SpeedDiffEnabled = Bind<QCheckBox>(this, IDC_SPEED_DIFF_ENABLED);
    m_SpeedDiff = ReplaceEdit<CEDitNoEnter>(this, IDC_SPEED_DIFF);
    m_DateEnabled = Bind<QCheckBox>(this, IDC_DATE_ENABLED);
    m_FromUsed = Bind<QCheckBox>(this, IDC_FROM_USED);
    m_FromDate = Bind<QDateEdit>(this, IDC_FROM_DATE);
    m_FromTime = Bind<QTimeEdit>(this, IDC_FROM_TIME);
    m_ToUsed = Bind<QCheckBox>(this, IDC_TO_USED);
    m_ToDate = Bind<QDateEdit>(this, IDC_TO_DATE);
    m_ToTime = Bind<QTimeEdit>(this, IDC_TO_TIME);
    m_TimeDiffEnabled = Bind<QCheckBox>(this, IDC_TIME_DIFF_ENABLED);
    m_TimeDiff = Bind<QTimeEdit>(this, IDC_TIME_DIFF);
    m_MedianLabel = Bind<QLabel>(this, IDC_MEDIAN);
    m_VarianceLabel = Bind<QLabel>(this, IDC_VARIANCE);
    m_MinMaxLabel = Bind<QLabel>(this, IDC_MINMAX);
    m_CountLabel = Bind<QLabel>(this, IDC_COUNT);
    m_Loading = Bind<QLabel>(this, IDC_LOADING);
    m_Progress = Bind<QProgressBar>(this, IDC_PROGRESS);
    m_SaveAs = Bind<QPushButton>(this, IDC_SAVE_AS);
    m_Delete = Bind<QPushButton>(this, IDC_DELETE);
    m_CancelBtn = Bind<QPushButton>(this, IDC_CANCEL_BTN);
    // The casts bring both edit classes to their common base so that one list can hold them.
    for (CEDitNoEnter* edit : {static_cast<CEDitNoEnter*>(m_AmplMin), static_cast<CEDitNoEnter*>(m_AmplMax),
                               static_cast<CEDitNoEnter*>(m_SpeedMin), static_cast<CEDitNoEnter*>(m_SpeedMax),
                               m_AmplDiff, m_SpeedDiff})
        if (edit)
            edit->setAlignment(Qt::AlignLeft);
    SetDateTimePickerFormats(m_FromDate, m_FromTime);
    SetDateTimePickerFormats(m_ToDate, m_ToTime);
    for (QDateEdit* d : {m_FromDate, m_ToDate})
        if (d)
            d->setAlignment(Qt::AlignRight);
    for (QTimeEdit* t : {m_FromTime, m_ToTime})
        if (t)
            t->setAlignment(Qt::AlignRight);
    if (m_TimeDiff) {
        m_TimeDiff->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        m_TimeDiff->setAlignment(Qt::AlignRight);
    }
    // dateTimeChanged belongs to the common base class and so serves date and time pickers alike.
    // Filling the pickers in ShowCriteria can already start the refresh timer; RefreshPreview
    // returns at once while there is no preview.
    for (QDateTimeEdit* picker :
         std::initializer_list<QDateTimeEdit*>{m_FromDate, m_FromTime, m_ToDate, m_ToTime, m_TimeDiff})
        if (picker)
            connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { OnCriterionDateChange(); });

    SetControlTexts();
    ShowCriteria();
    UpdateControlStates();
    // Only modes 1 and 2 are accepted. The close is posted, so it is handled after this method has
    // returned, and the remaining setup still runs.
    if (!m_Source.cell || (m_Source.mode != 1 && m_Source.mode != 2)) {
        ShowMessageBox(this, QStringLiteral("Error: wrong cell params."), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        PostMessage(WM_CLOSE);
    }
    // Both actions read m_Values, which the task is about to write. They stay disabled until
    // OnLoadFinished has seen the task end.
    if (m_SaveAs)
        m_SaveAs->setEnabled(false);
    if (m_Delete)
        m_Delete->setEnabled(false);
    for (QLabel* label : {m_MedianLabel, m_VarianceLabel, m_MinMaxLabel, m_CountLabel})
        if (label)
            label->hide();
    StartLoading();
    return true;
}

// The captions carry the unit in brackets, because the edits hold bare numbers that ReadCriteria
// takes to be in the criteria's units. Amplitude captions also name the detection.
void CGenTrendDlg::SetControlTexts() {
    const QString d = DetectionSuffix();
    const QString ua = UnitToText(m_Criteria.amplUnit);
    const QString us = UnitToText(m_Criteria.speedUnit);
    setWindowTitle(g_strExpImp.DatPostProc);
    const auto set = [this](int id, const QString& text) {
        if (QWidget* w = GetDlgItem(id))
            SetWindowTextOf(w, text);
    };
    set(IDC_AMPL_ENABLED, g_strExpImp.AmplInt + QStringLiteral(" [") + ua + d + QStringLiteral("]"));
    set(IDC_AMPL_MIN_USED, QStringLiteral(">="));
    set(IDC_SPEED_MIN_USED, QStringLiteral(">="));
    set(IDC_AMPL_MAX_USED, QStringLiteral("<="));
    set(IDC_SPEED_MAX_USED, QStringLiteral("<="));
    set(IDC_SPEED_ENABLED, g_strExpImp.SpdInt + QStringLiteral(" [") + us + QStringLiteral("]"));
    set(IDC_AMPL_DIFF_ENABLED, g_strExpImp.MinAmplDiff + QStringLiteral(" [") + ua + d + QStringLiteral("]"));
    set(IDC_SPEED_DIFF_ENABLED, g_strExpImp.MinSpdDiff + QStringLiteral(" [") + us + QStringLiteral("]"));
    set(IDC_TIME_DIFF_ENABLED, g_strExpImp.MinTimeDiff);
    set(IDC_DATE_ENABLED, g_strExpImp.DateInt);
    set(IDC_FROM_USED, g_strCommon.From);
    set(IDC_TO_USED, g_strCommon.To);
    set(IDC_SAVE_AS, g_strExpImp.SaveTrend);
    set(IDC_DELETE, g_strCommon.Delete);
    set(IDC_CANCEL_BTN, g_strCommon.Cancel);
}

QString CGenTrendDlg::DetectionSuffix() const {
    return m_Criteria.detection == 1
               ? QString()
               : QStringLiteral(" (") + GetDetectionText(m_Criteria.detection) + QStringLiteral(")");
}

// Fills the controls from m_Criteria; ReadCriteria is the way back. A bound at -DBL_MAX or DBL_MAX
// means "not used" and shows as an unticked box with an empty edit.
void CGenTrendDlg::ShowCriteria() {
    const TrendCriteria& c = m_Criteria;
    const auto showBound = [](QCheckBox* box, QLineEdit* edit, double value, bool used) {
        SetButtonChecked(box, used);
        if (edit)
            edit->setText(used ? Num(value) : QString());
    };
    SetButtonChecked(m_AmplEnabled, c.amplEnabled != 0);
    showBound(m_AmplMinUsed, m_AmplMin, c.amplMin, c.amplMin > -DBL_MAX);
    showBound(m_AmplMaxUsed, m_AmplMax, c.amplMax, c.amplMax < DBL_MAX);
    SetButtonChecked(m_SpeedEnabled, c.speedEnabled != 0);
    showBound(m_SpeedMinUsed, m_SpeedMin, c.speedMin, c.speedMin > -DBL_MAX);
    showBound(m_SpeedMaxUsed, m_SpeedMax, c.speedMax, c.speedMax < DBL_MAX);
    SetButtonChecked(m_AmplDiffEnabled, c.amplDiffEnabled != 0);
    if (m_AmplDiff)
        m_AmplDiff->setText(Num(c.amplDiff));
    SetButtonChecked(m_SpeedDiffEnabled, c.speedDiffEnabled != 0);
    if (m_SpeedDiff)
        m_SpeedDiff->setText(Num(c.speedDiff));
    SetButtonChecked(m_TimeDiffEnabled, c.timeDiffEnabled != 0);
    if (m_TimeDiff) {
        // The picker holds a time of day, so it can express only differences below 24 hours. The
        // default of 1000 ms appears as one second.
        const SYSTEMTIME st = MsToSystemTime(c.timeDiff);
        m_TimeDiff->setTime(QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
    }
    SetButtonChecked(m_DateEnabled, c.dateEnabled != 0);
    // The pickers always need some date, even for an open bound. With only "from" set to noon on
    // one day, "to" shows noon on the next day but stays unticked; with neither set, the last 24
    // hours are shown. Reversed bounds show the current time in both.
    const bool fromSet = c.dateFrom > -DBL_MAX, toSet = c.dateTo < DBL_MAX;
    double lower = 0.0, upper = 0.0;
    if (c.dateTo < c.dateFrom) {
        lower = upper = GetLocalTimeMs();
    } else if (fromSet && toSet) {
        lower = c.dateFrom;
        upper = c.dateTo;
    } else if (toSet) {
        lower = c.dateTo - kDayMs;
        upper = c.dateTo;
    } else if (fromSet) {
        lower = c.dateFrom;
        upper = c.dateFrom + kDayMs;
    } else {
        upper = GetLocalTimeMs();
        lower = upper - kDayMs;
    }
    SetDateTimePickers(m_FromDate, m_FromTime, lower);
    SetDateTimePickers(m_ToDate, m_ToTime, upper);
    SetButtonChecked(m_FromUsed, fromSet);
    SetButtonChecked(m_ToUsed, toSet);
}

// Reads numbers and ticks but leaves the units and the detection of c alone. A caller that goes on
// to filter must therefore pass in m_Criteria or a copy of it, not a fresh object. Values of
// disabled criteria are read too; the enabled flags decide whether they count.
void CGenTrendDlg::ReadCriteria(TrendCriteria& c) const {
    // The condition groups as (ticked and edit present): an unticked box gives the open bound,
    // whatever the edit holds.
    const auto bound = [](const QCheckBox* box, const QLineEdit* edit, double none) {
        return Checked(box) && edit ? TextToDouble(edit->text()) : none;
    };
    c.amplEnabled = Checked(m_AmplEnabled);
    c.amplMin = bound(m_AmplMinUsed, m_AmplMin, -DBL_MAX);
    c.amplMax = bound(m_AmplMaxUsed, m_AmplMax, DBL_MAX);
    c.speedEnabled = Checked(m_SpeedEnabled);
    c.speedMin = bound(m_SpeedMinUsed, m_SpeedMin, -DBL_MAX);
    c.speedMax = bound(m_SpeedMaxUsed, m_SpeedMax, DBL_MAX);
    c.amplDiffEnabled = Checked(m_AmplDiffEnabled);
    c.amplDiff = m_AmplDiff ? TextToDouble(m_AmplDiff->text()) : 0.0;
    c.speedDiffEnabled = Checked(m_SpeedDiffEnabled);
    c.speedDiff = m_SpeedDiff ? TextToDouble(m_SpeedDiff->text()) : 0.0;
    c.timeDiffEnabled = Checked(m_TimeDiffEnabled);
    // Edited as a time of day: the milliseconds from midnight are the difference.
    c.timeDiff = TimeOfDayMs(m_TimeDiff);
    c.dateEnabled = Checked(m_DateEnabled);
    c.dateFrom = Checked(m_FromUsed) ? GetDateTimePickersMs(m_FromDate, m_FromTime) : -DBL_MAX;
    if (Checked(m_ToUsed)) {
        SYSTEMTIME st = GetDateTimeFromPickers(m_ToDate, m_ToTime);
        // The upper bound takes in its whole last second.
        st.wMilliseconds = 999;
        c.dateTo = SystemTimeToMs(st);
    } else {
        c.dateTo = DBL_MAX;
    }
}

// A bound's edit is usable only if both its criterion and its own box are ticked. Safe to call
// repeatedly, since the text exchange below acts only when a box has changed.
void CGenTrendDlg::UpdateControlStates() {
    const bool ampl = Checked(m_AmplEnabled), speed = Checked(m_SpeedEnabled), date = Checked(m_DateEnabled);
    const auto enable = [](QWidget* w, bool on) {
        if (w)
            w->setEnabled(on);
    };
    enable(m_AmplMinUsed, ampl);
    enable(m_AmplMaxUsed, ampl);
    enable(m_AmplMin, ampl && Checked(m_AmplMinUsed));
    enable(m_AmplMax, ampl && Checked(m_AmplMaxUsed));
    enable(m_SpeedMinUsed, speed);
    enable(m_SpeedMaxUsed, speed);
    enable(m_SpeedMin, speed && Checked(m_SpeedMinUsed));
    enable(m_SpeedMax, speed && Checked(m_SpeedMaxUsed));
    enable(m_AmplDiff, Checked(m_AmplDiffEnabled));
    enable(m_SpeedDiff, Checked(m_SpeedDiffEnabled));
    enable(m_TimeDiff, Checked(m_TimeDiffEnabled));
    enable(m_FromUsed, date);
    enable(m_ToUsed, date);
    enable(m_FromDate, date && Checked(m_FromUsed));
    enable(m_FromTime, date && Checked(m_FromUsed));
    enable(m_ToDate, date && Checked(m_ToUsed));
    enable(m_ToTime, date && Checked(m_ToUsed));
    // The position in this array is also the index into m_Stash, so reordering the rows would hand
    // one bound's saved text to another.
    const std::pair<QCheckBox*, QLineEdit*> bounds[4] = {{m_AmplMinUsed, m_AmplMin},
                                                         {m_AmplMaxUsed, m_AmplMax},
                                                         {m_SpeedMinUsed, m_SpeedMin},
                                                         {m_SpeedMaxUsed, m_SpeedMax}};
    for (int i = 0; i < 4; ++i) {
        auto [box, edit] = bounds[i];
        if (!edit)
            continue;
        // Flag 1 means the text is in the edit, flag 0 that it is held in the stash. Unticking
        // ">=" with 0.5 in its edit saves "0.5" and empties the edit; ticking it again brings
        // "0.5" back. The text must be saved before the edit is cleared.
        Stash& stash = m_Stash[i];
        const bool on = Checked(box);
        if (!on && stash.flag == 1) {
            stash.text = edit->text();
            edit->clear();
            stash.flag = 0;
        } else if (on && stash.flag == 0) {
            edit->setText(stash.text);
            stash.flag = 1;
        }
    }
}

void CGenTrendDlg::StartLoading() {
    // The methods here only wait on the future and do not call get(), so it stays valid after the
    // load has ended and a second call does nothing.
    if (m_Task.valid())
        return;
    if (m_Loading) {
        m_Loading->setText(g_strCommon.Loading + QStringLiteral(".."));
        m_Loading->show();
    }
    if (m_Progress) {
        // A marquee: the record count is not known.
        m_Progress->setRange(0, 0);
        m_Progress->show();
    }
    // The handle is fetched on the GUI thread and handed to the task by value, so the task needs
    // no access to the widget to post its message.
    const HWnd self = GetSafeHwnd();
    m_Task = std::async(std::launch::async, [this, self] { return LoadTrendValues(self); });
}

// Runs on the loading task. The amplitudes come in the criteria's amplitude unit and detection,
// which is why the later filter calls pass that unit as the unit of the values. The address of
// m_Cancel is handed over so that OnCancelButton can reach the running computation.
bool CGenTrendDlg::ComputeBandTrend(std::vector<MeasValue>& values) {
    auto* cell = dynamic_cast<CDataCellDynamic*>(m_Source.cell);
    if (!cell)
        return false;
    return GenerateBandTrend(cell, m_Source.bandStart, m_Source.bandWidth, m_Source.freqUnit, m_Source.mode,
                             m_Criteria.detection, values, m_Criteria.amplUnit, &m_Cancel, true);
}

// On the loading task: it alone writes the values and statistics until it has ended.
bool CGenTrendDlg::LoadTrendValues(HWnd dialog) {
    m_LoadMs = 0.0;
    const double start = GetLocalTimeMs();
    m_Values.clear();
    bool ok = ComputeBandTrend(m_Values);
    if (ok) {
        ok = ComputeValueStatistics(m_Values, m_Median, m_Variance, m_Min, m_Max);
        m_StatUnit = m_Criteria.amplUnit;
        // FilterTrendValues measures differences from the last accepted value, so its result
        // depends on this time order.
        if (ok)
            SortValuesByTime(m_Values);
    }
    // Set before the post, because OnLoadFinished reads the duration to decide on its message.
    m_LoadMs = GetLocalTimeMs() - start;
    // A dialog that is gone drops the post.
    PostMsg(dialog, WM_TREND_LOADED, 0, 0);
    return ok;
}

// Takes the dialog from loading to ready: hides the progress, shows the statistics, enables the
// buttons and opens the preview. The values may be touched only once the task is known to have
// ended.
intptr_t CGenTrendDlg::OnLoadFinished(uintptr_t, intptr_t) {
    // The task posts its message just before it returns, so the message can arrive while the
    // future is not ready yet. The wait of up to a second covers that gap.
    const bool ended =
        !m_Task.valid() || m_Task.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    if (m_Loading)
        m_Loading->hide();
    if (m_Progress) {
        m_Progress->setRange(0, 100);
        m_Progress->hide();
    }
    // After Cancel the results are dropped: no statistics, no preview, and the buttons stay
    // disabled.
    if (m_Cancel.load()) {
        m_Cancel = 0;
        return 0;
    }
    if (!ended) {
        ShowMessageBox(this, QStringLiteral("Error: thread still working"), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return 0;
    }
    // Only a load longer than a second is announced: 1500 ms gives a message, 800 ms none.
    if (m_Notify && m_LoadMs > 1000.0)
        ShowMessageBox(this, g_strCommon.msgLoadCompl, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
    ShowStatistics();
    if (m_SaveAs)
        m_SaveAs->setEnabled(true);
    if (m_Delete)
        m_Delete->setEnabled(true);
    if (m_ShowPreview && !m_pPreview) {
        // The preview opens just right of the dialog frame and level with its top; moveEvent keeps
        // it there.
        const QRect frame = frameGeometry();
        CreateTrendPreview(m_pPreview, this, frame.x() + frame.width() + kPreviewGap, frame.y(),
                           kPreviewWidth, kPreviewHeight, g_strExpImp.TrendPreview);
    }
    RefreshPreview();
    return 0;
}

// The figures describe all loaded values, not the filtered ones, so they stay the same when the
// criteria change.
void CGenTrendDlg::ShowStatistics() {
    const QString u = UnitToText(m_StatUnit) + DetectionSuffix();
    const auto show = [](QLabel* label, const QString& text) {
        if (!label)
            return;
        label->setText(text);
        label->show();
    };
    show(m_MedianLabel,
         g_strHTML_Protocol.Stat_Median + QStringLiteral(": ") + Num(m_Median) + QStringLiteral(" ") + u);
    show(m_VarianceLabel,
         g_strHTML_Protocol.Stat_Var + QStringLiteral("(σ²) : ") + Num(m_Variance) + QStringLiteral(" ") + u);
    show(m_MinMaxLabel, g_strCommon.Min + QStringLiteral("/") + g_strCommon.Max + QStringLiteral(": <") +
                            Num(m_Min) + QStringLiteral("; ") + Num(m_Max) + QStringLiteral("> ") + u);
    show(m_CountLabel, g_strCommon.Count + QStringLiteral(": ") + FormatIntGrouped(int32_t(m_Values.size())));
}

// Checks that no enabled interval has its lower bound above its upper one. Equal bounds pass, and
// so does an interval with one bound open, since the open end is -DBL_MAX or DBL_MAX. Only the
// first failing interval is named, and only if report is set; RefreshPreview passes false so that
// half-typed input raises no message box.
bool CGenTrendDlg::ValidateCriteria(bool report) {
    // A fresh object will do here: both bounds of an interval share a unit, so comparing them
    // needs no conversion.
    TrendCriteria c;
    ReadCriteria(c);
    QString failed;
    if (c.amplEnabled && c.amplMin > c.amplMax)
        failed = g_strExpImp.AmplInt;
    else if (c.speedEnabled && c.speedMin > c.speedMax)
        failed = g_strExpImp.SpdInt;
    else if (c.dateEnabled && c.dateFrom > c.dateTo)
        failed = g_strExpImp.DateInt;
    if (failed.isEmpty())
        return true;
    if (report)
        ShowMessageBox(this, failed + QStringLiteral(": ") + g_strExpImp.msgMinGrtrMax, g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
    return false;
}

void CGenTrendDlg::OnCriterionClicked() {
    UpdateControlStates();
    RestartRefreshTimer();
}

void CGenTrendDlg::OnCriterionEditChange() {
    RestartRefreshTimer();
}

void CGenTrendDlg::OnCriterionDateChange() {
    RestartRefreshTimer();
}

// Puts the refresh off until 1.5 seconds after the last change, so typing does not filter on every
// key. Changes at 0, 500 and 1000 ms lead to one refresh at about 2500 ms. If the old timer cannot
// be stopped, it is left to run and m_Timer keeps its id.
void CGenTrendDlg::RestartRefreshTimer() {
    if (m_Timer != 0) {
        if (!KillTimer(m_Timer))
            return;
        m_Timer = 0;
    }
    if (SetTimer(1, 1500))
        m_Timer = 1;
}

// The timer is stopped on its first tick, which makes it a one-shot. Ticks with another id go to
// the base class.
void CGenTrendDlg::OnTimer(uintptr_t id) {
    if (id != m_Timer || m_Timer == 0)
        return Dialog::OnTimer(id);
    if (!KillTimer(m_Timer))
        return;
    m_Timer = 0;
    RefreshPreview();
}

// Filters the loaded values for display only.
void CGenTrendDlg::RefreshPreview() {
    // The preview is created only in OnLoadFinished, after the task has ended. This test therefore
    // also keeps a timer that fires during the load away from m_Values.
    if (!m_pPreview || !m_pPreview->GetGraph())
        return;
    if (!ValidateCriteria(false)) {
        m_pPreview->GetGraph()->SetMessage(g_strExpImp.InvlParam);
        return;
    }
    // Starts from a copy to get the units, which ReadCriteria does not set, and leaves m_Criteria
    // unchanged; OnSaveAs and OnDelete are the ones that write it.
    TrendCriteria c = m_Criteria;
    ReadCriteria(c);
    std::vector<MeasValue> accepted;
    FilterTrendValues(c, m_Values, c.amplUnit, k220::UnitHz, accepted);
    ShowPreviewValues(accepted);
}

void CGenTrendDlg::ShowPreviewValues(const std::vector<MeasValue>& values) {
    if (!m_pPreview || !m_pPreview->GetGraph())
        return;
    std::vector<std::pair<double, double>> points;
    points.reserve(values.size());
    // The ranges start reversed so that the first value sets both ends: amplitudes 2, 5, 3 give
    // 2..5. With no values they stay reversed.
    CScale x(DBL_MAX, -DBL_MAX), y(DBL_MAX, -DBL_MAX);
    for (const MeasValue& value : values) {
        double v = 0.0;
        GetMeasValueComponent(value, 0, v);
        const double t = FileTimeToMs(value.time);
        points.emplace_back(t, v);
        x.from = std::min(x.from, t);
        x.to = std::max(x.to, t);
        // The running bound has to be the first argument: std::min and std::max return it when the
        // second is NaN, so a NaN amplitude, which the filter lets through, does not spoil the
        // range.
        y.from = std::min(y.from, v);
        y.to = std::max(y.to, v);
    }
    m_pPreview->GetGraph()->SetPoints(points, x, y);
}

void CGenTrendDlg::moveEvent(QMoveEvent* event) {
    Dialog::moveEvent(event);
    if (m_pPreview) {
        const QRect frame = frameGeometry();
        m_pPreview->move(frame.x() + frame.width() + kPreviewGap, frame.y());
    }
}

// Proposes a name from the band edges, the mode and the source cell's id. A start of 10 and a
// width of 5 in Hz with mode 1 and id 7 read like "10 - 15 Hz RMS (resID:7)", apart from number
// formatting.
QString CGenTrendDlg::MakeBandTrendName() const {
    const int32_t id = m_Source.cell ? m_Source.cell->GetId() : 0;
    return Num(m_Source.bandStart) + QStringLiteral(" - ") + Num(m_Source.bandStart + m_Source.bandWidth) +
           QStringLiteral(" ") + UnitToText(m_Source.freqUnit) +
           (m_Source.mode == 1   ? QStringLiteral(" RMS")
            : m_Source.mode == 2 ? QStringLiteral(" MAX")
                                 : QString()) +
           QStringLiteral(" (resID:") + FormatIntGrouped(id) + QStringLiteral(")");
}

// Used for a band of zero width, where there is one frequency to name and no upper edge.
QString CGenTrendDlg::MakeLineTrendName() const {
    const int32_t id = m_Source.cell ? m_Source.cell->GetId() : 0;
    return Num(m_Source.bandStart) + QStringLiteral(" ") + UnitToText(m_Source.freqUnit) +
           QStringLiteral(" (resID:") + FormatIntGrouped(id) + QStringLiteral(")");
}

// Stores the values that meet the criteria as a new cell. Invalid criteria, an empty result, a
// "no" or a failed save all leave the dialog open for another try.
void CGenTrendDlg::OnSaveAs() {
    if (!ValidateCriteria(true))
        return;
    std::vector<MeasValue> accepted;
    {
        WaitCursor wait;
        ReadCriteria(m_Criteria);
        FilterTrendValues(m_Criteria, m_Values, m_Criteria.amplUnit, k220::UnitHz, accepted);
        // In the loaded values severity carries the id of the source record, as
        // DeleteSourceRecords shows. It is reset in the copies only, so those ids do not go into
        // the new cell while m_Values keeps them for a later delete.
        for (MeasValue& v : accepted)
            v.severity = -1;
    }
    ShowPreviewValues(accepted);
    if (accepted.empty()) {
        ShowMessageBox(this, g_strExpImp.msgNoFndCorRec, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString text =
        FormatString(g_strExpImp.msgWBCreatCellRec, FormatIntGrouped(int32_t(accepted.size())),
                     FormatIntGrouped(int32_t(m_Values.size())));
    if (ShowMessageBox(this, text, g_strCommon.Info, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    if (SaveTrendCell(accepted, m_Criteria.amplUnit))
        EndDialog(IDOK);
}

// Creates the new cell beside the source, under the same parent branch. All lookups and the name
// dialog come before the cell is created, so a missing object or a cancelled name leaves nothing
// behind. False covers cancelling as well as failure.
bool CGenTrendDlg::SaveTrendCell(std::vector<MeasValue>& values, const k220::PhysicalUnit& unit) {
    CDataCell* source = m_Source.cell;
    IGraphHost* host = Host();
    CMyTree* tree = host ? host->GetTreeWindow() : nullptr;
    I_DB_TreeItem* root = tree ? tree->GetRootItem() : nullptr;
    I_Db* db = root ? root->GetDb() : nullptr;
    auto* parent = source ? dynamic_cast<CBranch*>(source->GetParent()) : nullptr;
    if (!source || !host || !tree || !db || !parent)
        return false;
    // NaN counts as a band.
    const QString proposed = m_Source.bandWidth != 0.0 ? MakeBandTrendName() : MakeLineTrendName();
    OneParam2Dlg dialog(g_strCommon.Name, proposed, this);
    if (dialog.DoModal() != IDOK)
        return false;
    auto* cell = new CDataCellDC(db, parent);
    cell->SetName(dialog.m_Text);
    cell->SetToRoute(2);
    // The unit goes into the first row, so that a row the second write could not bring up to
    // date still holds what the cell shows.
    cell->SetUnit(unit);
    // Until the insert succeeds the cell belongs to this method and is deleted on failure. Once it
    // is attached to the tree it must not be deleted here.
    if (!cell->InsertIntoDb()) {
        delete cell;
        return false;
    }
    tree->AttachNewItem(cell);
    // A failed store, or a row not brought up to date after it, leaves the cell in the tree
    // (the user may delete it); the data layer's error box has said why, and the dialog stays
    // open.
    const bool stored = cell->StoreStaticValues(values, nullptr, 0, 100);
    // Kept as a statement of its own so that the row is rewritten even if storing the values
    // failed; joining the two calls with && would skip it.
    const bool rewritten = cell->InsertIntoDb();
    host->AddCellsToMatchingRoutes({cell});
    host->InvalidateTree(true);
    return stored && rewritten;
}

// Deletes the source records of the values that meet the criteria, that is the accepted ones, not
// those filtered out.
void CGenTrendDlg::OnDelete() {
    if (!ValidateCriteria(true))
        return;
    // An interval with neither bound ticked is treated as no selection, although its main box is
    // on. With only such an amplitude interval every value would match, so the user is first asked
    // about deleting everything. The difference criteria have no such boxes and count as soon as
    // they are enabled.
    const bool amplEffective = Checked(m_AmplEnabled) && (Checked(m_AmplMinUsed) || Checked(m_AmplMaxUsed));
    const bool speedEffective =
        Checked(m_SpeedEnabled) && (Checked(m_SpeedMinUsed) || Checked(m_SpeedMaxUsed));
    const bool dateEffective = Checked(m_DateEnabled) && (Checked(m_FromUsed) || Checked(m_ToUsed));
    if (!amplEffective && !speedEffective && !dateEffective && !Checked(m_AmplDiffEnabled) &&
        !Checked(m_SpeedDiffEnabled) && !Checked(m_TimeDiffEnabled)) {
        if (ShowMessageBox(this, g_strExpImp.msgNoSelDelAll, g_strCommon.Warning,
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }
    std::vector<MeasValue> matching;
    bool badId = false;
    {
        WaitCursor wait;
        ReadCriteria(m_Criteria);
        FilterTrendValues(m_Criteria, m_Values, m_Criteria.amplUnit, k220::UnitHz, matching);
        // Severity is used as the record id here. A single match without a positive id stops the
        // whole deletion, so there is no partial delete.
        for (const MeasValue& v : matching)
            badId = badId || v.severity <= 0;
    }
    ShowPreviewValues(matching);
    if (badId) {
        ShowMessageBox(this, g_strExpImp.GenTrend_WrongId, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    const QString text = FormatString(g_strExpImp.msgDelSelRec, FormatIntGrouped(int32_t(matching.size())),
                                      FormatIntGrouped(int32_t(m_Values.size())));
    if (ShowMessageBox(this, text, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    bool deleted = false;
    {
        WaitCursor wait;
        deleted = DeleteSourceRecords(matching);
    }
    if (deleted) {
        // The graphs and the data list may still show the deleted records, so both are refreshed.
        // The dialog then closes, as its loaded values no longer match the database.
        if (IGraphHost* host = Host()) {
            host->ReloadGraphs();
            host->RefreshDataList();
        }
        EndDialog(IDOK);
    } else {
        ShowMessageBox(this, g_strExpImp.GenTrend_DeleteFailed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    }
}

// Collects the record ids from severity and hands them to the database in one call. Values without
// a positive id become -1, but OnDelete has already turned such a selection away.
bool CGenTrendDlg::DeleteSourceRecords(const std::vector<MeasValue>& values) {
    I_Db* db = m_Source.cell ? m_Source.cell->GetDb() : nullptr;
    if (!db)
        return false;
    std::vector<int> ids;
    ids.reserve(values.size());
    for (const MeasValue& v : values)
        ids.push_back(v.severity > 0 ? v.severity : -1);
    return db->DeleteCellDynRecords(m_Source.cell, ids.data(), int(ids.size()), nullptr, 0, 100);
}

// Sends the dialog's own cancel path through the same steps as the button, so a running load is
// told to stop in both cases.
void CGenTrendDlg::OnCancel() {
    OnCancelButton();
}

// Raises the cancel flag first, so the task can see it during the waits below. An idle dialog
// closes at once. Otherwise the GUI thread blocks for up to 3 seconds, and up to 5 more if the
// user agrees. The dialog ends whatever the answer; the destructor waits for whatever is left of
// the task.
void CGenTrendDlg::OnCancelButton() {
    m_Cancel = 1;
    if (!IsLoading()) {
        EndDialog(IDCANCEL);
        return;
    }
    {
        WaitCursor wait;
        m_Task.wait_for(std::chrono::seconds(3));
    }
    if (IsLoading() &&
        ShowMessageBox(this, QStringLiteral("Thread still running. Should I still wait a few seconds?"),
                       g_strCommon.Question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        WaitCursor wait;
        m_Task.wait_for(std::chrono::seconds(5));
    }
    EndDialog(IDCANCEL);
}
