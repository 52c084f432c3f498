/*
 * Lets the user edit four data reduction rules in two dialogs that share CReduceRulesDlg. The base
 * class fills the rule fields, checks a field when it loses the focus and does the final checks
 * and the question in OnOK. ReduceDMDlg adds an interval, a maximum time and a shrink option, and
 * ReduceExDlg a hidden reference time; both join in through ValidateOwnField or ReadOwnFields.
 * Rules keep durations in milliseconds and changes as fractions, while ReduceDMDlg keeps its own
 * two times in seconds. Valid input reaches the members before OK, so callers should take
 * GetSettings after IDOK.
 */
#include "app/dbtools/ReduceDlgs.h"

#include "controls/DlgItemUtils.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataReduceDlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeEdit>

#include <cmath>

using namespace platform::ui;

namespace {

// The controls of one rule; a dynamic rule has no change field.
struct RuleIds {
    int check, olderThan, minDistance, change;
    int olderLabel, minLabel, changeLabel;
};
// The rows follow the order of ReductionRuleSet::rules: static short, static long, dynamic short,
// dynamic long. A 0 marks a field the rule lacks and must be tested before a lookup. The check ids
// in the first column are repeated as plain numbers in the message map, so change both together.
constexpr RuleIds kRuleIds[4] = {
    {2093, 2094, 2098, 2100, 2116, 2120, 2117},
    {2095, 2113, 2099, 2101, 2118, 2121, 2119},
    {2097, 2096, 2103, 0, 2122, 2124, 0},
    {2106, 2114, 2105, 0, 2125, 2127, 0},
};

constexpr int IDC_OTHER_GROUP = 2162;
constexpr int IDC_INTERVAL_LABEL = 2166;
constexpr int IDC_INTERVAL = 2164;
constexpr int IDC_MAXTIME_LABEL = 1971;
constexpr int IDC_MAXTIME = 2165;
constexpr int IDC_SHRINK = 2161;
constexpr int IDC_REFTIME = 2126;
constexpr int IDC_REFDATE_PICKER = 1747;
constexpr int IDC_REFTIME_PICKER = 1639;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

// One rule's column: its box, then label and field for older than, minimum distance and
// (static rules) change.
#define RULE_ITEMS(r, x, y)                                                                                  \
    {kRuleIds[r].check, ControlKind::CheckBox, kCheck, x, y, 140, 10, ""},                                   \
        {kRuleIds[r].olderLabel, ControlKind::Static, kShown, x, y + 14, 140, 8, ""},                        \
        {kRuleIds[r].olderThan, ControlKind::Edit, kEdit, x, y + 23, 80, 14, ""},                            \
        {kRuleIds[r].minLabel, ControlKind::Static, kShown, x, y + 41, 140, 8, ""}, {                        \
        kRuleIds[r].minDistance, ControlKind::Edit, kEdit, x, y + 50, 80, 14, ""                             \
    }
// The change field ends at y + 91, which is 98 for the static rules at 7 and leaves room for the
// dynamic rules at 108.
#define CHANGE_ITEMS(r, x, y)                                                                                \
    {kRuleIds[r].changeLabel, ControlKind::Static, kShown, x, y + 68, 140, 8, ""}, {                         \
        kRuleIds[r].change, ControlKind::Edit, kEdit, x, y + 77, 80, 14, ""                                  \
    }

constexpr DialogItem kItems17133[] = {
    RULE_ITEMS(0, 7, 7),
    CHANGE_ITEMS(0, 7, 7),
    RULE_ITEMS(1, 155, 7),
    CHANGE_ITEMS(1, 155, 7),
    RULE_ITEMS(2, 7, 108),
    RULE_ITEMS(3, 155, 108),
    {IDC_OTHER_GROUP, ControlKind::GroupBox, kShown, 7, 182, 291, 88, ""},
    {IDC_INTERVAL_LABEL, ControlKind::Static, kShown, 14, 195, 140, 8, ""},
    {IDC_INTERVAL, ControlKind::Edit, kEdit, 14, 204, 80, 14, ""},
    {IDC_MAXTIME_LABEL, ControlKind::Static, kShown, 14, 222, 140, 8, ""},
    {IDC_MAXTIME, ControlKind::Edit, kEdit, 14, 231, 80, 14, ""},
    {IDC_SHRINK, ControlKind::CheckBox, kCheck, 14, 252, 200, 10, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 193, 276, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 248, 276, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17133{"Data Reduction", 0, 305, 297, "MS Shell Dlg", 8, kItems17133};

// The three reference time controls lack WS_VISIBLE: they exist and can be read, but the user does
// not see them.
constexpr DialogItem kItems745[] = {
    RULE_ITEMS(0, 7, 7),
    CHANGE_ITEMS(0, 7, 7),
    RULE_ITEMS(1, 155, 7),
    CHANGE_ITEMS(1, 155, 7),
    RULE_ITEMS(2, 7, 108),
    RULE_ITEMS(3, 155, 108),
    {IDC_REFTIME, ControlKind::CheckBox, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 182, 60, 10,
     "Ref. Time"},
    {IDC_REFDATE_PICKER, ControlKind::DateTime, WS_CHILD | WS_TABSTOP, 7, 196, 80, 14, ""},
    {IDC_REFTIME_PICKER, ControlKind::DateTime, WS_CHILD | WS_TABSTOP | DTS_TIMEFORMAT, 92, 196, 60, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 193, 209, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 248, 209, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate745{"Data Reduction", 0, 305, 230, "MS Shell Dlg", 8, kItems745};

#undef RULE_ITEMS
#undef CHANGE_ITEMS

// Rules hold milliseconds and fields show text; DurationTextToMs is the way back.
QString MsToDurationText(double ms) {
    return DurationToText(DurationPartsFromMs(ms), true);
}

double DurationTextToMs(const QString& text) {
    DurationParts parts;
    ParseDurationText(text, parts);
    return DurationPartsToMs(parts);
}

// A fraction becomes a percentage, so 0.25 is formatted as 25 with a "%" behind it. An empty text
// stays empty rather than turning into a lone "%".
QString ChangeText(double change) {
    const QString text = FormatValueText(change * 100, 1);
    return text.isEmpty() ? text : text + QLatin1Char('%');
}

// The number before the first "%", divided by 100.
double ChangeFromText(const QString& text) {
    // "12.5 %" gives 0.125, and so does "12.5", because a text without the sign is taken whole. A
    // text that is no number gives 0.
    return text.section(QLatin1Char('%'), 0, 0).trimmed().toDouble() / 100;
}

// The tool tip of the duration fields: long lines break at 640 pixels.
void SetDurationTip(QWidget* field) {
    if (!field)
        return;
    // The text is escaped before the line breaks go in; the other way round the <br> tags would be
    // escaped too and show as text.
    field->setToolTip(QStringLiteral("<table width=\"640\"><tr><td>") +
                      g_strDataReduceDlg.Hlp_TimeFmt.toHtmlEscaped().replace(QLatin1Char('\n'), "<br>") +
                      QStringLiteral("</td></tr></table>"));
    field->setToolTipDuration(10000);
}

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

BEGIN_MESSAGE_MAP(CReduceRulesDlg, Dialog)
ON_BN_CLICKED(2093, OnRuleClicked)
ON_BN_CLICKED(2095, OnRuleClicked)
ON_BN_CLICKED(2097, OnRuleClicked)
ON_BN_CLICKED(2106, OnRuleClicked)
END_MESSAGE_MAP()

CReduceRulesDlg::CReduceRulesDlg(const DialogTemplate* dialogTemplate, const ReductionRuleSet& rules,
                                 QWidget* parent)
    : Dialog(dialogTemplate, parent), m_Rules(rules) {}

// Callers use the result without a null test, so the id must name a line edit of the template in
// use.
QLineEdit* CReduceRulesDlg::Edit(int id) {
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

// Sends the field's events through eventFilter first, which is how focus changes and Enter are
// caught.
void CReduceRulesDlg::WatchField(int id) {
    if (QWidget* field = GetDlgItem(id))
        field->installEventFilter(this);
}

bool CReduceRulesDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const strDataReduceDlg& t = g_strDataReduceDlg;
    SetWindowText(t.DlgCaption);
    // This order gives the rule indexes their meaning, and OnOK compares 0 with 1 and 2 with 3 on
    // the strength of it.
    const QString* ruleTexts[4] = {&t.StatShort, &t.StatLong, &t.DynShort, &t.DynLong};
    for (int r = 0; r < 4; ++r) {
        const RuleIds& ids = kRuleIds[r];
        const ReductionRule& rule = m_Rules.rules[r];
        SetDialogItemText(this, ids.check, *ruleTexts[r]);
        SetDialogItemText(this, ids.olderLabel, t.OlderThan);
        SetDialogItemText(this, ids.minLabel, t.MinTimeInt);
        SetButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(ids.check)), rule.enabled);
        Edit(ids.olderThan)->setText(MsToDurationText(rule.olderThan));
        Edit(ids.minDistance)->setText(MsToDurationText(rule.minDistance));
        for (int id : {ids.olderThan, ids.minDistance}) {
            SetDurationTip(GetDlgItem(id));
            WatchField(id);
        }
        if (ids.change) {
            SetDialogItemText(this, ids.changeLabel, t.SignifChange);
            Edit(ids.change)->setText(ChangeText(rule.change));
            WatchField(ids.change);
        }
        // Has to come after the check box is set, since the box decides whether the fields are
        // enabled.
        EnableRuleFields(r);
    }
    // The text of the OK button is left to the derived dialogs, which label it differently.
    SetDialogItemText(this, IDCANCEL, g_strCommon.Cancel);
    return true;
}

void CReduceRulesDlg::EnableRuleFields(int r) {
    const RuleIds& ids = kRuleIds[r];
    const bool on = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(ids.check)));
    // Dynamic rules have 0 as their change id, which the test skips.
    for (int id : {ids.olderThan, ids.minDistance, ids.change})
        if (id)
            EnableDialogItem(this, id, on);
}

void CReduceRulesDlg::OnRuleClicked() {
    // The handler is not told which box was clicked, so it brings all four rules up to date.
    for (int r = 0; r < 4; ++r)
        EnableRuleFields(r);
}

void CReduceRulesDlg::Warn(QLineEdit* edit, const QString& restored) {
    // Stays set until the focus is back in the field. Otherwise the field the user had just moved
    // to would lose the focus in setFocus, be checked as well and could open a second warning.
    m_Warning = true;
    ShowMessageBox(this, g_strCommon.InvalidValue, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    edit->setText(restored);
    edit->setFocus(Qt::OtherFocusReason);
    m_Warning = false;
}

// ms goes both ways: valid text replaces it, while invalid text leaves it alone and the field is
// reset from it. It must therefore hold the last good value on entry.
bool CReduceRulesDlg::ValidateDuration(QLineEdit* edit, double& ms) {
    const QString text = edit->text();
    if (IsValidDurationText(text)) {
        ms = DurationTextToMs(text);
        return true;
    }
    Warn(edit, MsToDurationText(ms));
    return false;
}

bool CReduceRulesDlg::ValidateField(QLineEdit* edit) {
    for (ReductionRule& rule : m_Rules.rules) {
        // The index comes from the distance to the first element, so the loop variable must stay a
        // reference; a copy would have an unrelated address. The rule at data() + 2 gives index 2.
        const RuleIds& ids = kRuleIds[&rule - m_Rules.rules.data()];
        if (edit == GetDlgItem(ids.olderThan))
            return ValidateDuration(edit, rule.olderThan);
        if (edit == GetDlgItem(ids.minDistance))
            return ValidateDuration(edit, rule.minDistance);
        if (ids.change && edit == GetDlgItem(ids.change)) {
            if (IsValidPercentText(edit->text())) {
                rule.change = ChangeFromText(edit->text());
                return true;
            }
            Warn(edit, QString::number(static_cast<int64_t>(rule.change * 100)) + QLatin1Char('%'));
            return false;
        }
    }
    // No rule owns the field, so the derived dialog gets to look for it among its own.
    return ValidateOwnField(edit);
}

bool CReduceRulesDlg::eventFilter(QObject* watched, QEvent* event) {
    // Swallowed here, so that Enter in a field cannot press the default button.
    if (IsEnterKey(event))
        return true;
    // Only a move of the focus inside the dialog checks the field: the warning box takes the
    // focus itself, and a dialog that closes or loses its window's focus asks nothing.
    if (event->type() == QEvent::FocusOut && !m_Warning && isVisible() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            ValidateField(edit);
    // The event goes on even after a failed check, because the edit field still has to handle its
    // own loss of focus; Warn has already dealt with the bad text.
    return Dialog::eventFilter(watched, event);
}

void CReduceRulesDlg::keyPressEvent(QKeyEvent* event) {
    // Catches an Enter that reaches the dialog itself and not a watched field.
    if (IsEnterKey(event))
        return;
    Dialog::keyPressEvent(event);
}

void CReduceRulesDlg::OnOK() {
    // Works on a copy, so a refused OK leaves m_Rules as it was.
    ReductionRuleSet read = m_Rules;
    for (int r = 0; r < 4; ++r) {
        const RuleIds& ids = kRuleIds[r];
        ReductionRule& rule = read.rules[r];
        rule.enabled = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(ids.check)));
        // The fields of unticked rules are read too, which keeps their values for the next time.
        rule.olderThan = DurationTextToMs(Edit(ids.olderThan)->text());
        rule.minDistance = DurationTextToMs(Edit(ids.minDistance)->text());
        if (ids.change)
            rule.change = std::fabs(ChangeFromText(Edit(ids.change)->text()));
    }
    const strDataReduceDlg& t = g_strDataReduceDlg;
    // Within a pair the short rule must start at a younger age than the long one. With both
    // ticked, 7 days and 30 days pass, while 30 and 30 are refused, as equal ages count as out of
    // order. If either is unticked, the ages do not matter.
    auto outOfOrder = [&read](int shortRule, int longRule) {
        return read.rules[shortRule].enabled && read.rules[longRule].enabled &&
               read.rules[shortRule].olderThan >= read.rules[longRule].olderThan;
    };
    // One message at a time: the dynamic pair is looked at once the static pair is in order.
    QString refused;
    if (outOfOrder(0, 1))
        refused = FormatString(t.Msg_RedThnErr, t.StatShort, t.OlderThan, t.StatLong, t.OlderThan);
    else if (outOfOrder(2, 3))
        refused = FormatString(t.Msg_RedThnErr, t.DynShort, t.OlderThan, t.DynLong, t.OlderThan);
    if (!refused.isEmpty()) {
        ShowMessageBox(this, refused, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    // Whether an empty choice is refused depends on RefusesNoRule; if it returns false, OK goes on
    // with no rule ticked.
    if (RefusesNoRule() && std::none_of(read.rules.begin(), read.rules.end(),
                                        [](const ReductionRule& rule) { return rule.enabled; })) {
        ShowMessageBox(this, t.MsgNothingTicked, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Stored before the question, so after a No the dialog stays open and the members already hold
    // what was typed.
    m_Rules = read;
    ReadOwnFields();
    if (ShowMessageBox(this, t.MsgRedcDltDt, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    EndDialog(IDOK);
}

ReduceDMDlg::ReduceDMDlg(const ReductionRuleSet& rules, double intervalS, double maxTimeS, int shrink,
                         int shrinkSupported, QWidget* parent)
    : CReduceRulesDlg(&kTemplate17133, rules, parent), m_IntervalS(intervalS), m_MaxTimeS(maxTimeS),
      m_Shrink(shrink), m_ShrinkSupported(shrinkSupported) {}

// Gives all results in one call, the two times in seconds as they came in.
void ReduceDMDlg::GetSettings(ReductionRuleSet& rules, double& intervalS, double& maxTimeS,
                              int& shrink) const {
    rules = GetRules();
    intervalS = m_IntervalS;
    maxTimeS = m_MaxTimeS;
    shrink = m_Shrink;
}

bool ReduceDMDlg::OnInitDialog() {
    CReduceRulesDlg::OnInitDialog();
    const strDataReduceDlg& t = g_strDataReduceDlg;
    SetDialogItemText(this, IDC_OTHER_GROUP, t.OtherParameters);
    SetDialogItemText(this, IDC_INTERVAL_LABEL, t.ReduceInterval);
    SetDialogItemText(this, IDC_MAXTIME_LABEL, t.ReduceMaxTime);
    SetDialogItemText(this, IDC_SHRINK, t.ShrinkAfterReduction);
    SetDialogItemText(this, IDOK, g_strCommon.OK);
    for (int id : {IDC_INTERVAL, IDC_MAXTIME}) {
        SetDurationTip(GetDlgItem(id));
        WatchField(id);
    }
    QWidget* shrinkBox = GetDlgItem(IDC_SHRINK);
    SetButtonChecked(qobject_cast<QCheckBox*>(shrinkBox), m_Shrink != 0);
    // The check mark was set above even though the box is now hidden, so ReadOwnFields still finds
    // the caller's choice in it.
    if (!m_ShrinkSupported) {
        EnableDialogItem(this, IDC_SHRINK, false);
        ShowDialogItem(this, IDC_SHRINK, false);
        QWidget* group = GetDlgItem(IDC_OTHER_GROUP);
        QRect rect = group->geometry();
        // QRect counts the bottom row as part of the rectangle, hence the - 1. With the box at 400
        // the group ends at 403, covering four pixel rows from there.
        rect.setBottom(shrinkBox->geometry().top() + 4 - 1);
        group->setGeometry(rect);
    }
    Edit(IDC_INTERVAL)->setText(MsToDurationText(m_IntervalS * 1000));
    Edit(IDC_MAXTIME)->setText(MsToDurationText(m_MaxTimeS * 1000));
    return true;
}

bool ReduceDMDlg::ValidateOwnField(QLineEdit* edit) {
    // Picks the member that belongs to the field; any other field is reported as not valid and
    // changes nothing.
    double* seconds = edit == GetDlgItem(IDC_INTERVAL)  ? &m_IntervalS
                      : edit == GetDlgItem(IDC_MAXTIME) ? &m_MaxTimeS
                                                        : nullptr;
    if (!seconds)
        return false;
    // ValidateDuration works in milliseconds, so 90 s goes in as 90000. After invalid text the
    // value comes back unchanged and the member keeps its time.
    double ms = *seconds * 1000;
    const bool valid = ValidateDuration(edit, ms);
    *seconds = ms / 1000;
    return valid;
}

// OnOK calls this once the rules have passed their checks and before the final question.
void ReduceDMDlg::ReadOwnFields() {
    m_IntervalS = DurationTextToMs(Edit(IDC_INTERVAL)->text()) / 1000;
    m_MaxTimeS = DurationTextToMs(Edit(IDC_MAXTIME)->text()) / 1000;
    // Any nonzero shrink value passed in comes back as 1 if the box is still ticked.
    m_Shrink = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_SHRINK))) ? 1 : 0;
}

ReduceExDlg::ReduceExDlg(const ReductionRuleSet& rules, bool useRefTime, double refTime, QWidget* parent)
    : CReduceRulesDlg(&kTemplate745, rules, parent), m_UseRefTime(useRefTime), m_RefTime(refTime) {}

void ReduceExDlg::GetSettings(ReductionRuleSet& rules, bool& useRefTime, double& refTime) const {
    rules = GetRules();
    useRefTime = m_UseRefTime;
    refTime = m_RefTime;
}

bool ReduceExDlg::OnInitDialog() {
    CReduceRulesDlg::OnInitDialog();
    // The button names the action here, where ReduceDMDlg shows a plain OK.
    SetDialogItemText(this, IDOK, g_strDataReduceDlg.ReduceAction);
    // The hidden reference time holds the moment the dialog opened, not the caller's value.
    SetDateTimePickers(qobject_cast<QDateEdit*>(GetDlgItem(IDC_REFDATE_PICKER)),
                       qobject_cast<QTimeEdit*>(GetDlgItem(IDC_REFTIME_PICKER)), GetLocalTimeMs());
    return true;
}

void ReduceExDlg::ReadOwnFields() {
    m_UseRefTime = IsButtonChecked(qobject_cast<QCheckBox*>(GetDlgItem(IDC_REFTIME)));
    // The pickers were filled when the dialog opened, so this yields that moment and not the time
    // of the OK click.
    m_RefTime = GetDateTimePickersMs(qobject_cast<QDateEdit*>(GetDlgItem(IDC_REFDATE_PICKER)),
                                     qobject_cast<QTimeEdit*>(GetDlgItem(IDC_REFTIME_PICKER)));
}
