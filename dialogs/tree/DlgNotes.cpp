/*
 * Moves one note record into the controls when the dialog opens and back into the record once OK
 * has passed its checks. The failure and severity combos take typed text as well as entries, so
 * entry, text and stored number are translated in both directions, with ChosenEntry deciding which
 * of the two the user meant. A record whose editable is 0 gives back its text alone. The dialog
 * works on plain pointers to the record and the database, so both must outlive it.
 */
#include "dialogs/tree/DlgNotes.h"

#include "controls/DlgItemUtils.h"
#include "core/CodeTexts.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrTreeNotesDlg.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/tree/TreeNote.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimeEdit>

#include <algorithm>
#include <utility>
#include <vector>

using namespace platform::ui;

namespace {

// These ids share one number space with the public ones of CDlgNotes, since controls are looked up
// by id alone; a new id must differ from both groups.
constexpr int IDC_DATE_LABEL = 1050;
constexpr int IDC_TIME_LABEL = 1051;
constexpr int IDC_TEXT_LABEL = 1054;
constexpr int IDC_FAILURE_LABEL = 1729;
constexpr int IDC_SEVERITY_LABEL = 1728;
constexpr int IDC_VERIFIABLE = 1053;
constexpr int IDC_VERIFY_COMBO = 1165;
constexpr int IDC_CONFIRM_NOTE = 1117;

// Items with WS_CHILD but without WS_VISIBLE, such as IDC_VERIFY_COMBO, are created hidden.
constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
// CBS_DROPDOWN makes the combo editable, which is why typed text has to be handled beside the
// entries.
constexpr uint32_t kCombo = kTab | CBS_DROPDOWN | WS_VSCROLL;

constexpr DialogItem kItems[] = {
    {IDC_DATE_LABEL, ControlKind::Static, kShown, 7, 7, 70, 8, "Date"},
    {CDlgNotes::IDC_DATE, ControlKind::DateTime, kTab, 7, 17, 70, 14, ""},
    {IDC_TIME_LABEL, ControlKind::Static, kShown, 83, 7, 62, 8, "Time"},
    {CDlgNotes::IDC_TIME, ControlKind::DateTime, kTab | DTS_TIMEFORMAT, 83, 17, 62, 14, ""},
    {IDC_TEXT_LABEL, ControlKind::Static, kShown, 7, 36, 70, 8, "Text"},
    {CDlgNotes::IDC_TEXT, ControlKind::Edit, kTab | WS_BORDER | ES_MULTILINE | WS_VSCROLL, 7, 46, 264, 62,
     ""},
    {IDC_FAILURE_LABEL, ControlKind::Static, kShown, 151, 7, 70, 8, "Failure"},
    {CDlgNotes::IDC_FAILURE, ControlKind::ComboBox, kCombo, 151, 17, 70, 80, ""},
    {IDC_SEVERITY_LABEL, ControlKind::Static, kShown, 226, 7, 45, 8, "Severity"},
    {CDlgNotes::IDC_SEVERITY, ControlKind::ComboBox, kCombo, 226, 17, 45, 80, ""},
    {CDlgNotes::IDC_SOLVED, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 7, 115, 100, 10, "Confirm"},
    {IDC_VERIFIABLE, ControlKind::Static, WS_CHILD, 7, 126, 70, 8, ""},
    {IDC_VERIFY_COMBO, ControlKind::ComboBox, WS_CHILD | CBS_DROPDOWNLIST, 80, 124, 40, 30, ""},
    {IDC_CONFIRM_NOTE, ControlKind::CheckBox, WS_CHILD | BS_AUTOCHECKBOX, 124, 126, 40, 8, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 167, 113, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 221, 113, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate{"Note", 0, 278, 135, "MS Shell Dlg", 8, kItems};

// The entry the combo's text stands for: the current one while its text is shown; -1 once
// the user typed another text.
int ChosenEntry(const QComboBox* combo) {
    if (!combo)
        return -1;
    // Typing into an editable combo does not move the current index, so the index alone proves
    // nothing. With "20%" current and "25" typed, the index still points to "20%" but the texts
    // differ, and the result is -1.
    const int current = combo->currentIndex();
    return current >= 0 && combo->itemText(current) == combo->currentText() ? current : -1;
}

// Takes the result of findData, which is -1 when no entry matches. The text is then emptied too,
// so that no earlier text is left to be read as an answer. The combo must not be null.
void SelectEntryOrNone(QComboBox* combo, int entry) {
    combo->setCurrentIndex(entry);
    if (entry < 0)
        combo->setEditText(QString());
}

} // namespace

// A null note is allowed and makes a dialog that stores nothing; a null database leaves out the
// user's failures; a negative maxLength means no limit.
CDlgNotes::CDlgNotes(QWidget* parent, TreeNoteRec* note, I_Db* db, int32_t maxLength)
    : Dialog(&kTemplate, parent), m_pNote(note), m_MaxLength(maxLength), m_pDb(db) {}

CDlgNotes::~CDlgNotes() = default;

BEGIN_MESSAGE_MAP(CDlgNotes, Dialog)
ON_EN_CHANGE(IDC_TEXT, OnTextChanged)
END_MESSAGE_MAP()

QComboBox* CDlgNotes::Combo(int id) const {
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

// Shows the texts and then the note. The lists are filled before an entry is looked up in them, as
// findData would find nothing in an empty combo. Returns false once the text box has been given
// the focus.
bool CDlgNotes::OnInitDialog() {
    Dialog::OnInitDialog();
    const std::pair<int, QString> texts[] = {
        {IDC_DATE_LABEL, g_strTreeNotesDlg.Date},
        {IDC_TIME_LABEL, g_strTreeNotesDlg.Time},
        {IDC_TEXT_LABEL, g_strTreeNotesDlg.Text},
        {IDC_FAILURE_LABEL, g_strDelvan.FaultType},
        {IDC_SEVERITY_LABEL, g_strDelvan.FaultValue},
        {IDC_SOLVED, g_strCommon.Confirm},
        {IDC_VERIFIABLE, g_strTreeNotesDlg.Verifiable},
        {IDC_CONFIRM_NOTE, g_strTreeNotesDlg.Confirm},
        {IDOK, g_strCommon.OK},
        {IDCANCEL, g_strCommon.Cancel},
    };
    for (const auto& [id, text] : texts)
        SetDialogItemText(this, id, text);
    SetWindowText(g_strTreeNotesDlg.Note);
    // By default Enter in an editable combo adds the typed text as a new entry. Such an entry
    // would carry no code, and OK would read it as 0 instead of as the user's own failure (2).
    for (int id : {IDC_FAILURE, IDC_SEVERITY})
        if (QComboBox* combo = Combo(id))
            combo->setInsertPolicy(QComboBox::NoInsert);
    if (!m_pNote)
        return true;

    auto* date = qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE));
    auto* time = qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME));
    SetDateTimePickerFormats(date, time);
    SetDateTimePickers(date, time, FileTimeToMsExact(m_pNote->time));

    if (auto* text = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT))) {
        text->setPlainText(m_pNote->text);
        text->selectAll();
        text->setFocus();
    }

    FillFailureList();
    if (QComboBox* failure = Combo(IDC_FAILURE)) {
        // All user failures share the code 2, so findData could not tell them apart. The stored
        // text is shown instead with no entry current, and OK turns it back into code 2 with the
        // same text.
        if (m_pNote->failureType == 2) {
            failure->setCurrentIndex(-1);
            failure->setEditText(m_pNote->failureUserText);
        } else {
            SelectEntryOrNone(failure, failure->findData(m_pNote->failureType));
        }
    }
    FillSeverityList();
    if (QComboBox* severity = Combo(IDC_SEVERITY)) {
        // A stored 20 selects the entry "20%"; a stored 35 has no entry and is shown as typed
        // text, which GetSeverity parses again. A value outside 0 to 100 leaves the box blank, and
        // OK then asks for a severity.
        const int entry = severity->findData(m_pNote->failureSeverity);
        SelectEntryOrNone(severity, entry);
        if (entry < 0 && m_pNote->failureSeverity >= 0 && m_pNote->failureSeverity <= 100)
            severity->setEditText(FormatIntGrouped(m_pNote->failureSeverity));
    }
    SetButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_SOLVED)), m_pNote->failureSolved != 0);

    // The text box is left out of this list: the text can still be changed when the other values
    // cannot.
    if (m_pNote->editable == 0)
        for (int id : {IDC_DATE, IDC_TIME, IDC_FAILURE, IDC_SEVERITY, IDC_SOLVED})
            EnableDialogItem(this, id, false);
    return false;
}

void CDlgNotes::FillFailureList() {
    QComboBox* combo = Combo(IDC_FAILURE);
    if (!combo)
        return;
    std::vector<std::pair<QString, int32_t>> entries;
    // Code 1 stays out of the sort and is put in front afterwards.
    for (int32_t code : {3, 4, 5})
        entries.emplace_back(GetFailureTypeText(code), code);
    if (m_pDb) {
        std::vector<UserFailureRec> failures;
        m_pDb->GetUserFailures(failures, false);
        for (const UserFailureRec& failure : failures)
            entries.emplace_back(failure.Name, 2);
    }
    // Stable, so that where a user failure has the name of a built-in one, the built-in one, added
    // earlier, stays first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return CompareTextLocale(a.first, b.first) < 0; });
    entries.insert(entries.begin(), {GetFailureTypeText(1), 1});
    combo->clear();
    for (const auto& [text, code] : entries)
        combo->addItem(text, code);
}

void CDlgNotes::FillSeverityList() {
    QComboBox* combo = Combo(IDC_SEVERITY);
    if (!combo)
        return;
    combo->clear();
    combo->addItem(g_strCommon.None2, 0);
    // The text carries the percent sign and the item data the plain number: "30%" holds 30.
    for (int32_t percent = 10; percent <= 100; percent += 10)
        combo->addItem(FormatIntGrouped(percent) + QLatin1Char('%'), percent);
}

// The result tells whether there was a list to choose from, not whether the text was valid:
// unreadable text gives true with a severity of 0.
bool CDlgNotes::GetSeverity(int32_t& severity) const {
    severity = 0;
    const QComboBox* combo = Combo(IDC_SEVERITY);
    if (!combo || combo->count() == 0)
        return false;
    const int entry = ChosenEntry(combo);
    if (entry >= 0) {
        severity = combo->itemData(entry).toInt();
        return true;
    }
    QString text = combo->currentText().trimmed();
    // "35%" becomes "35" and gives 35. "140" parses but is out of range, so the severity stays 0.
    while (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    int32_t value = 0;
    if (ParseIntText(text, value) && value >= 0 && value <= 100)
        severity = value;
    return true;
}

// Cuts the text back to the limit after a change. Setting the shortened text is itself a change; a
// second pass finds the length within the limit and returns, so this does not go on. setPlainText
// puts the cursor at the start, hence the move to the end.
void CDlgNotes::OnTextChanged() {
    auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT));
    if (!edit || m_MaxLength < 0)
        return;
    const QString text = edit->toPlainText();
    if (text.size() <= m_MaxLength)
        return;
    edit->setPlainText(text.left(m_MaxLength));
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
}

// All checks come before the first write to the record, so a refusal leaves the note untouched and
// the dialog open.
void CDlgNotes::OnOkButton() {
    if (!m_pNote) {
        EndDialog(IDOK);
        return;
    }
    QString text;
    if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT)))
        text = edit->toPlainText();
    // Just the text is taken over here, ahead of the checks, since the other values could not be
    // changed.
    if (m_pNote->editable == 0) {
        m_pNote->text = text;
        EndDialog(IDOK);
        return;
    }
    const auto refuse = [this](const QString& message, const QString& caption) {
        ShowMessageBox(this, message, caption, MB_OK | MB_ICONWARNING);
    };
    if (IsBlankText(text))
        return refuse(g_strTreeNotesDlg.EmptyNote, g_strCommon.Error);
    const QComboBox* failure = Combo(IDC_FAILURE);
    const QComboBox* severityCombo = Combo(IDC_SEVERITY);
    if (!failure || IsBlankText(failure->currentText()))
        return refuse(g_strTreeNotesDlg.Msg_EnterFailure, g_strCommon.Warning);
    if (!severityCombo || IsBlankText(severityCombo->currentText()))
        return refuse(g_strTreeNotesDlg.Msg_EnterSeverity, g_strCommon.Warning);

    // Code 1 stands when the failure list has no entries. Otherwise the chosen entry gives the
    // code, and typed text becomes a user failure.
    int32_t code = 1;
    QString userText;
    if (failure->count() > 0) {
        const int entry = ChosenEntry(failure);
        if (entry >= 0) {
            code = failure->itemData(entry).toInt();
            if (code == 2)
                userText = failure->itemText(entry);
        } else {
            code = 2;
            userText = failure->currentText();
        }
    }
    int32_t severity = 0;
    // The result can be ignored: severity is set to 0 even when the call returns false.
    GetSeverity(severity);
    // Failure and severity must come together. Code 1 with 30 asks for the failure, code 4 with 0
    // asks for the severity, and code 1 with 0 passes.
    if ((severity >= 1 && severity <= 100 && code < 2) || code > 6)
        return refuse(g_strTreeNotesDlg.Msg_EnterFailure, g_strCommon.Warning);
    if (code >= 2 && code <= 6 && severity == 0)
        return refuse(g_strTreeNotesDlg.Msg_EnterSeverity, g_strCommon.Warning);

    const SYSTEMTIME when = GetDateTimeFromPickers(qobject_cast<QDateEdit*>(GetDlgItem(IDC_DATE)),
                                                   qobject_cast<QTimeEdit*>(GetDlgItem(IDC_TIME)));
    m_pNote->time = SystemTimeToFileTimeValue(when);
    m_pNote->confirmTime = m_pNote->time;
    m_pNote->text = text;
    m_pNote->failureType = code;
    // Empty for each code but 2, so an earlier user text does not stay behind when the failure
    // changes.
    m_pNote->failureUserText = userText;
    m_pNote->failureSeverity = severity;
    m_pNote->failureSolved = IsButtonChecked(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_SOLVED))) ? 1 : 0;
    EndDialog(IDOK);
}
