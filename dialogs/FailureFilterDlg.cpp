/*
 * Lets the user choose which failure entries a report is to list, and keeps the choice for later
 * openings in the same run. Opening fills the lists and loads the controls from g_FilterState;
 * each filter's check box then enables or disables its own control. OK insists on at least one
 * source, reads the controls into m_Filter, which the opener gets through GetFilter, updates
 * g_FilterState and closes. The two differ in purpose: the record is ready to apply, with open
 * bounds for dates that are off, while the state holds what is needed to refill the controls.
 */
#include "dialogs/FailureFilterDlg.h"

#include "controls/DlgItemUtils.h"
#include "controls/MyTree.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrNotes.h"
#include "database/I_Db.h"
#include "model/tree/TreeItem.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <algorithm>
#include <vector>

using namespace platform::ui;

namespace {

constexpr int IDC_FAILURE_ON = 2070;
constexpr int IDC_FAILURE = 1727;
constexpr int IDC_SEVERITY_ON = 1271;
constexpr int IDC_SEVERITY = 1267;
constexpr int IDC_FROM_ON = 2073;
constexpr int IDC_FROM = 2074;
constexpr int IDC_TO_ON = 2067;
constexpr int IDC_TO = 2072;
constexpr int IDC_NOTE_ON = 2068;
constexpr int IDC_NOTE = 1005;
constexpr int IDC_CONFIRM_ON = 1270;
constexpr int IDC_CONFIRM = 2075;
constexpr int IDC_SOURCE_GROUP = 1611;
constexpr int IDC_SOURCE_DELVAN = 2071;
constexpr int IDC_SOURCE_NOTE = 1482;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kCheck = kTab | BS_AUTOCHECKBOX;

// The failure and severity combos are CBS_DROPDOWN, so a typed text may be no entry and their
// readers go through SelectedEntry. The confirm combo is CBS_DROPDOWNLIST, so its current index
// alone tells the choice.
constexpr DialogItem kItems[] = {
    {IDC_FAILURE_ON, ControlKind::CheckBox, kCheck, 7, 7, 105, 10, "Failure"},
    {IDC_FAILURE, ControlKind::ComboBox, kTab | CBS_DROPDOWN | WS_VSCROLL, 7, 19, 117, 30, ""},
    {IDC_SEVERITY_ON, ControlKind::CheckBox, kCheck, 130, 7, 52, 10, "Severity"},
    {IDC_SEVERITY, ControlKind::ComboBox, kTab | CBS_DROPDOWN | WS_VSCROLL, 130, 19, 52, 30, ""},
    {IDC_FROM_ON, ControlKind::CheckBox, kCheck, 7, 42, 40, 10, "From"},
    {IDC_FROM, ControlKind::DateTime, kTab, 7, 54, 85, 15, ""},
    {IDC_TO_ON, ControlKind::CheckBox, kCheck, 98, 42, 32, 10, "To"},
    {IDC_TO, ControlKind::DateTime, kTab, 98, 54, 85, 15, ""},
    {IDC_NOTE_ON, ControlKind::CheckBox, kCheck, 7, 79, 63, 10, "Note text"},
    {IDC_NOTE, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 91, 175, 14, ""},
    {IDC_CONFIRM_ON, ControlKind::CheckBox, kCheck, 7, 115, 110, 10, "Confirm"},
    {IDC_CONFIRM, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 128, 58, 30, ""},
    {IDC_SOURCE_GROUP, ControlKind::GroupBox, kShown, 7, 150, 175, 41, "Type"},
    {IDC_SOURCE_DELVAN, ControlKind::CheckBox, kCheck, 13, 162, 105, 10, "DELVAN"},
    {IDC_SOURCE_NOTE, ControlKind::CheckBox, kCheck, 13, 176, 105, 10, "Note"},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 78, 200, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 132, 200, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Failure Report", 0, 189, 221, "MS Shell Dlg", 8, kItems};

// Process-wide: every opening of the dialog in this run starts from the last OK.
FailureFilterState g_FilterState;

QAbstractButton* Button(const Dialog* dialog, int id) {
    return qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
}

int32_t Checked(const Dialog* dialog, int id) {
    return IsButtonChecked(Button(dialog, id)) ? 1 : 0;
}

void SetChecked(Dialog* dialog, int id, int32_t on) {
    SetButtonChecked(Button(dialog, id), on != 0);
}

QComboBox* Combo(const Dialog* dialog, int id) {
    return qobject_cast<QComboBox*>(dialog->GetDlgItem(id));
}

QDateEdit* Picker(const Dialog* dialog, int id) {
    return qobject_cast<QDateEdit*>(dialog->GetDlgItem(id));
}

// The entry the combo's text stands for: the current one when the text is its own, else
// the first with that exact text; -1 for a typed text that is no entry.
int SelectedEntry(const QComboBox* combo) {
    if (!combo)
        return -1;
    const QString text = combo->currentText();
    const int current = combo->currentIndex();
    // The current index is tried first because two entries can share a text: for a user failure
    // named like a built-in kind, findText would give the first of the two, whichever was picked.
    // The index can also stay on an old entry while another text is typed, so the texts must
    // agree.
    if (current >= 0 && combo->itemText(current) == text)
        return current;
    return combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

// Index -1 gives 0, so a caller that must tell "no entry" from a stored 0 tests the index first.
int32_t EntryData(const QComboBox* combo, int entry) {
    return entry >= 0 ? combo->itemData(entry).toInt() : 0;
}

QString TrimTrailing(QString text, QChar c) {
    while (text.endsWith(c))
        text.chop(1);
    return text;
}

void SetPicker(QDateEdit* picker, SYSTEMTIME& held, const SYSTEMTIME& st) {
    held = st;
    if (picker)
        picker->setDate(QDate(st.wYear, st.wMonth, st.wDay));
}

// The picker's day with the time of day it was given.
SYSTEMTIME PickerTime(const QDateEdit* picker, const SYSTEMTIME& held) {
    SYSTEMTIME date = held;
    if (picker) {
        const QDate d = picker->date();
        date.wYear = uint16_t(d.year());
        date.wMonth = uint16_t(d.month());
        date.wDay = uint16_t(d.day());
        // Qt counts Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6; the remainder turns 7
        // into 0 and leaves the other days alone.
        date.wDayOfWeek = uint16_t(d.dayOfWeek() % 7);
    }
    return CombineDateAndTime(date, held);
}

SYSTEMTIME Today() {
    SYSTEMTIME st;
    return GetLocalSystemTime(st);
}

} // namespace

const FailureFilterState& GetFailureFilterState() {
    return g_FilterState;
}

void ResetFailureFilterState() {
    g_FilterState = FailureFilterState();
}

QString GetFailureKindText(int32_t kind) {
    return GetFailureTypeText(kind);
}

FailureFilter2Dlg::FailureFilter2Dlg(CMyTree* tree, QWidget* parent)
    : Dialog(&kTemplate, parent), m_pTree(tree) {}

FailureFilter2Dlg::~FailureFilter2Dlg() = default;

// One handler serves the six filter boxes, since it works out all six controls afresh. The source
// boxes need no entry, as no control depends on them.
BEGIN_MESSAGE_MAP(FailureFilter2Dlg, Dialog)
ON_BN_CLICKED(IDC_FAILURE_ON, UpdateFilterControls)
ON_BN_CLICKED(IDC_SEVERITY_ON, UpdateFilterControls)
ON_BN_CLICKED(IDC_FROM_ON, UpdateFilterControls)
ON_BN_CLICKED(IDC_TO_ON, UpdateFilterControls)
ON_BN_CLICKED(IDC_NOTE_ON, UpdateFilterControls)
ON_BN_CLICKED(IDC_CONFIRM_ON, UpdateFilterControls)
END_MESSAGE_MAP()

I_Db* FailureFilter2Dlg::TreeDatabase() const {
    if (!m_pTree || m_pTree->GetRowCount() == 0)
        return nullptr;
    I_TreeItem* item = m_pTree->GetRowItem(0);
    // The topmost ancestor of the first row is the item asked for the database. A null at any step
    // gives a null database, and FillFailureList then leaves its combo empty.
    while (item && item->GetParent())
        item = item->GetParent();
    I_DB_TreeItem* root = item ? item->AsDbItem() : nullptr;
    return root ? root->GetDb() : nullptr;
}

bool FailureFilter2Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // A typed text stays a text: it never becomes an entry of the list.
    for (int id : {IDC_FAILURE, IDC_SEVERITY})
        if (QComboBox* combo = Combo(this, id))
            combo->setInsertPolicy(QComboBox::NoInsert);
    SetDateTimePickerFormats(Picker(this, IDC_FROM), nullptr);
    SetDateTimePickerFormats(Picker(this, IDC_TO), nullptr);
    if (!m_pTree)
        return true;

    SetWindowText(g_strHTML_Protocol.FailureReport);
    const std::pair<int, QString> texts[] = {
        {IDC_FAILURE_ON, g_strDelvan.FaultType}, {IDC_SEVERITY_ON, g_strDelvan.FaultValue},
        {IDC_FROM_ON, g_strCommon.From},         {IDC_TO_ON, g_strCommon.To},
        {IDC_NOTE_ON, g_strNotes.NoteText},      {IDC_CONFIRM_ON, g_strCommon.Confirm},
        {IDC_SOURCE_GROUP, g_strCommon.Type},    {IDC_SOURCE_DELVAN, g_strDataType.Delvan},
        {IDC_SOURCE_NOTE, g_strCommon.Note},
    };
    for (const auto& [id, text] : texts)
        SetDialogItemText(this, id, text);
    // Loading comes first, because UpdateFilterControls goes by the ticks that LoadFilterState
    // sets.
    LoadFilterState();
    UpdateFilterControls();
    // The failure combo has the focus.
    return false;
}

// Each entry carries its failure code as item data. All user failures share code 2, so only the
// name tells them apart.
void FailureFilter2Dlg::FillFailureList(QComboBox* combo) {
    I_Db* db = TreeDatabase();
    if (!combo || !db)
        return;
    std::vector<std::pair<QString, int32_t>> entries;
    std::vector<UserFailureRec> failures;
    db->GetUserFailures(failures, false);
    for (const UserFailureRec& failure : failures)
        entries.emplace_back(failure.Name, 2);
    for (int32_t kind : {3, 4, 5})
        entries.emplace_back(GetFailureKindText(kind), kind);
    // The sort is stable, so a user failure stays ahead of a built-in kind that compares equal,
    // having been added before it.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return CompareTextsForSort(a.first, b.first) < 0; });
    // None goes in after the sort to stay at index 0, the entry LoadFilterState falls back to.
    entries.insert(entries.begin(), {g_strCommon.None2, 1});
    for (const auto& [text, kind] : entries)
        combo->addItem(text, kind);
}

void FailureFilter2Dlg::LoadFilterState() {
    const FailureFilterState& state = g_FilterState;

    SetChecked(this, IDC_FAILURE_ON, state.failureOn);
    if (QComboBox* failure = Combo(this, IDC_FAILURE)) {
        FillFailureList(failure);
        // A user failure is found by its name, ignoring case, a built-in kind by its code.
        int entry = -1;
        // Looking up code 2 by data would stop at the first user failure, so the name decides
        // there. A code without an entry, such as the initial 0 or the -1 of a typed text, leaves
        // entry at -1; the selection then becomes None, or stays -1 in an empty combo.
        if (state.failureCode != 2)
            entry = failure->findData(state.failureCode);
        else if (!state.failureText.isEmpty())
            entry = failure->findText(state.failureText, Qt::MatchFixedString);
        SetComboSelection(failure, std::max(entry, failure->count() > 0 ? 0 : -1));
        failure->setFocus();
    }

    SetChecked(this, IDC_SEVERITY_ON, state.severityOn);
    if (QComboBox* severity = Combo(this, IDC_SEVERITY)) {
        // The item data is the step, not the percentage: "30%" carries 3, and SaveFilterState
        // multiplies it by 10.
        severity->addItem(g_strCommon.None2, 0);
        for (int32_t i = 1; i <= 10; ++i)
            severity->addItem(QStringLiteral("%1%").arg(i * 10), i);
        // The saved percentage is looked up by its text: 30 gives "30%", found at index 3. 0 and
        // 35 give "0%" and "35%", which are no entries, so -1 is raised to 0 and None is shown.
        const int entry = severity->findText(FormatIntGrouped(state.severityPercent) + QLatin1Char('%'),
                                             Qt::MatchFixedString);
        SetComboSelection(severity, std::max(entry, 0));
    }

    SetChecked(this, IDC_FROM_ON, state.fromOn);
    SYSTEMTIME from = Today();
    SetTimeToDayStart(from);
    // A value of -DBL_MAX is an open bound with no date to show, so the start of today stands in.
    // The To picker does the same with DBL_MAX and the end of today.
    SetPicker(Picker(this, IDC_FROM), m_FromHeld, state.from <= -DBL_MAX ? from : MsToSystemTime(state.from));
    SetChecked(this, IDC_TO_ON, state.toOn);
    SYSTEMTIME to = Today();
    SetTimeToDayEnd(to);
    SetPicker(Picker(this, IDC_TO), m_ToHeld, state.to >= DBL_MAX ? to : MsToSystemTime(state.to));

    SetChecked(this, IDC_NOTE_ON, state.noteOn);
    SetDialogItemText(this, IDC_NOTE, state.noteText);

    SetChecked(this, IDC_CONFIRM_ON, state.confirmationOn);
    if (QComboBox* confirm = Combo(this, IDC_CONFIRM)) {
        confirm->addItem(g_strCommon.Yes, 1);
        confirm->addItem(g_strCommon.No, 0);
        SetComboSelection(confirm, state.confirmed != 0 ? 0 : 1);
    }

    SetChecked(this, IDC_SOURCE_DELVAN, state.delvanSource);
    SetChecked(this, IDC_SOURCE_NOTE, state.noteSource);
}

void FailureFilter2Dlg::UpdateFilterControls() {
    const std::pair<int, int> pairs[] = {{IDC_FAILURE_ON, IDC_FAILURE}, {IDC_SEVERITY_ON, IDC_SEVERITY},
                                         {IDC_FROM_ON, IDC_FROM},       {IDC_TO_ON, IDC_TO},
                                         {IDC_NOTE_ON, IDC_NOTE},       {IDC_CONFIRM_ON, IDC_CONFIRM}};
    for (const auto& [box, control] : pairs)
        EnableDialogItem(this, control, Checked(this, box) != 0);
}

void FailureFilter2Dlg::OnOK() {
    const int32_t delvan = Checked(this, IDC_SOURCE_DELVAN);
    const int32_t notes = Checked(this, IDC_SOURCE_NOTE);
    // The refusal comes before m_Filter is touched, so the dialog stays open with the record and
    // the saved state unchanged.
    if (!delvan && !notes) {
        ShowMessageBox(this, g_strHTML_Protocol.MsgReport_FlrSelSrc, g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }

    FailureFilterRecord& f = m_Filter;
    const QComboBox* failure = Combo(this, IDC_FAILURE);
    const int failureEntry = SelectedEntry(failure);
    f.failureText = failure ? failure->currentText() : QString();
    // The index is tested here because EntryData would turn a typed text into 0 instead of -1.
    f.failureCode = failureEntry >= 0 ? EntryData(failure, failureEntry) : -1;
    f.failureOn = Checked(this, IDC_FAILURE_ON);
    const QComboBox* severity = Combo(this, IDC_SEVERITY);
    const QString severityText = severity ? severity->currentText() : QString();
    f.severity = TextToInt(TrimTrailing(TrimTrailing(severityText, u' '), u'%'));
    f.severityOn = Checked(this, IDC_SEVERITY_ON);
    const SYSTEMTIME from = PickerTime(Picker(this, IDC_FROM), m_FromHeld);
    const SYSTEMTIME to = PickerTime(Picker(this, IDC_TO), m_ToHeld);
    // A date that is off becomes an open bound. The record has no flag for the dates, so the bound
    // itself must say that nothing is cut off.
    f.from = Checked(this, IDC_FROM_ON) ? SystemTimeToMs(from) : -DBL_MAX;
    f.to = Checked(this, IDC_TO_ON) ? SystemTimeToMs(to) : DBL_MAX;
    GetDialogItemText(this, IDC_NOTE, f.noteText);
    f.noteOn = Checked(this, IDC_NOTE_ON);
    f.confirmationOn = Checked(this, IDC_CONFIRM_ON);
    const QComboBox* confirm = Combo(this, IDC_CONFIRM);
    f.confirmed = confirm ? EntryData(confirm, confirm->currentIndex()) : 0;
    // Neither source ticked was ruled out above, so the last case means notes alone.
    f.sources = delvan && notes ? 4 : (delvan ? 2 : 3);

    // This must follow the filling of m_Filter, from which it copies, and it still reads some
    // controls itself.
    SaveFilterState();
    EndDialog(IDOK);
}

void FailureFilter2Dlg::SaveFilterState() {
    FailureFilterState& state = g_FilterState;
    state.failureOn = m_Filter.failureOn;
    state.failureCode = m_Filter.failureCode;
    // The name is kept for code 2 alone, since the other entries are found again by code. A typed
    // text with code -1 is not kept, and the next opening shows None.
    state.failureText = m_Filter.failureCode == 2 ? m_Filter.failureText : QString();
    state.severityOn = m_Filter.severityOn;
    const QComboBox* severity = Combo(this, IDC_SEVERITY);
    const int severityEntry = SelectedEntry(severity);
    // An entry gives its step times 10, so data 3 becomes 30. A text that is no entry is parsed
    // instead: "35%" becomes 35.
    state.severityPercent =
        severityEntry >= 0 ? EntryData(severity, severityEntry) * 10
                           : TextToInt(TrimTrailing(
                                 TrimTrailing(severity ? severity->currentText() : QString(), u'%'), u' '));
    // Flag and date are saved apart, so a date whose box is off still comes back in the picker,
    // whereas m_Filter has only an open bound for it. Setting the time to the start or end of the
    // day here also fixes the held time that the next opening gives the picker.
    state.fromOn = Checked(this, IDC_FROM_ON);
    SYSTEMTIME from = PickerTime(Picker(this, IDC_FROM), m_FromHeld);
    SetTimeToDayStart(from);
    state.from = SystemTimeToMs(from);
    state.toOn = Checked(this, IDC_TO_ON);
    SYSTEMTIME to = PickerTime(Picker(this, IDC_TO), m_ToHeld);
    SetTimeToDayEnd(to);
    state.to = SystemTimeToMs(to);
    state.noteOn = m_Filter.noteOn;
    state.noteText = m_Filter.noteText;
    state.confirmationOn = m_Filter.confirmationOn;
    state.confirmed = m_Filter.confirmed;
    state.delvanSource = Checked(this, IDC_SOURCE_DELVAN);
    state.noteSource = Checked(this, IDC_SOURCE_NOTE);
}
