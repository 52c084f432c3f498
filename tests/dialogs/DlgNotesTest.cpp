// The note editor on the plant's real file: its lists, the checks of OK and the record it
// writes, the cut of long texts and a note that cannot be edited.
#include "dialogs/tree/DlgNotes.h"

#include "NotesTestSupport.h"
#include "core/texts/StrTreeNotesDlg.h"
#include "database/DbRecords.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

using namespace modaltest;
using namespace notestest;

namespace {

QStringList Texts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A text that is not in the list gives index -1, which leaves the combo box without a selection,
// so the text has to match an entry exactly.
void DlgNotesChoose(QWidget* modal, int id, const QString& text) {
    auto* combo = Item<QComboBox>(modal, id);
    combo->setCurrentIndex(combo->findText(text));
}

// Works only on an editable combo box. Everything is selected first so that the keys replace the
// old entry; typing " " therefore leaves just a blank in the field.
void DlgNotesType(QWidget* modal, int id, const QString& text) {
    auto* combo = Item<QComboBox>(modal, id);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

void SetText(QWidget* modal, const QString& text) {
    Item<QPlainTextEdit>(modal, CDlgNotes::IDC_TEXT)->setPlainText(text);
}

class DlgNotesTest : public NotesFixture {
protected:
    // Runs the editor on the note: the action sees it up; then OK, answering a message box
    // (recorded in seen) and cancelling when the dialog stays open.
    int Run(TreeNoteRec& note, const std::function<void(QWidget*)>& action, BoxSeen* seen = nullptr,
            int32_t maxLength = 4096) {
        CDlgNotes dialog(nullptr, &note, m_Db.get(), maxLength);
        BoxSeen ignored;
        // A guarded pointer, because the timer may already be gone when the run ends. It then
        // reads as null, and deleting null does nothing.
        QPointer<QTimer> boxPoll;
        WhenModal([&](QWidget* modal) {
            action(modal);
            // The action may have closed the dialog itself, in which case there is no OK left to
            // press.
            if (!modal->isVisible())
                return;
            BoxSeen& record = seen ? *seen : ignored;
            // Has to be waiting before OK is pressed: a message box runs its own event loop inside
            // that press, and nothing after PressOk would run until the box is answered.
            boxPoll = WhenModal(
                [&record](QWidget* box) {
                    if (auto* message = qobject_cast<QMessageBox*>(box)) {
                        record = {true, message->text(), message->windowTitle(), message->icon()};
                        message->buttons().front()->click();
                    }
                },
                modal);
            PressOk(modal);
            // Still visible means that OK was refused. Rejecting turns this into IDCANCEL, so the
            // return value tells callers whether the note was accepted.
            if (modal->isVisible())
                dialog.reject();
        });
        const int result = dialog.DoModal();
        // A box that never came must not answer the next run's.
        delete boxPoll.data();
        return result;
    }

    // A valid note that OK accepts unchanged: 5 March 2024, 09:00, failure type 1 (None), severity
    // 0 and a text. Tests change only the part they are about.
    TreeNoteRec NewNote() {
        TreeNoteRec note;
        InitTreeNoteRecord(note);
        note.time = Ticks(5, 9);
        note.confirmTime = note.time;
        note.text = QStringLiteral("Bearing noise");
        return note;
    }
};

TEST_F(DlgNotesTest, FailureListHoldsTheBuiltInAndTheDatabaseFailuresInLocaleOrder) {
    // Stored in reverse alphabetical order, so the expected list proves the sorting. "None" stays
    // first, and the database names are mixed in among the built-in ones.
    std::vector<UserFailureRec> failures(2);
    failures[0].Name = QStringLiteral("Cavitation");
    failures[1].Name = QStringLiteral("Axial play");
    ASSERT_TRUE(m_Db->StoreUserFailures(failures));
    TreeNoteRec note = NewNote();
    QStringList failureTexts, severityTexts;
    QString caption, dateText, failureShown;
    bool textSelected = false;
    // The widgets exist only while the dialog runs, so the action copies what it sees into locals
    // that are checked after Run returns.
    Run(note, [&](QWidget* modal) {
        treetest::SavePicture(modal, QStringLiteral("note-editor"), true);
        caption = modal->windowTitle();
        failureTexts = Texts(Item<QComboBox>(modal, CDlgNotes::IDC_FAILURE));
        severityTexts = Texts(Item<QComboBox>(modal, CDlgNotes::IDC_SEVERITY));
        failureShown = Item<QComboBox>(modal, CDlgNotes::IDC_FAILURE)->currentText();
        dateText = Item<QDateEdit>(modal, CDlgNotes::IDC_DATE)->date().toString(Qt::ISODate) + u' ' +
                   Item<QTimeEdit>(modal, CDlgNotes::IDC_TIME)->time().toString(Qt::ISODate);
        // The note's text is selected when the editor opens, so typing replaces it.
        textSelected = Item<QPlainTextEdit>(modal, CDlgNotes::IDC_TEXT)->textCursor().selectedText() ==
                       QStringLiteral("Bearing noise");
        Item<QDateEdit>(modal, CDlgNotes::IDC_DATE)->setDate(QDate(2024, 4, 1));
        Item<QTimeEdit>(modal, CDlgNotes::IDC_TIME)->setTime(QTime(7, 30, 0));
    });
    EXPECT_EQ(caption, QStringLiteral("Note"));
    EXPECT_EQ(failureTexts,
              (QStringList{"None", "Axial play", "Cavitation", "Looseness", "Misalignment", "Unbalance"}));
    EXPECT_EQ(severityTexts,
              (QStringList{"None", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"}));
    EXPECT_EQ(failureShown, QStringLiteral("None"));
    EXPECT_EQ(dateText, QStringLiteral("2024-03-05 09:00:00"));
    EXPECT_TRUE(textSelected);
    // Left at None and None, the note is accepted with the pickers' moment.
    EXPECT_EQ(note.failureType, 1);
    // None and None go together and are accepted; the refusals in the next test come from giving
    // only one of the two.
    EXPECT_EQ(note.failureSeverity, 0);
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 4;
    st.wDay = 1;
    st.wHour = 7;
    st.wMinute = 30;
    // Both pickers are combined into one time, 1 April 2024 07:30:00, and the confirm time follows
    // it.
    EXPECT_EQ(note.time, SystemTimeToFileTimeValue(st));
    EXPECT_EQ(note.confirmTime, note.time);
}

TEST_F(DlgNotesTest, OkChecksFailureAndSeverityAndStoresTheChoice) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> set;
        QString message; // empty: accepted
        // The values expected in the record afterwards. Refused cases list 1 and 0, the values of
        // NewNote, because a refused OK must not write anything.
        int32_t code, severity;
        QString userText;
    };
    // Taken from the dialog's own text table, so the comparison does not depend on the wording.
    const QString enterSeverity = g_strTreeNotesDlg.Msg_EnterSeverity;
    const QString enterFailure = g_strTreeNotesDlg.Msg_EnterFailure;
    const std::vector<Case> cases = {
        {"unbalance without severity",
         [](QWidget* m) { DlgNotesChoose(m, CDlgNotes::IDC_FAILURE, "Unbalance"); },
         enterSeverity,
         1,
         0,
         {}},
        {"unbalance at 30%",
         [](QWidget* m) {
             // A built-in failure is stored by its code, here 3, with the percent text reduced to
             // the number 30 and no user text.
             DlgNotesChoose(m, CDlgNotes::IDC_FAILURE, "Unbalance");
             DlgNotesChoose(m, CDlgNotes::IDC_SEVERITY, "30%");
         },
         {},
         3,
         30,
         {}},
        {"severity without failure",
         [](QWidget* m) { DlgNotesChoose(m, CDlgNotes::IDC_SEVERITY, "50%"); },
         enterFailure,
         1,
         0,
         {}},
        {"typed failure, typed 45%",
         [](QWidget* m) {
             // A failure that is not in the list gets code 2 and keeps its wording in the user
             // text. The severity may also lie between the offered steps: "45%" gives 45.
             DlgNotesType(m, CDlgNotes::IDC_FAILURE, "Belt slip");
             DlgNotesType(m, CDlgNotes::IDC_SEVERITY, "45%");
         },
         {},
         2,
         45,
         "Belt slip"},
        {"typed 45%%",
         [](QWidget* m) {
             // Repeated percent signs are dropped, so "45%%" is read as 45 too.
             DlgNotesChoose(m, CDlgNotes::IDC_FAILURE, "Looseness");
             DlgNotesType(m, CDlgNotes::IDC_SEVERITY, "45%%");
         },
         {},
         4,
         45,
         {}},
        {"typed 150 is none",
         [](QWidget* m) {
             // A severity above 100 is not cut down to 100 but counts as none, so OK asks for a
             // severity.
             DlgNotesChoose(m, CDlgNotes::IDC_FAILURE, "Looseness");
             DlgNotesType(m, CDlgNotes::IDC_SEVERITY, "150");
         },
         enterSeverity,
         1,
         0,
         {}},
        {"typed -5 is none",
         [](QWidget* m) {
             // A negative number is treated in the same way and is not stored as 5 or 0.
             DlgNotesChoose(m, CDlgNotes::IDC_FAILURE, "Misalignment");
             DlgNotesType(m, CDlgNotes::IDC_SEVERITY, "-5");
         },
         enterSeverity,
         1,
         0,
         {}},
        {"blank severity",
         [](QWidget* m) { DlgNotesType(m, CDlgNotes::IDC_SEVERITY, "  "); },
         enterSeverity,
         1,
         0,
         {}},
        {"blank failure", [](QWidget* m) { DlgNotesType(m, CDlgNotes::IDC_FAILURE, " "); }, enterFailure, 1, 0, {}},
        {"empty text", [](QWidget* m) { SetText(m, " \n "); }, g_strTreeNotesDlg.EmptyNote, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeNoteRec note = NewNote();
        // New for each case. An accepted note shows no box, so the text stays empty and equals the
        // empty message of that case.
        BoxSeen seen;
        const int result = Run(note, c.set, &seen);
        EXPECT_EQ(seen.text, c.message);
        EXPECT_EQ(result, c.message.isEmpty() ? platform::ui::IDOK : platform::ui::IDCANCEL);
        if (!c.message.isEmpty()) {
            // Only the missing text uses the caption "Error"; the failure and severity messages
            // use "Warning". The icon is the same for all of them.
            EXPECT_EQ(seen.caption, c.message == g_strTreeNotesDlg.EmptyNote ? QStringLiteral("Error")
                                                                             : QStringLiteral("Warning"));
            EXPECT_EQ(seen.icon, QMessageBox::Warning);
        }
        EXPECT_EQ(note.failureType, c.code);
        EXPECT_EQ(note.failureSeverity, c.severity);
        EXPECT_EQ(note.failureUserText, c.userText);
        // Holds for the blank text case as well: the refused text does not reach the record.
        EXPECT_EQ(note.text, QStringLiteral("Bearing noise"));
    }
}

TEST_F(DlgNotesTest, StoredFailuresOpenAsTheyWereGiven) {
    // A typed failure shows again in the edit field, with its severity.
    TreeNoteRec typed = NewNote();
    // Code 2 means that the name comes from the user text. The severity 45 is none of the offered
    // steps and is shown as plain "45", which OK reads back as the same number.
    typed.failureType = 2;
    typed.failureUserText = QStringLiteral("Belt slip");
    typed.failureSeverity = 45;
    QString failureShown, severityShown;
    Run(typed, [&](QWidget* m) {
        failureShown = Item<QComboBox>(m, CDlgNotes::IDC_FAILURE)->currentText();
        severityShown = Item<QComboBox>(m, CDlgNotes::IDC_SEVERITY)->currentText();
    });
    EXPECT_EQ(failureShown, QStringLiteral("Belt slip"));
    EXPECT_EQ(severityShown, QStringLiteral("45"));
    EXPECT_EQ(typed.failureType, 2);
    EXPECT_EQ(typed.failureUserText, QStringLiteral("Belt slip"));
    EXPECT_EQ(typed.failureSeverity, 45);

    // A reading error is not offered: the box opens empty and OK asks for a failure.
    TreeNoteRec reading = NewNote();
    // The code has no entry in the list, so nothing is selected. OK is refused, and the record
    // keeps 6 instead of falling back to None.
    reading.failureType = 6;
    reading.failureSeverity = 40;
    BoxSeen seen;
    const int readingResult = Run(
        reading,
        [&](QWidget* m) { failureShown = Item<QComboBox>(m, CDlgNotes::IDC_FAILURE)->currentText(); }, &seen);
    EXPECT_TRUE(failureShown.isEmpty());
    EXPECT_EQ(seen.text, g_strTreeNotesDlg.Msg_EnterFailure);
    EXPECT_EQ(reading.failureType, 6) << readingResult << " " << qPrintable(reading.failureUserText);
}

TEST_F(DlgNotesTest, ANoteThatCannotBeEditedChangesOnlyItsText) {
    TreeNoteRec note = NewNote();
    note.editable = 0;
    note.failureType = 3;
    note.failureSeverity = 30;
    const uint64_t time = note.time;
    bool anyEnabled = true;
    const int result = Run(note, [&](QWidget* m) {
        anyEnabled = false;
        // The controls are of different widget types, so they are looked up as plain widgets by
        // their id, which serves as the object name.
        for (int id : {CDlgNotes::IDC_DATE, CDlgNotes::IDC_TIME, CDlgNotes::IDC_FAILURE,
                       CDlgNotes::IDC_SEVERITY, CDlgNotes::IDC_SOLVED})
            anyEnabled = anyEnabled || m->findChild<QWidget*>(QString::number(id))->isEnabled();
        // Setting the date from code works on a disabled picker too. The unchanged time below
        // shows that OK does not read the pickers for such a note.
        Item<QDateEdit>(m, CDlgNotes::IDC_DATE)->setDate(QDate(2020, 1, 1));
        // An empty text is accepted here, whereas an editable note is refused for it.
        SetText(m, QString());
    });
    EXPECT_FALSE(anyEnabled);
    EXPECT_EQ(result, platform::ui::IDOK);
    EXPECT_TRUE(note.text.isEmpty());
    EXPECT_EQ(note.time, time);
    EXPECT_EQ(note.failureType, 3);
    EXPECT_EQ(note.failureSeverity, 30);
}

TEST_F(DlgNotesTest, PastedTextIsCutToTheMaximumWithTheCaretAtTheEnd) {
    TreeNoteRec note = NewNote();
    int length = 0, caret = 0;
    Run(note, [&](QWidget* m) {
        auto* edit = Item<QPlainTextEdit>(m, CDlgNotes::IDC_TEXT);
        QApplication::clipboard()->setText(QString(5000, QLatin1Char('x')));
        // The paste replaces the old text, so the result holds only pasted characters: 5000 go in,
        // and the limit of 4096 that Run passes by default remains.
        edit->selectAll();
        edit->paste();
        length = int(edit->toPlainText().size());
        caret = edit->textCursor().position();
    });
    EXPECT_EQ(length, 4096);
    EXPECT_EQ(caret, 4096);
    EXPECT_EQ(note.text, QString(4096, QLatin1Char('x')));
}

TEST_F(DlgNotesTest, CancelLeavesTheRecordAsItWas) {
    TreeNoteRec note = NewNote();
    // Built directly instead of through Run, which would press OK after the action.
    CDlgNotes dialog(nullptr, &note, m_Db.get(), 4096);
    WhenModal([&](QWidget* m) {
        SetText(m, QStringLiteral("changed"));
        DlgNotesChoose(m, CDlgNotes::IDC_FAILURE, "Unbalance");
        // Escape closes the dialog after both the text and the failure were changed, so the checks
        // below prove that edits stay in the widgets until OK.
        Key(m, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), platform::ui::IDCANCEL);
    EXPECT_EQ(note.text, QStringLiteral("Bearing noise"));
    EXPECT_EQ(note.failureType, 1);
}

} // namespace
