/*
 * Implements the zoom dialog's three pages: a number range, a date-and-time range and a linked x/y
 * pair. Each page copies the current and automatic ranges when it is constructed, fills its
 * controls in OnInitDialog, and switches between automatic and typed input in OnAuto. The targets
 * stay untouched until the dialog calls Apply. The number and x/y pages read their results back
 * from the edit texts, while the date page returns its stored times when "Auto" is checked. The
 * x/y page also runs the window's rules, both while the user types and again when it writes its
 * targets.
 */
#include "graphs/overlays/ZoomScalePages.h"

#include "controls/DlgItemUtils.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>

#include <cfloat>
#include <limits>
#include <utility>

using namespace platform::ui;

namespace {

// Several ids are reused with another meaning from page to page: 1496 is the "To" label on the
// number page but the "From" date on the date page. This works because each lookup goes through
// the page that holds the control, so ids need to be unique within one template only.
constexpr int IDC_GROUP = 1500;
constexpr int IDC_AUTO = 1270;

// Number page.
constexpr int IDC_DBL_FROM_LABEL = 1493;
constexpr int IDC_DBL_FROM = 1494;
constexpr int IDC_DBL_TO_LABEL = 1496;
constexpr int IDC_DBL_TO = 1495;
constexpr int IDC_DBL_UNIT = 1498;

// Date page.
constexpr int IDC_DT_FROM_LABEL = 1493;
constexpr int IDC_DT_FROM_DATE = 1496;
constexpr int IDC_DT_FROM_TIME = 1501;
constexpr int IDC_DT_TO_LABEL = 1495;
constexpr int IDC_DT_TO_DATE = 1497;
constexpr int IDC_DT_TO_TIME = 1499;

// X/y page.
constexpr int IDC_MASTER_X = 1265;
constexpr int IDC_MASTER_Y = 1266;
constexpr int IDC_X_FROM_LABEL = 1803;
constexpr int IDC_X_FROM = 1804;
constexpr int IDC_X_TO_LABEL = 1805;
constexpr int IDC_X_TO = 1806;
constexpr int IDC_X_UNIT = 1807;
constexpr int IDC_Y_FROM_LABEL = 1499;
constexpr int IDC_Y_FROM = 1497;
constexpr int IDC_Y_TO_LABEL = 1502;
constexpr int IDC_Y_TO = 1501;
constexpr int IDC_Y_UNIT = 1503;

// Pages start without the visible style; the dialog shows them after it has placed them all.
constexpr uint32_t kPage = WS_CHILD;
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;
constexpr uint32_t kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr uint32_t kTime = kTab | DTS_TIMEFORMAT;

// WS_GROUP on the X button opens the radio group and WS_GROUP on the first label closes it, so X
// and Y form one exclusive pair. Inserting or reordering items between them would change that
// grouping.
constexpr DialogItem kItems529[] = {
    {IDC_GROUP, ControlKind::GroupBox, kShown, 4, 2, 305, 68, ""},
    {IDC_AUTO, ControlKind::CheckBox, kCheck, 11, 4, 200, 10, "Auto"},
    {IDC_MASTER_X, ControlKind::RadioButton, kRadio | WS_GROUP, 14, 24, 36, 10, "X"},
    {IDC_MASTER_Y, ControlKind::RadioButton, kRadio, 14, 44, 36, 10, "Y"},
    {IDC_X_FROM_LABEL, ControlKind::Static, kShown | WS_GROUP, 58, 25, 28, 8, "From:"},
    {IDC_X_FROM, ControlKind::Edit, kEdit, 89, 22, 55, 14, ""},
    {IDC_X_TO_LABEL, ControlKind::Static, kShown, 155, 25, 28, 8, "To:"},
    {IDC_X_TO, ControlKind::Edit, kEdit, 185, 22, 55, 14, ""},
    {IDC_X_UNIT, ControlKind::Static, kShown, 248, 25, 55, 8, "Unit"},
    {IDC_Y_FROM_LABEL, ControlKind::Static, kShown, 58, 45, 28, 8, "From:"},
    {IDC_Y_FROM, ControlKind::Edit, kEdit, 89, 42, 55, 14, ""},
    {IDC_Y_TO_LABEL, ControlKind::Static, kShown, 155, 45, 28, 8, "To:"},
    {IDC_Y_TO, ControlKind::Edit, kEdit, 185, 42, 55, 14, ""},
    {IDC_Y_UNIT, ControlKind::Static, kShown, 248, 45, 55, 8, "Unit"},
};
constexpr DialogTemplate kTemplate529{nullptr, kPage, 313, 74, "MS Shell Dlg", 8, kItems529};

constexpr DialogItem kItems530[] = {
    {IDC_GROUP, ControlKind::GroupBox, kShown, 4, 2, 305, 50, ""},
    {IDC_AUTO, ControlKind::CheckBox, kCheck, 11, 15, 44, 10, "Auto"},
    {IDC_DT_FROM_LABEL, ControlKind::Static, kShown, 58, 16, 28, 8, "From:"},
    {IDC_DT_FROM_DATE, ControlKind::DateTime, kTab, 89, 13, 86, 15, ""},
    {IDC_DT_TO_LABEL, ControlKind::Static, kShown, 176, 16, 28, 8, "To:"},
    {IDC_DT_TO_DATE, ControlKind::DateTime, kTab, 206, 13, 86, 15, ""},
    {IDC_DT_FROM_TIME, ControlKind::DateTime, kTime, 89, 31, 86, 15, ""},
    {IDC_DT_TO_TIME, ControlKind::DateTime, kTime, 206, 31, 86, 15, ""},
};
constexpr DialogTemplate kTemplate530{nullptr, kPage, 313, 56, "MS Shell Dlg", 8, kItems530};

constexpr DialogItem kItems655[] = {
    {IDC_GROUP, ControlKind::GroupBox, kShown, 4, 2, 305, 32, ""},
    {IDC_AUTO, ControlKind::CheckBox, kCheck, 11, 15, 44, 10, "Auto"},
    {IDC_DBL_FROM_LABEL, ControlKind::Static, kShown, 58, 16, 28, 8, "From:"},
    {IDC_DBL_FROM, ControlKind::Edit, kEdit, 89, 13, 55, 14, ""},
    {IDC_DBL_TO_LABEL, ControlKind::Static, kShown, 155, 16, 28, 8, "To:"},
    {IDC_DBL_TO, ControlKind::Edit, kEdit, 185, 13, 55, 14, ""},
    {IDC_DBL_UNIT, ControlKind::Static, kShown, 248, 16, 55, 8, "Unit"},
};
constexpr DialogTemplate kTemplate655{nullptr, kPage, 313, 36, "MS Shell Dlg", 8, kItems655};

// Gives null when the id is absent or the control is of another class, so a template and the type
// asked for here must be changed together.
template <class T> T* Control(const Dialog& page, int id) {
    return qobject_cast<T*>(page.GetDlgItem(id));
}

QString FromText() {
    return g_strCommon.From + QStringLiteral(":");
}

QString ToText() {
    return g_strCommon.To + QStringLiteral(":");
}

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

// The value comes from the displayed text, so a bound carries only the digits that the text shows.
double EditValue(const QLineEdit* edit) {
    return edit ? TextToDouble(edit->text()) : 0;
}

// Whether the picker can show the time: a date value holds the years 100 to 9999, and the time
// must come back from it unchanged to the second.
bool SurvivesDateValue(const SYSTEMTIME& st) {
    if (st.wYear < 100 || st.wYear > 9999)
        return false;
    const SYSTEMTIME back = MsToSystemTime(SystemTimeToMs(st));
    return back.wYear == st.wYear && back.wMonth == st.wMonth && back.wDay == st.wDay &&
           back.wHour == st.wHour && back.wMinute == st.wMinute && back.wSecond == st.wSecond;
}

void ShowPickers(QDateEdit* date, QTimeEdit* time, const SYSTEMTIME& st) {
    // A time the pickers cannot show goes to them as no value.
    SetDateTimePickers(date, time,
                       SurvivesDateValue(st) ? SystemTimeToMs(st) : std::numeric_limits<double>::quiet_NaN());
}

} // namespace

// Numbers -----------------------------------------------------------------------------------

CZoomScaleDblWnd::CZoomScaleDblWnd(const QString& title, const CScale& current, const CScale& automatic,
                                   QString unit, unsigned* outFlag, int anyOrder)
    : IZoomScale(&kTemplate655, title, anyOrder), m_Scale(current), m_AutoScale(automatic),
      m_strUnit(std::move(unit)), m_pOutFlag(outFlag) {}

BEGIN_MESSAGE_MAP(CZoomScaleDblWnd, IZoomScale)
ON_BN_CLICKED(IDC_AUTO, OnAuto)
END_MESSAGE_MAP()

bool CZoomScaleDblWnd::OnInitDialog() {
    IZoomScale::OnInitDialog();
    m_Group = Control<QGroupBox>(*this, IDC_GROUP);
    m_Auto = Control<QCheckBox>(*this, IDC_AUTO);
    m_FromLabel = Control<QLabel>(*this, IDC_DBL_FROM_LABEL);
    m_From = Control<QLineEdit>(*this, IDC_DBL_FROM);
    m_ToLabel = Control<QLabel>(*this, IDC_DBL_TO_LABEL);
    m_To = Control<QLineEdit>(*this, IDC_DBL_TO);
    m_Unit = Control<QLabel>(*this, IDC_DBL_UNIT);
    m_Group->setTitle(m_strTitle);
    m_FromLabel->setText(FromText());
    m_ToLabel->setText(ToText());
    m_Unit->setText(m_strUnit);
    m_Auto->setText(g_strCommon.Auto);
    // Equal ranges alone do not check the box: a flag of 2 on entry records that the range was
    // typed, and it stays typed even where it matches the automatic one. A flag of 1 does not
    // check it either when the ranges differ.
    const bool automatic = m_Scale.IsEqual(m_AutoScale) && (!m_pOutFlag || *m_pOutFlag != 2);
    m_Auto->setChecked(automatic);
    ShowRange(m_Scale);
    m_From->setEnabled(!automatic);
    m_To->setEnabled(!automatic);
    return true;
}

void CZoomScaleDblWnd::ShowRange(const CScale& range) {
    m_From->setText(ValueText(range.GetFrom()));
    m_To->setText(ValueText(range.GetMax()));
}

void CZoomScaleDblWnd::OnAuto() {
    const bool automatic = m_Auto->isChecked();
    if (automatic) {
        // The typed range has to be saved before the boxes are overwritten, or unchecking could
        // not bring it back. With 10 to 50 typed and 0 to 100 automatic, checking stores 10 to 50
        // and shows 0 to 100; unchecking shows 10 to 50 again.
        m_Scale.SetRange(EditValue(m_From), EditValue(m_To));
        ShowRange(m_AutoScale);
    } else {
        ShowRange(m_Scale);
    }
    m_From->setEnabled(!automatic);
    m_To->setEnabled(!automatic);
}

int CZoomScaleDblWnd::GetScale(CScale* out) {
    // The boxes hold the automatic range while "Auto" is checked, so reading them serves both
    // cases.
    out->SetRange(EditValue(m_From), EditValue(m_To));
    const bool automatic = m_Auto->isChecked();
    // The 2 written here is the value that OnInitDialog tests for when a page is opened with the
    // same flag.
    if (m_pOutFlag)
        *m_pOutFlag = automatic ? 1 : 2;
    // The 0 means that the range is automatic, not that it is missing: out is filled either way.
    return automatic ? 0 : 1;
}

int CZoomScaleDblWnd::Apply(const std::vector<CScale*>& targets) {
    return ApplyToFirstTarget(targets);
}

int CZoomScaleDblWnd::Validate() {
    // Equal bounds are refused, so 5 to 5 stops the dialog unless the page allows any order.
    return ValidateScale(false);
}

// Dates -------------------------------------------------------------------------------------

CZoomScaleDateTimeWnd::CZoomScaleDateTimeWnd(const QString& title, const CScale& current,
                                             const CScale& automatic, int anyOrder)
    : IZoomScale(&kTemplate530, title, anyOrder), m_From(MsToSystemTime(current.GetFrom())),
      m_To(MsToSystemTime(current.GetMax())), m_AutoFrom(MsToSystemTime(automatic.GetFrom())),
      m_AutoTo(MsToSystemTime(automatic.GetMax())) {}

BEGIN_MESSAGE_MAP(CZoomScaleDateTimeWnd, IZoomScale)
ON_BN_CLICKED(IDC_AUTO, OnAuto)
END_MESSAGE_MAP()

bool CZoomScaleDateTimeWnd::OnInitDialog() {
    IZoomScale::OnInitDialog();
    m_Group = Control<QGroupBox>(*this, IDC_GROUP);
    m_Auto = Control<QCheckBox>(*this, IDC_AUTO);
    m_FromLabel = Control<QLabel>(*this, IDC_DT_FROM_LABEL);
    m_FromDate = Control<QDateEdit>(*this, IDC_DT_FROM_DATE);
    m_FromTime = Control<QTimeEdit>(*this, IDC_DT_FROM_TIME);
    m_ToLabel = Control<QLabel>(*this, IDC_DT_TO_LABEL);
    m_ToDate = Control<QDateEdit>(*this, IDC_DT_TO_DATE);
    m_ToTime = Control<QTimeEdit>(*this, IDC_DT_TO_TIME);
    m_Group->setTitle(m_strTitle);
    m_FromLabel->setText(FromText());
    m_ToLabel->setText(ToText());
    m_Auto->setText(g_strCommon.Auto);
    // The formats are set before ShowTimes puts the first values into the pickers.
    SetDateTimePickerFormats(m_FromDate, m_FromTime);
    SetDateTimePickerFormats(m_ToDate, m_ToTime);
    for (QDateEdit* date : {m_FromDate, m_ToDate}) {
        date->setCalendarPopup(true);
        date->setAlignment(Qt::AlignRight);
    }
    for (QTimeEdit* time : {m_FromTime, m_ToTime}) {
        time->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        time->setAlignment(Qt::AlignRight);
    }
    // Both sides have been through the same conversion to SYSTEMTIME, so whatever precision it
    // drops is dropped from both and cannot make equal ranges look different.
    const bool automatic = SystemTimeToMs(m_From) == SystemTimeToMs(m_AutoFrom) &&
                           SystemTimeToMs(m_To) == SystemTimeToMs(m_AutoTo);
    m_Auto->setChecked(automatic);
    ShowTimes(m_From, m_To);
    EnablePickers(!automatic);
    return true;
}

void CZoomScaleDateTimeWnd::ShowTimes(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    ShowPickers(m_FromDate, m_FromTime, from);
    ShowPickers(m_ToDate, m_ToTime, to);
}

void CZoomScaleDateTimeWnd::EnablePickers(bool enable) {
    // The casts give the braced list a single element type; a mix of date and time edit pointers
    // would not compile in this loop.
    for (QWidget* picker : {static_cast<QWidget*>(m_FromDate), static_cast<QWidget*>(m_FromTime),
                            static_cast<QWidget*>(m_ToDate), static_cast<QWidget*>(m_ToTime)})
        picker->setEnabled(enable);
}

void CZoomScaleDateTimeWnd::OnAuto() {
    const bool automatic = m_Auto->isChecked();
    if (automatic) {
        // Both times are taken from the pickers before ShowTimes replaces them with the automatic
        // ones; unchecking later shows these saved times again.
        m_From = GetDateTimeFromPickers(m_FromDate, m_FromTime);
        m_To = GetDateTimeFromPickers(m_ToDate, m_ToTime);
        ShowTimes(m_AutoFrom, m_AutoTo);
    } else {
        ShowTimes(m_From, m_To);
    }
    EnablePickers(!automatic);
}

int CZoomScaleDateTimeWnd::GetScale(CScale* out) {
    // The automatic times come from the members and not from the pickers, because a time outside
    // what the pickers can show is passed to them as no value and could not be read back.
    if (m_Auto->isChecked()) {
        out->SetRange(SystemTimeToMs(m_AutoFrom), SystemTimeToMs(m_AutoTo));
        return 0;
    }
    out->SetRange(GetDateTimePickersMs(m_FromDate, m_FromTime), GetDateTimePickersMs(m_ToDate, m_ToTime));
    return 1;
}

int CZoomScaleDateTimeWnd::Apply(const std::vector<CScale*>& targets) {
    return ApplyToFirstTarget(targets);
}

int CZoomScaleDateTimeWnd::Validate() {
    // Unlike on the number page, equal bounds are accepted: a range that starts and ends at the
    // same moment is valid.
    return ValidateScale(true);
}

// X/y pairs ---------------------------------------------------------------------------------

CZoomScaleXYWnd::CZoomScaleXYWnd(const QString& title, const CScale& currentX, const CScale& currentY,
                                 const CScale& autoX, const CScale& autoY, ZoomScaleRule xFromY,
                                 ZoomScaleRule yFromX, QString unit, unsigned* outFlag, int anyOrder)
    : IZoomScale(&kTemplate529, title, anyOrder), m_ScaleX(currentX), m_ScaleY(currentY), m_AutoX(autoX),
      m_AutoY(autoY), m_pOutFlag(outFlag), m_XFromY(std::move(xFromY)), m_YFromX(std::move(yFromX)),
      m_strUnit(std::move(unit)) {}

// The change notifications also arrive when the page itself sets a text, not just when the user
// types. OnAxisEdited therefore checks m_bNoEcho to tell the two apart.
BEGIN_MESSAGE_MAP(CZoomScaleXYWnd, IZoomScale)
ON_BN_CLICKED(IDC_AUTO, OnAuto)
ON_BN_CLICKED(IDC_MASTER_X, OnMasterAxis)
ON_BN_CLICKED(IDC_MASTER_Y, OnMasterAxis)
ON_EN_CHANGE(IDC_X_FROM, OnChangeX)
ON_EN_CHANGE(IDC_X_TO, OnChangeX)
ON_EN_CHANGE(IDC_Y_FROM, OnChangeY)
ON_EN_CHANGE(IDC_Y_TO, OnChangeY)
END_MESSAGE_MAP()

bool CZoomScaleXYWnd::OnInitDialog() {
    IZoomScale::OnInitDialog();
    m_Auto = Control<QCheckBox>(*this, IDC_AUTO);
    m_XFrom = Control<QLineEdit>(*this, IDC_X_FROM);
    m_XTo = Control<QLineEdit>(*this, IDC_X_TO);
    m_YFrom = Control<QLineEdit>(*this, IDC_Y_FROM);
    m_YTo = Control<QLineEdit>(*this, IDC_Y_TO);
    // The check box over the group box's top edge carries the title.
    m_Auto->setText(m_strTitle + QStringLiteral(" (") + g_strCommon.Auto + QStringLiteral(")"));
    SetDialogItemText(this, IDC_MASTER_X, g_strCommon.XShort);
    SetDialogItemText(this, IDC_MASTER_Y, g_strCommon.YShort);
    for (int id : {IDC_X_FROM_LABEL, IDC_Y_FROM_LABEL})
        SetDialogItemText(this, id, FromText());
    for (int id : {IDC_X_TO_LABEL, IDC_Y_TO_LABEL})
        SetDialogItemText(this, id, ToText());
    SetDialogItemText(this, IDC_X_UNIT, m_strUnit);
    SetDialogItemText(this, IDC_Y_UNIT, m_strUnit);
    // The button must be checked before OnAuto runs below, since ReadMasterAxis takes the master
    // axis back from the buttons and would otherwise replace m_nMaster with X.
    if (auto* master = Control<QRadioButton>(*this, m_nMaster == Y ? IDC_MASTER_Y : IDC_MASTER_X))
        master->setChecked(true);

    // Both axes have to match their automatic ranges; one differing axis is enough to open the
    // page with typed input.
    const bool automatic =
        m_ScaleX.IsEqual(m_AutoX) && m_ScaleY.IsEqual(m_AutoY) && (!m_pOutFlag || *m_pOutFlag != 2);
    m_Auto->setChecked(automatic);
    ShowRanges(automatic);
    // Enables the controls by the check box and, without "Auto", takes the master axis.
    OnAuto();
    // From here on an edit in one axis refills the other. Contrary to what the name suggests, 1
    // lets OnAxisEdited work and 0 makes it return at once.
    m_bNoEcho = 1;
    return true;
}

void CZoomScaleXYWnd::ShowRange(Axis axis, const CScale& range) {
    (axis == X ? m_XFrom : m_YFrom)->setText(ValueText(range.GetFrom()));
    (axis == X ? m_XTo : m_YTo)->setText(ValueText(range.GetMax()));
}

void CZoomScaleXYWnd::ShowRanges(bool automatic) {
    ShowRange(X, automatic ? m_AutoX : m_ScaleX);
    ShowRange(Y, automatic ? m_AutoY : m_ScaleY);
}

// Reads the boxes as they stand, so the result follows the text on screen and not m_ScaleX or
// m_ScaleY.
CScale CZoomScaleXYWnd::ReadRange(Axis axis) const {
    return axis == X ? CScale(EditValue(m_XFrom), EditValue(m_XTo))
                     : CScale(EditValue(m_YFrom), EditValue(m_YTo));
}

void CZoomScaleXYWnd::EnableAxis(Axis axis, bool enable) {
    // The rows are indexed by the axis value, so X must be 0 and Y must be 1.
    const int ids[2][4] = {{IDC_X_FROM_LABEL, IDC_X_FROM, IDC_X_TO_LABEL, IDC_X_TO},
                           {IDC_Y_FROM_LABEL, IDC_Y_FROM, IDC_Y_TO_LABEL, IDC_Y_TO}};
    for (int id : ids[axis])
        EnableDialogItem(this, id, enable);
}

void CZoomScaleXYWnd::ReadMasterAxis() {
    auto* y = Control<QRadioButton>(*this, IDC_MASTER_Y);
    // X is the fallback: it is taken whenever the Y button is not checked or not found.
    m_nMaster = y && y->isChecked() ? Y : X;
}

void CZoomScaleXYWnd::OnAuto() {
    const bool automatic = m_Auto->isChecked();
    EnableAxis(X, !automatic);
    EnableAxis(Y, !automatic);
    EnableDialogItem(this, IDC_MASTER_X, !automatic);
    EnableDialogItem(this, IDC_MASTER_Y, !automatic);
    if (!automatic) {
        // Both axes were just enabled; this call disables the dependent one again. The boxes are
        // not refilled, so typing continues from the automatic ranges they show after "Auto" is
        // unchecked.
        OnMasterAxis();
        return;
    }
    // Without this, each text set by ShowRanges would count as an edit, and the rule would
    // overwrite the other axis's automatic range.
    m_bNoEcho = 0;
    ShowRanges(true);
    m_bNoEcho = 1;
}

void CZoomScaleXYWnd::OnMasterAxis() {
    ReadMasterAxis();
    const Axis master = Axis(m_nMaster);
    const Axis other = master == X ? Y : X;
    EnableAxis(master, true);
    EnableAxis(other, false);
    // The centre is stored when the master axis is chosen, not at each edit. Successive keystrokes
    // then all start from the same centre instead of from the result of the previous, half-typed
    // number.
    m_dDependentCenter = ReadRange(other).GetCenter();
}

void CZoomScaleXYWnd::OnAxisEdited(Axis edited) {
    if (!m_bNoEcho)
        return;
    // Filling the other axis's boxes below raises their change notifications too. With the flag at
    // 0 they return at once; otherwise that axis would act as master in turn and rewrite the box
    // being typed in.
    m_bNoEcho = 0;
    const CScale master = ReadRange(edited);
    // The rule is handed a range built from the stored centre, not the text now in the dependent
    // boxes. When there is no rule, this starting range itself is shown.
    CScale dependent(-1, 1);
    dependent.ExtendToCenterOn(m_dDependentCenter);
    // The edited axis selects the opposite rule: a change in X fills Y through m_YFromX, and a
    // change in Y fills X through m_XFromY.
    const ZoomScaleRule& rule = edited == X ? m_YFromX : m_XFromY;
    if (rule)
        rule(master, &dependent);
    ShowRange(edited == X ? Y : X, dependent);
    m_bNoEcho = 1;
}

int CZoomScaleXYWnd::Apply(const std::vector<CScale*>& targets) {
    // The flag is set before the targets are checked, so it reports the choice even when 0 is
    // returned.
    if (m_pOutFlag)
        *m_pOutFlag = m_Auto->isChecked() ? 1 : 2;
    if (targets.size() != 2 || !targets[0] || !targets[1])
        return 0;
    CScale* x = targets[0];
    CScale* y = targets[1];
    // Both targets first get the ranges shown in the boxes, so the dependent one has a usable
    // range even if no rule is set for it.
    x->CopyRange(ReadRange(X));
    y->CopyRange(ReadRange(Y));
    ReadMasterAxis();
    // The rule then works on the dependent target itself, from a copy of the master range. With X
    // as master and 0 to 100 in its boxes, y ends up as the rule makes it from 0 to 100, not as
    // its boxes read. This happens with "Auto" checked as well.
    if (m_nMaster == X && m_YFromX)
        m_YFromX(CScale(*x), y);
    else if (m_nMaster == Y && m_XFromY)
        m_XFromY(CScale(*y), x);
    return 1;
}

int CZoomScaleXYWnd::Validate() {
    // With the any-order flag the boxes are not read at all.
    if (m_bAnyOrder)
        return 1;
    const CScale x = ReadRange(X);
    const CScale y = ReadRange(Y);
    // Both axes must pass, and equal bounds are accepted: x 5 to 5 with y 0 to 1 is valid, while x
    // 0 to 1 with y 3 to 2 is not.
    return x.GetFrom() <= x.GetMax() && y.GetFrom() <= y.GetMax() ? 1 : 0;
}
