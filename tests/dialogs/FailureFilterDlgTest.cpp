// The failure filter of the failures report, on a real database file with user failures:
// its lists, the record OK fills and the settings it remembers for the next opening.
#include "dialogs/FailureFilterDlg.h"

#include "SensorFailureDbSupport.h"
#include "app/ModalDriver.h"
#include "controls/MyTree.h"
#include "core/ProgramTime.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/tree/TreeItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <functional>

using namespace platform::ui;
using namespace modaltest;

namespace {

// The tests find the dialog's widgets by these numbers: a control's object name is its id in
// decimal, so an id changed in the dialog must change here too.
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
constexpr int IDC_SOURCE_DELVAN = 2071;
constexpr int IDC_SOURCE_NOTE = 1482;
// The boxes that switch a single filter on. The two source boxes are left out because they start
// ticked, while these six start cleared.
constexpr int kFilterBoxes[] = {IDC_FAILURE_ON, IDC_SEVERITY_ON, IDC_FROM_ON,
                                IDC_TO_ON,      IDC_NOTE_ON,     IDC_CONFIRM_ON};

// The darkest pixel (by lightness) of the widget's picture: greyed text stays light.
int Darkest(QWidget* widget) {
    // The outer three pixels are skipped so that the frame does not count as text, and the right
    // half is left out because a combo box draws its arrow there. A picture too small to leave a
    // range gives 255, the lightest value.
    const QImage image = widget->grab().toImage();
    int darkest = 255;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() / 2; ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    return darkest;
}

QStringList FailureFilterDlgTexts(QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// A click toggles the box, so it is made only when the state differs. Asking for the state a box
// already has does nothing, which lets tests call this without knowing the remembered setting.
void Check(QWidget* modal, int id, bool on) {
    auto* box = Item<QCheckBox>(modal, id);
    if (box->isChecked() != on)
        ClickIndicator(box);
}

// Selecting everything first makes the typed keys replace the shown text instead of adding to it.
// The combo box must be editable, since otherwise it has no line edit.
void FailureFilterDlgTypeInto(QComboBox* combo, const QString& text) {
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

// A database with three user failures whose order under the collator differs from their
// order by code points, and its tree shown in a tree window.
class FailureFilterTest : public ::testing::Test {
protected:
    // The filter settings live outside the dialog and outlast it, so they are reset first.
    // Otherwise the last OK of one test would decide what the next test sees at its first opening.
    void SetUp() override {
        ResetFailureFilterState();
        std::vector<UserFailureRec> failures(3);
        failures[0].Name = QStringLiteral("Zahnbruch");
        failures[1].Name = QStringLiteral("bent shaft");
        failures[2].Name = QStringLiteral("Oil whirl");
        ASSERT_TRUE(m_File.db->StoreUserFailures(failures));
        // The dialog gets only the tree, so the database root has to be in it for the failure list
        // to be filled. The last test passes an empty tree and gets an empty list.
        m_Tree.AddItem(m_File.db->GetTreeRoot());
    }

    // Runs the dialog: the action sees it open, then OK is pressed unless the action ended it.
    int Run(const std::function<void(QWidget*)>& action, FailureFilterRecord* record = nullptr,
            CMyTree* tree = nullptr) {
        FailureFilter2Dlg dialog(tree ? tree : &m_Tree);
        // The action has to be queued before DoModal, which returns only once the dialog has
        // ended.
        WhenModal([&](QWidget* modal) {
            action(modal);
            // An action may press OK or Cancel itself. The dialog is then hidden and gets no
            // second OK, so the result is the one the action caused. If an OK was refused, the
            // dialog is still visible and is pressed again here.
            if (modal->isVisible())
                PressOk(modal);
        });
        const int result = dialog.DoModal();
        // The record is taken while the dialog object still exists, and after Cancel as well as
        // after OK.
        if (record)
            *record = dialog.GetFilter();
        return result;
    }

    // Declared before the tree, so it is destroyed after it: the tree never outlives the database
    // whose root it shows.
    dlgtest::DbFile m_File{QStringLiteral("failures")};
    CMyTree m_Tree;
};

TEST_F(FailureFilterTest, FirstOpeningIsClearedAndListsTheFailuresByTheCollator) {
    // The flags start at the opposite of what is expected, so the test fails if the action never
    // runs. The action sets them afresh before it collects the states.
    bool anyChecked = true;
    bool bothSources = false;
    bool anyEnabled = true;
    QDate from, to;
    QStringList failures, severities, confirm;
    QString caption, failureText;
    FailureFilterRecord record;
    Run(
        [&](QWidget* modal) {
            dlgtest::SaveArtefact(modal, QStringLiteral("740-failure-filter"));
            caption = modal->windowTitle();
            anyChecked = false;
            for (int id : kFilterBoxes)
                anyChecked = anyChecked || Item<QCheckBox>(modal, id)->isChecked();
            bothSources = Item<QCheckBox>(modal, IDC_SOURCE_DELVAN)->isChecked() &&
                          Item<QCheckBox>(modal, IDC_SOURCE_NOTE)->isChecked();
            anyEnabled = false;
            // These controls are combo boxes, date edits and a line edit, so they are looked up as
            // plain widgets by object name.
            for (int id : {IDC_FAILURE, IDC_SEVERITY, IDC_FROM, IDC_TO, IDC_NOTE, IDC_CONFIRM})
                anyEnabled = anyEnabled || modal->findChild<QWidget*>(QString::number(id))->isEnabled();
            from = Item<QDateEdit>(modal, IDC_FROM)->date();
            to = Item<QDateEdit>(modal, IDC_TO)->date();
            failures = FailureFilterDlgTexts(Item<QComboBox>(modal, IDC_FAILURE));
            severities = FailureFilterDlgTexts(Item<QComboBox>(modal, IDC_SEVERITY));
            confirm = FailureFilterDlgTexts(Item<QComboBox>(modal, IDC_CONFIRM));
            failureText = Item<QComboBox>(modal, IDC_FAILURE)->currentText();
            // Leaves the note source as the only one ticked, which the record shows as 3. The
            // other tests give 2 for the Delvan source alone and 4 for both.
            Check(modal, IDC_SOURCE_DELVAN, false);
            // Set pickers mean nothing while their boxes are cleared.
            Item<QDateEdit>(modal, IDC_FROM)->setDate(QDate(2024, 5, 1));
        },
        &record);
    EXPECT_EQ(caption, QStringLiteral("Failures Report"));
    EXPECT_FALSE(anyChecked);
    EXPECT_TRUE(bothSources);
    EXPECT_FALSE(anyEnabled);
    EXPECT_EQ(from, QDate(2000, 1, 1));
    EXPECT_EQ(to, QDate(2000, 1, 1));
    // "None" stays in front and the user failures are sorted in among the built-in kinds. By code
    // points the lower-case "bent shaft" would come last, after "Zahnbruch"; the collator puts it
    // before "Looseness".
    EXPECT_EQ(failures, QStringList({"None", "bent shaft", "Looseness", "Misalignment", "Oil whirl",
                                     "Unbalance", "Zahnbruch"}));
    EXPECT_EQ(severities,
              QStringList({"None", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"}));
    EXPECT_EQ(confirm, QStringList({"Yes", "No"}));
    EXPECT_EQ(failureText, QStringLiteral("None"));

    EXPECT_EQ(record.sources, 3);
    // The From picker was set to 2024-05-01, but its box is cleared, so the interval stays open at
    // both ends.
    EXPECT_EQ(record.from, -DBL_MAX);
    EXPECT_EQ(record.to, DBL_MAX);
    // The code for "None". Elsewhere in these tests the user failure "Oil whirl" gives 2,
    // "Misalignment" gives 5, and a text that is no entry gives -1.
    EXPECT_EQ(record.failureCode, 1);
    EXPECT_EQ(record.failureOn, 0);
    EXPECT_EQ(record.confirmed, 0);
}

// A new user's first OK: both sources are ticked, so the report lists every entry and no
// warning asks for a source; a reset brings both back.
TEST_F(FailureFilterTest, TheFirstOkTakesBothSourcesWithoutAWarning) {
    BoxSeen box;
    bool delvan = false, note = false;
    FailureFilterRecord record;
    const int result = Run(
        [&](QWidget* modal) {
            delvan = Item<QCheckBox>(modal, IDC_SOURCE_DELVAN)->isChecked();
            note = Item<QCheckBox>(modal, IDC_SOURCE_NOTE)->isChecked();
            // Armed before OK is pressed: a warning box would be modal and hold up PressOk until
            // something answers it.
            AnswerNextBox(box, modal);
            PressOk(modal);
            // Refused: a source ticked so that the dialog still ends.
            if (modal->isVisible())
                Check(modal, IDC_SOURCE_NOTE, true);
        },
        &record);
    EXPECT_TRUE(delvan);
    EXPECT_TRUE(note);
    // If a warning does appear, its text is printed with the failure.
    EXPECT_FALSE(box.shown) << box.text.toStdString();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(record.sources, 4);
    // The OK above has stored its settings, so this checks the reset itself and not just the state
    // left by SetUp.
    ResetFailureFilterState();
    EXPECT_EQ(GetFailureFilterState().delvanSource, 1);
    EXPECT_EQ(GetFailureFilterState().noteSource, 1);
}

TEST_F(FailureFilterTest, ABoxEnablesItsControlAndNoSourceKeepsTheDialogOpen) {
    BoxSeen box;
    bool severityEnabled = false, confirmEnabled = false, stillOpen = false;
    // Both start on the failing side of the limits checked below, so a picture that was never
    // taken cannot pass.
    int greyed = 0, enabled = 255;
    FailureFilterRecord record;
    const int result = Run(
        [&](QWidget* modal) {
            // Taken while the severity box is still cleared. The same "None" is measured again
            // once the box is ticked, so only the drawing differs between the two values.
            greyed = Darkest(Item<QComboBox>(modal, IDC_SEVERITY));
            Check(modal, IDC_SEVERITY_ON, true);
            enabled = Darkest(Item<QComboBox>(modal, IDC_SEVERITY));
            Check(modal, IDC_CONFIRM_ON, true);
            severityEnabled = Item<QComboBox>(modal, IDC_SEVERITY)->isEnabled();
            confirmEnabled = Item<QComboBox>(modal, IDC_CONFIRM)->isEnabled();
            Check(modal, IDC_SOURCE_DELVAN, false);
            Check(modal, IDC_SOURCE_NOTE, false);
            // With both sources cleared the next OK brings up the warning, and the answer must
            // already be waiting for it.
            AnswerNextBox(box, modal);
            PressOk(modal);
            stillOpen = modal->isVisible();
            // Ticked again so that the OK pressed by Run is accepted. Without a source the dialog
            // would refuse that one too and stay open.
            Check(modal, IDC_SOURCE_DELVAN, true);
            Check(modal, IDC_SOURCE_NOTE, true);
            // Entry 0 is "Yes", which the record and the remembered state hold as 1.
            Item<QComboBox>(modal, IDC_CONFIRM)->setCurrentIndex(0);
        },
        &record);
    EXPECT_TRUE(severityEnabled);
    EXPECT_TRUE(confirmEnabled);
    // "None" drawn greyed, then in the text colour.
    EXPECT_GT(greyed, 100);
    // The gap between the two limits, 60 and 100, leaves room for differences in font smoothing
    // while still telling greyed text from normal text.
    EXPECT_LT(enabled, 60);
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, g_strHTML_Protocol.MsgReport_FlrSelSrc);
    EXPECT_EQ(box.caption, QStringLiteral("Warning"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(record.sources, 4);
    EXPECT_EQ(record.confirmationOn, 1);
    EXPECT_EQ(record.confirmed, 1);
    EXPECT_EQ(GetFailureFilterState().confirmed, 1);
    EXPECT_EQ(GetFailureFilterState().severityOn, 1);
}

TEST_F(FailureFilterTest, SeverityFromTheTextAndRememberedFromTheEntry) {
    // One way to choose a severity, with the value expected in the record, the value kept in the
    // settings and the text shown at the next opening.
    struct Case {
        const char* name;
        std::function<void(QComboBox*)> choose;
        int32_t severity;
        int32_t remembered;
        const char* nextOpening;
    };
    // "35 %" is read as 35 in spite of the space and the sign, and 35 is remembered, but no entry
    // has that value, so the next opening shows "None". Entry 4 is "40%", as entry 0 is "None" and
    // the rest go up in tens. "70%" typed by hand matches an entry and is shown again.
    const Case cases[] = {
        {"typed", [](QComboBox* c) { FailureFilterDlgTypeInto(c, QStringLiteral("35 %")); }, 35, 35, "None"},
        {"entry", [](QComboBox* c) { c->setCurrentIndex(4); }, 40, 40, "40%"},
        {"typed like an entry", [](QComboBox* c) { FailureFilterDlgTypeInto(c, QStringLiteral("70%")); }, 70,
         70, "70%"},
    };
    // The settings are not reset between cases, so from the second case on the two boxes already
    // stand as wanted and Check leaves them alone. Only the severity is chosen anew.
    for (const Case& c : cases) {
        FailureFilterRecord record;
        Run(
            [&](QWidget* modal) {
                Check(modal, IDC_SEVERITY_ON, true);
                Check(modal, IDC_SOURCE_NOTE, false);
                c.choose(Item<QComboBox>(modal, IDC_SEVERITY));
            },
            &record);
        EXPECT_EQ(record.severity, c.severity) << c.name;
        EXPECT_EQ(record.severityOn, 1) << c.name;
        EXPECT_EQ(record.sources, 2) << c.name;
        EXPECT_EQ(GetFailureFilterState().severityPercent, c.remembered) << c.name;
        QString shown;
        bool on = false;
        // A second opening reads what the first OK left behind. It gets no record, as only the
        // shown state matters.
        Run([&](QWidget* modal) {
            shown = Item<QComboBox>(modal, IDC_SEVERITY)->currentText();
            on = Item<QCheckBox>(modal, IDC_SEVERITY_ON)->isChecked();
        });
        EXPECT_EQ(shown, QString::fromUtf8(c.nextOpening)) << c.name;
        EXPECT_TRUE(on) << c.name;
    }
}

TEST_F(FailureFilterTest, TheIntervalIsThePickersAndIsRememberedAsWholeDays) {
    FailureFilterRecord record;
    Run(
        [&](QWidget* modal) {
            Check(modal, IDC_FROM_ON, true);
            Check(modal, IDC_TO_ON, true);
            Check(modal, IDC_SOURCE_NOTE, true);
            Item<QDateEdit>(modal, IDC_FROM)->setDate(QDate(2024, 3, 1));
            Item<QDateEdit>(modal, IDC_TO)->setDate(QDate(2024, 3, 5));
        },
        &record);
    // Zeroed first, so the time of day is midnight and the value is the start of March 1.
    SYSTEMTIME day{};
    day.wYear = 2024;
    day.wMonth = 3;
    day.wDay = 1;
    const double march1 = SystemTimeToMs(day);
    // Milliseconds in a day: 24 * 60 * 60 * 1000.
    constexpr double kDay = 86'400'000.0;
    // The pickers held 2000-01-01 00:00 when they opened: the time of day stays with the date.
    EXPECT_EQ(record.from, march1);
    // The record holds the picker's own value, March 5 at 00:00, four days after March 1.
    EXPECT_EQ(record.to, march1 + 4 * kDay);
    EXPECT_EQ(GetFailureFilterState().from, march1);
    // The remembered end is the last millisecond of March 5: five days after the start of March 1,
    // less one.
    EXPECT_EQ(GetFailureFilterState().to, march1 + 5 * kDay - 1);

    // Reopened, the pickers hold the remembered days: To ends its day.
    FailureFilterRecord again;
    QDate from, to;
    Run(
        [&](QWidget* modal) {
            from = Item<QDateEdit>(modal, IDC_FROM)->date();
            to = Item<QDateEdit>(modal, IDC_TO)->date();
        },
        &again);
    EXPECT_EQ(from, QDate(2024, 3, 1));
    EXPECT_EQ(to, QDate(2024, 3, 5));
    EXPECT_EQ(again.from, march1);
    // The picker shows only the date but keeps the remembered time of day. An OK without any edit
    // therefore passes on the end of March 5, not the midnight of the first record.
    EXPECT_EQ(again.to, march1 + 5 * kDay - 1);
}

TEST_F(FailureFilterTest, AUserFailureIsFoundAgainByItsNameUntilItIsRenamed) {
    FailureFilterRecord record;
    Run(
        [&](QWidget* modal) {
            // Ticked before anything is typed: the note field is disabled while its box is
            // cleared, and a disabled widget takes no keys.
            Check(modal, IDC_FAILURE_ON, true);
            Check(modal, IDC_NOTE_ON, true);
            Check(modal, IDC_SOURCE_NOTE, true);
            auto* failure = Item<QComboBox>(modal, IDC_FAILURE);
            // Looked up by text because the position depends on the collator's order.
            failure->setCurrentIndex(failure->findText(QStringLiteral("Oil whirl")));
            QTest::keyClicks(Item<QLineEdit>(modal, IDC_NOTE), QStringLiteral("bearing"));
        },
        &record);
    EXPECT_EQ(record.failureCode, 2);
    EXPECT_EQ(record.failureText, QStringLiteral("Oil whirl"));
    EXPECT_EQ(record.noteText, QStringLiteral("bearing"));
    EXPECT_EQ(record.noteOn, 1);
    EXPECT_EQ(GetFailureFilterState().failureText, QStringLiteral("Oil whirl"));

    QString shown, note;
    Run([&](QWidget* modal) {
        shown = Item<QComboBox>(modal, IDC_FAILURE)->currentText();
        note = Item<QLineEdit>(modal, IDC_NOTE)->text();
    });
    EXPECT_EQ(shown, QStringLiteral("Oil whirl"));
    EXPECT_EQ(note, QStringLiteral("bearing"));

    // Renamed behind the program's back: the remembered name is no entry any more.
    m_File.Sql(QStringLiteral("UPDATE Tbl_User_Failure SET Name = 'Oil whip' WHERE Name = 'Oil whirl';"));
    QStringList failures;
    Run([&](QWidget* modal) {
        shown = Item<QComboBox>(modal, IDC_FAILURE)->currentText();
        failures = FailureFilterDlgTexts(Item<QComboBox>(modal, IDC_FAILURE));
    });
    EXPECT_TRUE(failures.contains(QStringLiteral("Oil whip")));
    EXPECT_EQ(shown, QStringLiteral("None"));
}

TEST_F(FailureFilterTest, ABuiltInKindByCodeATypedTextIsNoEntryAndCancelKeepsTheSettings) {
    FailureFilterRecord record;
    Run(
        [&](QWidget* modal) {
            Check(modal, IDC_FAILURE_ON, true);
            Check(modal, IDC_SOURCE_NOTE, false);
            auto* failure = Item<QComboBox>(modal, IDC_FAILURE);
            failure->setCurrentIndex(failure->findText(QStringLiteral("Misalignment")));
        },
        &record);
    EXPECT_EQ(record.failureCode, 5);
    EXPECT_EQ(GetFailureFilterState().failureCode, 5);
    // A built-in kind is remembered by its code alone. A user failure, as in the test above, is
    // remembered by its name.
    EXPECT_TRUE(GetFailureFilterState().failureText.isEmpty());

    // Edited and cancelled: the next opening shows the settings of the last OK.
    const int cancelled = Run([&](QWidget* modal) {
        Check(modal, IDC_FAILURE_ON, false);
        Check(modal, IDC_SOURCE_NOTE, true);
        QTest::mouseClick(Item<QPushButton>(modal, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, IDCANCEL);
    QString shown;
    // Both start at the wrong value, so the checks below prove that the reopened dialog was read.
    bool failureOn = false, noteSource = true;
    Run(
        [&](QWidget* modal) {
            shown = Item<QComboBox>(modal, IDC_FAILURE)->currentText();
            failureOn = Item<QCheckBox>(modal, IDC_FAILURE_ON)->isChecked();
            noteSource = Item<QCheckBox>(modal, IDC_SOURCE_NOTE)->isChecked();
            // The shown state is read before this typing, which replaces "Misalignment" with a
            // text that is in no list. The record then carries the text itself with code -1.
            FailureFilterDlgTypeInto(Item<QComboBox>(modal, IDC_FAILURE), QStringLiteral("Cavitation"));
        },
        &record);
    EXPECT_EQ(shown, QStringLiteral("Misalignment"));
    EXPECT_TRUE(failureOn);
    EXPECT_FALSE(noteSource);
    EXPECT_EQ(record.failureCode, -1);
    EXPECT_EQ(record.failureText, QStringLiteral("Cavitation"));
}

TEST_F(FailureFilterTest, WithoutADatabaseTheListsStayEmptyAndASourceIsStillRequired) {
    CMyTree empty;
    BoxSeen box;
    QString caption;
    // Starts at -1 so that a count of 0 can only come from the dialog.
    int failures = -1;
    FailureFilterRecord record;
    Run(
        [&](QWidget* modal) {
            caption = modal->windowTitle();
            failures = Item<QComboBox>(modal, IDC_FAILURE)->count();
            Check(modal, IDC_SOURCE_DELVAN, false);
            Check(modal, IDC_SOURCE_NOTE, false);
            AnswerNextBox(box, modal);
            PressOk(modal);
            // The warning has been answered and the dialog is still open. One source is enough for
            // the OK that Run presses, and Delvan alone gives 2.
            Check(modal, IDC_SOURCE_DELVAN, true);
        },
        &record, &empty);
    EXPECT_EQ(caption, QStringLiteral("Failures Report"));
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(box.shown);
    // An empty list has no entry to select, so the code is the same -1 as for a text that is no
    // entry.
    EXPECT_EQ(record.failureCode, -1);
    EXPECT_EQ(record.sources, 2);
}

} // namespace
