// The advisor dialog and its start, offscreen: the date choice, the offer to continue, the
// buttons and the cursor through the run's phases, the report box, the layout and the end of
// the dialog while the run waits or analyses.
#include "AdvisorDlgSupport.h"

#include "controls/PellanSpeedDlg.h"
#include "core/gui/ClipboardUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPellan.h"
#include "settings/AiSettings.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace advisortest {
namespace {

using modaltest::Item;

// Each case clicks its radio buttons in order, checks which picker is enabled, confirms with OK
// and then reads the choice. Mode 0 comes with a zeroed date, mode 1 with the date of the "before"
// picker and mode 2 with that of the "exact" one.
TEST_F(AdvisorDlgTest, DateDialogGivesTheModeAndTheDate) {
    struct Case {
        const char* name;
        std::vector<int> clicks;
        bool setDate;
        int expectMode;
        // A picker is enabled only while its own radio button is checked, so at most one of the
        // two is true in a case.
        bool beforeEnabled, exactEnabled;
    };
    const std::vector<Case> cases = {
        {"OK at once", {}, false, 0, false, false},
        {"2019, then 2017", {DateEditDlg::IDC_EXACT, DateEditDlg::IDC_LAST}, false, 0, false, false},
        {"2018 with a date", {DateEditDlg::IDC_BEFORE}, true, 1, true, false},
        {"2019 with a date", {DateEditDlg::IDC_EXACT}, true, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateEditDlg dlg(&host.window);
        // The checks inside the callback count for nothing if it is not called, so the flag proves
        // afterwards that it ran to the click on OK.
        bool probed = false;
        // The callback has to be set up before DoModal, which returns only after the dialog has
        // been closed.
        modaltest::WhenModalOf<DateEditDlg>([&](DateEditDlg* d) {
            EXPECT_EQ(d->windowTitle(), g_strPellan.DateDlgCaption);
            EXPECT_TRUE(Item<QRadioButton>(d, DateEditDlg::IDC_LAST)->isChecked());
            // The order matters: "2019, then 2017" enables the exact picker first and must end
            // with both disabled and mode 0 again.
            for (int id : c.clicks)
                modaltest::ClickIndicator(Item<QRadioButton>(d, id));
            auto* before = Item<QDateEdit>(d, DateEditDlg::IDC_BEFORE_DATE);
            auto* exact = Item<QDateEdit>(d, DateEditDlg::IDC_EXACT_DATE);
            EXPECT_EQ(before->isEnabled(), c.beforeEnabled);
            EXPECT_EQ(exact->isEnabled(), c.exactEnabled);
            // The date goes into the picker that belongs to the expected mode, which the clicks
            // above have just enabled.
            if (c.setDate)
                (c.expectMode == 1 ? before : exact)->setDate(QDate(2024, 5, 9));
            probed = true;
            QTest::mouseClick(Button(d, platform::ui::IDOK), Qt::LeftButton);
        });
        EXPECT_EQ(dlg.DoModal(), platform::ui::IDOK);
        EXPECT_TRUE(probed);
        const AdvisorDateChoice choice = dlg.GetChoice();
        EXPECT_EQ(choice.mode, c.expectMode);
        if (c.setDate) {
            EXPECT_EQ(choice.date.wYear, 2024);
            EXPECT_EQ(choice.date.wMonth, 5);
            EXPECT_EQ(choice.date.wDay, 9);
        } else {
            // Without a date the fields stay zero, so a caller can't mistake the date shown in a
            // disabled picker for a chosen one.
            EXPECT_EQ(choice.date.wYear, 0);
            EXPECT_EQ(choice.date.wDay, 0);
        }
    }
}

// Each picker shows its whole date at the dialog's font and stays inside the dialog's right
// margin; the dialog widens with them.
TEST_F(AdvisorDlgTest, DateDialogPickersShowTheirWholeDate) {
    DateEditDlg dlg(&host.window);
    bool probed = false;
    modaltest::WhenModalOf<DateEditDlg>([&](DateEditDlg* d) {
        for (int id : {DateEditDlg::IDC_BEFORE_DATE, DateEditDlg::IDC_EXACT_DATE}) {
            auto* picker = Item<QDateEdit>(d, id);
            EXPECT_GE(picker->width(), picker->sizeHint().width()) << id;
            // The left edge of the first radio button serves as the margin on the right too: in a
            // dialog 300 wide with the button at x 12, a picker may reach x 288 at most.
            EXPECT_LE(picker->geometry().right(), d->width() - Item<QRadioButton>(d, DateEditDlg::IDC_LAST)->x())
                << id;
        }
        // Saving a picture does not create missing folders, so the folder is made first. The
        // picture is for looking at; no check depends on it.
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        d->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/advisor-date-dialog.png"));
        probed = true;
        QTest::mouseClick(Button(d, platform::ui::IDCANCEL), Qt::LeftButton);
    });
    dlg.DoModal();
    EXPECT_TRUE(probed);
}

// Both ways out of the date dialog must end StartAdvisor without an advisor dialog. As its absence
// is what is tested, a second poll watches for it all the while.
TEST_F(AdvisorDlgTest, CancelAndEscOfTheDateDialogOpenNoAdvisor) {
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        bool advisorShown = false;
        // If the advisor does open, it is recorded and closed at once, so StartAdvisor returns and
        // the check below fails instead of the test hanging.
        QPointer<QTimer> advisorPoll = modaltest::WhenModalOf<CAdvisorDlg>([&](CAdvisorDlg* d) {
            advisorShown = true;
            d->reject();
        });
        modaltest::WhenModalOf<DateEditDlg>([esc](DateEditDlg* d) {
            if (esc)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                QTest::mouseClick(Button(d, platform::ui::IDCANCEL), Qt::LeftButton);
        });
        StartAdvisor(host, {AddMachine(QStringLiteral("M"))});
        EXPECT_FALSE(advisorShown);
        // The poll has seen no advisor and would go on waiting, with a reference to a variable
        // that ends with this round. The QPointer is null if the timer is already gone, and
        // deleting null does nothing.
        delete advisorPoll.data();
    }
}

// The list of remembered ids decides what StartAdvisor shows first. Without one the date dialog
// comes at once; with one a question comes before it, where Cancel stops and keeps the list, No
// empties it and goes on, and Yes keeps it and selects the remembered machines in the tree.
TEST_F(AdvisorDlgTest, PendingMachinesAreOfferedAgain) {
    CBranch* a = AddMachine(QStringLiteral("A"));
    CBranch* b = AddMachine(QStringLiteral("B"));
    CBranch* folder = AddBranch(m_Root, BRANCH_GENERAL, QStringLiteral("Folder"));
    const QString name = m_Db->GetName();
    // Answering No empties the list, so each case fills it anew. Of the four ids, one belongs to
    // no item and one to a plain folder; Yes must drop both and keep the order of the rest, which
    // gives B, then A.
    auto remember = [&] {
        AdvisorPending::Clear(name);
        for (int32_t id : {b->GetId(), 987654, folder->GetId(), a->GetId()})
            AdvisorPending::Append(name, id);
    };
    {
        SCOPED_TRACE("none remembered: the date dialog first");
        bool dateFirst = false;
        // This hook takes whichever modal window comes first, so a question shown by mistake would
        // be caught as not being the date dialog.
        modaltest::WhenModal([&](QWidget* modal) {
            dateFirst = qobject_cast<DateEditDlg*>(modal) != nullptr;
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        StartAdvisor(host, {a});
        EXPECT_TRUE(dateFirst);
    }
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        bool dateShown;
        bool emptied;
        bool selects;
    };
    for (const Case& c : std::vector<Case>{{"Cancel", QMessageBox::Cancel, false, false, false},
                                           {"No", QMessageBox::No, true, true, false},
                                           {"Yes", QMessageBox::Yes, true, false, true}}) {
        SCOPED_TRACE(c.name);
        remember();
        // The host outlives the cases, so what it recorded in the previous one is cleared before
        // the next.
        host.selected.clear();
        host.selectCalls = 0;
        modaltest::BoxSeen seen;
        bool dateShown = false;
        // The steps answer the modal windows in the order they open. After Cancel no second window
        // follows, the date step is not reached and dateShown stays false. Declared after the
        // variables its steps refer to, the object is also destroyed before them.
        modaltest::ModalSteps steps({[&](QWidget* box) {
                                         seen.shown = true;
                                         seen.text = qobject_cast<QMessageBox*>(box)->text();
                                         seen.caption = box->windowTitle();
                                         qobject_cast<QMessageBox*>(box)->button(c.answer)->click();
                                     },
                                     [&](QWidget* date) {
                                         dateShown = qobject_cast<DateEditDlg*>(date) != nullptr;
                                         QTest::keyClick(date, Qt::Key_Escape);
                                     }});
        StartAdvisor(host, {a});
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, g_strPellan.ContinueInteruptedAnalysis);
        EXPECT_EQ(seen.caption, g_strCommon.Title);
        EXPECT_EQ(dateShown, c.dateShown);
        // After Yes the date dialog is left with Esc, so no run has started and the ids must still
        // be there for the next offer.
        EXPECT_EQ(AdvisorPending::Get(name).empty(), c.emptied);
        EXPECT_EQ(host.selectCalls, c.selects ? 1 : 0);
        if (c.selects) {
            EXPECT_EQ(host.selected, (std::vector<I_DB_TreeItem*>{b, a}));
        }
    }
}

// The only remembered id has no item in the database. Answering Yes still leads through the date
// dialog to the advisor, which must finish its check with nothing to analyse.
TEST_F(AdvisorDlgTest, RememberedMachinesThatAreGoneLeaveNothingToAnalyse) {
    AdvisorPending::Append(m_Db->GetName(), 987654);
    QString report;
    // Starts with the value the test does not expect, so a third step that is never reached can't
    // pass for a hidden button.
    bool continueVisible = true;
    QString closeText;
    modaltest::ModalSteps steps(
        {[](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); },
         [](QWidget* date) { QTest::mouseClick(Button(date, platform::ui::IDOK), Qt::LeftButton); },
         [&](QWidget* dlg) {
             // Continue vanishing shows that the check has found nothing; the wait after it lets
             // the run reach the point where Close may be clicked.
             ASSERT_TRUE(
                 QTest::qWaitFor([dlg] { return !Button(dlg, kAdvisorContinue)->isVisible(); }, 30000));
             ASSERT_TRUE(WaitCloseEnabled(dlg));
             report = static_cast<CAdvisorDlg*>(dlg)->GetReportText();
             continueVisible = Button(dlg, kAdvisorContinue)->isVisible();
             closeText = Button(dlg, kAdvisorClose)->text();
             QTest::mouseClick(Button(dlg, kAdvisorClose), Qt::LeftButton);
         }});
    StartAdvisor(host, {AddMachine(QStringLiteral("Other"))});
    // All three windows, the question, the date dialog and the advisor, must have come and been
    // answered.
    EXPECT_EQ(steps.done, 3u);
    EXPECT_EQ(report, g_strPellan.Advisor_CheckingParameters + QStringLiteral("\r\n"));
    EXPECT_FALSE(continueVisible);
    // The button reads Cancel here, as no analysis has taken place; after one it reads Close.
    EXPECT_EQ(closeText, g_strCommon.Cancel);
}

// The line with the settings must open the report at level 0 and be absent at 1 and 2. The ini
// file is rewritten before each dialog is built and holds nothing but the level, so the other
// numbers in the line do not come from it.
TEST_F(AdvisorDlgTest, SettingsLineShowsOnlyAtTheDetailedLogLevel) {
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        WritePellanIni(QByteArray("[setup]\r\nloglevel=") + QByteArray::number(level) + "\r\n");
        CAdvisorDlg dlg(m_Db.get(), {AddMachine(QStringLiteral("Empty"))}, {}, &host.window);
        QString report;
        RunDialog(dlg, [&](CAdvisorDlg* d) {
            // The machine has no points, so the run ends by itself with Continue hidden, and the
            // report is complete enough to compare.
            ASSERT_TRUE(QTest::qWaitFor([d] { return !Button(d, kAdvisorContinue)->isVisible(); }, 30000));
            report = d->GetReportText();
            d->reject();
        });
        const QString line = QStringLiteral(
            "DBG LogLevel:0, PrevOlderThanDays:14, SpeedTolerHz:5, Harmonics:5, TrendReport:0\r\n");
        if (level == 0)
            EXPECT_TRUE(report.startsWith(line)) << report.toStdString();
        else
            EXPECT_FALSE(report.contains(QStringLiteral("DBG "))) << report.toStdString();
    }
}

// The state of Continue, Close and Edit and the cursor.
struct Phase {
    bool contVisible, contEnabled;
    QString contText;
    bool closeEnabled;
    QString closeText;
    bool editVisible;
    Qt::CursorShape cursor;
};
// The values are in the order of the fields of Phase. The cursor is read from Edit, a child
// control, even while that button is hidden; the dialog's own cursor needs a separate check.
Phase Probe(CAdvisorDlg* d) {
    return {Button(d, kAdvisorContinue)->isVisible(), Button(d, kAdvisorContinue)->isEnabled(),
            Button(d, kAdvisorContinue)->text(),      Button(d, kAdvisorClose)->isEnabled(),
            Button(d, kAdvisorClose)->text(),         Button(d, kAdvisorEdit)->isVisible(),
            Button(d, kAdvisorEdit)->cursor().shape()};
}
// The state and caption of Continue are compared only when it should be visible, so the phases
// that hide it can leave both blank.
void ExpectPhase(const Phase& seen, const Phase& want) {
    EXPECT_EQ(seen.contVisible, want.contVisible);
    if (want.contVisible) {
        EXPECT_EQ(seen.contEnabled, want.contEnabled);
        EXPECT_EQ(seen.contText, want.contText);
    }
    EXPECT_EQ(seen.closeEnabled, want.closeEnabled);
    EXPECT_EQ(seen.closeText, want.closeText);
    EXPECT_EQ(seen.editVisible, want.editVisible);
    EXPECT_EQ(seen.cursor, want.cursor);
}

// Takes one dialog for each situation through its phases and compares the controls: a decision
// with remarks, a decision with limits missing, the end of an analysis, nothing to analyse, and
// the analysis while the speed dialog is open.
TEST_F(AdvisorDlgTest, ButtonsAndCursorFollowThePhases) {
    CBranch* remarks = AddMachine(QStringLiteral("Remarks"));
    // ReadyPoint sets limits that give no remark, so the call around it has to come second to
    // replace them: 1, 9, 1, 2 lead to a remark, and the four zeros further down count as missing
    // limits.
    SetLimits(ReadyPoint(remarks, QStringLiteral("P1")), 1, 9, 1, 2);
    CBranch* noLimits = AddMachine(QStringLiteral("NoLimits"));
    SetLimits(ReadyPoint(noLimits, QStringLiteral("P1")), 0, 0, 0, 0);
    const Phase deciding{true, true, g_strPellan.Continue, true, g_strCommon.Cancel, false, Qt::ArrowCursor};
    // Edit is offered only when limits are missing; in all else this phase equals the one above
    // it.
    const Phase missing{true, true, g_strPellan.Continue, true, g_strCommon.Cancel, true, Qt::ArrowCursor};
    const Phase done{false, false, {}, true, g_strPellan.Close, false, Qt::ArrowCursor};
    const Phase nothing{false, false, {}, true, g_strCommon.Cancel, false, Qt::ArrowCursor};
    struct Case {
        const char* name;
        CBranch* machine;
        Phase decision;
    };
    for (const Case& c :
         std::vector<Case>{{"remarks", remarks, deciding}, {"limits missing", noLimits, missing}}) {
        SCOPED_TRACE(c.name);
        CAdvisorDlg dlg(m_Db.get(), {c.machine}, {}, &host.window);
        RunDialog(dlg, [&](CAdvisorDlg* d) {
            ASSERT_TRUE(WaitCloseEnabled(d));
            ExpectPhase(Probe(d), c.decision);
            EXPECT_EQ(d->cursor().shape(), Qt::ArrowCursor);
            QTest::mouseClick(Button(d, kAdvisorContinue), Qt::LeftButton);
            // While the run waits for the decision the button reads Cancel, so its change to Close
            // marks that the analysis has gone past that point.
            ASSERT_TRUE(QTest::qWaitFor([d] { return Button(d, kAdvisorClose)->text() == g_strPellan.Close; },
                                        60000));
            ExpectPhase(Probe(d), done);
            // The analysis starts the report afresh: its heading is the first text, no longer the
            // lines of the check.
            EXPECT_TRUE(d->GetReportText().startsWith(g_strPellan.Advisor_Analysis));
            d->reject();
        });
    }
    {
        SCOPED_TRACE("nothing to analyse");
        CAdvisorDlg dlg(m_Db.get(), {AddMachine(QStringLiteral("Empty"))}, {}, &host.window);
        RunDialog(dlg, [&](CAdvisorDlg* d) {
            ASSERT_TRUE(QTest::qWaitFor([d] { return !Button(d, kAdvisorContinue)->isVisible(); }, 30000));
            ASSERT_TRUE(WaitCloseEnabled(d));
            ExpectPhase(Probe(d), nothing);
            d->reject();
        });
    }
    {
        SCOPED_TRACE("analysis, while the speed dialog asks");
        CBranch* noSpeed = AddMachine(QStringLiteral("NoSpeed"));
        // DBL_MAX stands for an unknown speed. ReadyPoint gives it to the readings and the
        // reference spectra alike, which makes the analysis ask.
        ReadyPoint(noSpeed, QStringLiteral("P1"), DBL_MAX);
        CAdvisorDlg dlg(m_Db.get(), {noSpeed}, {}, &host.window);
        bool asked = false;
        // Each speed dialog is answered from its own turn of the event loop, never from inside
        // the action, which the dialog's loop would have to unwind first.
        QTimer answer;
        // Counts the speed dialogs that were dismissed; the analysis of this machine must ask
        // exactly twice.
        int answered = 0;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (CPellan_Speed* speed = dlg.GetSpeedDialog(); speed && speed->isVisible()) {
                // The controls are checked at the first question only. Continue and Close are
                // disabled and Edit is hidden as in any analysis, but the cursor is the arrow,
                // because the user has to answer.
                if (answered++ == 0) {
                    asked = true;
                    EXPECT_FALSE(Button(&dlg, kAdvisorContinue)->isEnabled());
                    EXPECT_FALSE(Button(&dlg, kAdvisorClose)->isEnabled());
                    EXPECT_FALSE(Button(&dlg, kAdvisorEdit)->isVisible());
                    EXPECT_EQ(Button(&dlg, kAdvisorClose)->cursor().shape(), Qt::ArrowCursor);
                }
                speed->reject();
            } else if (dlg.isVisible() && Button(&dlg, kAdvisorClose)->text() == g_strPellan.Close &&
                       (answered == 2 || waited.elapsed() > 60000)) {
                // Close reads "Close" before the analysis asks too: the end is after both answers.
                dlg.reject();
            }
        });
        // Started before Run, which blocks; the timer then fires in the dialog's event loop and
        // also in that of the speed dialog on top of it.
        answer.start(10);
        dlg.Run();
        EXPECT_EQ(answered, 2);
        EXPECT_TRUE(asked);
    }
}

// The phases that pass too quickly for a poll (after the dialog's start, the checking and the
// analysis): the dialog records the controls' state after every change of them from the end of
// its start on, on the GUI thread where the changes happen.
class PhaseRecordingDlg : public CAdvisorDlg {
public:
    using CAdvisorDlg::CAdvisorDlg;
    // Grows on the GUI thread while the dialog runs; the test reads it after Run has returned. The
    // first entry is the state at the end of the dialog's start.
    std::vector<Phase> phases;

protected:
    // The base class comes first, so the controls exist and have their starting state when the
    // first phase is taken. The filters follow after that, which keeps the changes made during the
    // start out of the record. Children created later are not watched.
    bool OnInitDialog() override {
        const bool ok = CAdvisorDlg::OnInitDialog();
        phases.push_back(Now());
        installEventFilter(this);
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
        return ok;
    }
    // One change in the dialog can raise several of these events, and each adds a full snapshot.
    // The record therefore holds repeated and half-changed states, and it has to be searched for a
    // phase, not compared entry by entry.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::EnabledChange:
        case QEvent::CursorChange:
        // The events to the parent come even while the dialog itself is not on screen, which fits
        // the visibility that Now reads.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            phases.push_back(Now());
            break;
        default:
            break;
        }
        return CAdvisorDlg::eventFilter(watched, event);
    }

private:
    // Visibility within the dialog, which has not shown yet at the start; the cursor shared by
    // the dialog, its buttons and the report, or CustomCursor while they differ.
    Phase Now() {
        QPushButton* cont = Button(this, kAdvisorContinue);
        QPushButton* close = Button(this, kAdvisorClose);
        QPushButton* edit = Button(this, kAdvisorEdit);
        Qt::CursorShape shape = cursor().shape();
        // Cursors are changed one widget after another. A snapshot taken between two changes gets
        // CustomCursor, which no expected phase uses, so only a cursor that all of them share can
        // match.
        for (QWidget* w : std::initializer_list<QWidget*>{cont, close, edit, Button(this, IDC_CHAT),
                                                          Button(this, IDC_COPY), Report(this)})
            if (w->cursor().shape() != shape)
                shape = Qt::CustomCursor;
        return {cont->isVisibleTo(this), cont->isEnabled(),       cont->text(), close->isEnabled(),
                close->text(),           edit->isVisibleTo(this), shape};
    }
};

// Continue hidden and Close free: after the analysis, or with nothing to analyse.
bool RunEnded(CAdvisorDlg* d) {
    // The dialog's own visibility has to be part of the test: a child of a hidden dialog is not
    // visible either, so Continue would seem hidden before the dialog has shown. The busy state
    // and the speed dialog rule out a run that is still at work.
    return d->isVisible() && !d->IsBusy() && !d->GetSpeedDialog() &&
           !Button(d, kAdvisorContinue)->isVisible() && Button(d, kAdvisorClose)->isEnabled();
}

// Captions are left out, which is why the phases searched for have blank texts. Whether Continue
// is enabled matters only when both show it.
bool SameStates(const Phase& a, const Phase& b) {
    return a.contVisible == b.contVisible && (!a.contVisible || a.contEnabled == b.contEnabled) &&
           a.closeEnabled == b.closeEnabled && a.editVisible == b.editVisible && a.cursor == b.cursor;
}
// The index of the first recorded phase from `from` on with the states of `want`, or npos.
size_t FindPhase(const std::vector<Phase>& seen, size_t from, const Phase& want) {
    // A start at or past the end finds nothing and gives npos, so a caller may pass the index
    // after the last entry.
    for (size_t i = from; i < seen.size(); ++i)
        if (SameStates(seen[i], want))
            return i;
    return std::string::npos;
}

// Looks for the phases in the order they must come: the start, the busy check, the phase between,
// and a second busy phase exactly when an analysis follows. The deciding phase must appear even
// for the machine that passes without a click.
TEST_F(AdvisorDlgTest, ShortPhasesShowBusyAndDisabledButtons) {
    CBranch* ready = AddMachine(QStringLiteral("Ready"));
    ReadyPoint(ready, QStringLiteral("P1"));
    CBranch* remarks = AddMachine(QStringLiteral("Remarks"));
    SetLimits(ReadyPoint(remarks, QStringLiteral("P1")), 1, 9, 1, 2);
    // The start is the one phase compared with its captions, so both are filled in here; the three
    // below are searched for by their states alone.
    const Phase started{true, true, g_strPellan.Continue, true, g_strPellan.Close, true, Qt::ArrowCursor};
    const Phase busy{true, false, {}, false, {}, false, Qt::WaitCursor};
    const Phase deciding{true, true, {}, true, {}, false, Qt::ArrowCursor};
    const Phase nothing{false, false, {}, true, {}, false, Qt::ArrowCursor};
    struct Case {
        const char* name;
        CBranch* machine;
        // The phases between the checking and the analysis; none when nothing is analysed.
        std::vector<Phase> between;
        bool analyses;
    };
    const std::vector<Case> cases = {
        {"every point passes: the analysis at once", ready, {deciding}, true},
        {"remarks, then Continue", remarks, {deciding}, true},
        {"nothing to analyse", AddMachine(QStringLiteral("Empty")), {nothing}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhaseRecordingDlg dlg(m_Db.get(), {c.machine}, {}, &host.window);
        RunDialog(dlg, [&](CAdvisorDlg* d) {
            // Only the machine with remarks stops for a decision. The ready one goes on to the
            // analysis by itself, and the empty one ends without it.
            if (c.machine == remarks) {
                ASSERT_TRUE(WaitCloseEnabled(d));
                QTest::mouseClick(Button(d, kAdvisorContinue), Qt::LeftButton);
            }
            // The end: Continue hidden and Close free, after the analysis or without one.
            ASSERT_TRUE(QTest::qWaitFor([d] { return RunEnded(d); }, 60000));
            EXPECT_EQ(d->GetReportText().startsWith(g_strPellan.Advisor_Analysis), c.analyses);
            d->reject();
        });
        const std::vector<Phase>& seen = dlg.phases;
        ASSERT_FALSE(seen.empty());
        // The start, in full: the template's captions, the arrow, Edit shown.
        ExpectPhase(seen.front(), started);
        EXPECT_TRUE(seen.front().contVisible);
        // The search begins at 1 because entry 0 is the start, already compared above.
        const size_t checking = FindPhase(seen, 1, busy);
        ASSERT_NE(checking, std::string::npos) << "no checking phase";
        size_t at = checking;
        for (const Phase& p : c.between) {
            // Searching from the entry after the last hit checks the order and not just the
            // presence. With started, busy, deciding and busy at 0 to 3, checking is 1, at becomes
            // 2 and analysis is found at 3.
            at = FindPhase(seen, at + 1, p);
            ASSERT_NE(at, std::string::npos) << "no phase after the checking";
        }
        const size_t analysis = FindPhase(seen, at + 1, busy);
        // A machine with nothing to analyse must show no busy phase after its last one, so there
        // the search has to come back with npos.
        EXPECT_EQ(analysis != std::string::npos, c.analyses);
    }
}

// The speed dialog of the run answered through its list and its editor: the typed speed of
// the strongest velocity reading goes to the machine's velocity records and reference spectra
// by their speed factors; acceleration cells keep theirs.
TEST_F(AdvisorDlgTest, SpeedTypedIntoTheSpeedDialogReachesTheRecords) {
    // The typed numbers are read in the unit of the global setting, so it is set to Hz for this
    // test and put back after the run, before the checks.
    const k220::PhysicalUnit savedUnit = g_UserGlobalSettings.Speed;
    g_UserGlobalSettings.Speed = k220::UnitHz;
    CBranch* machine = AddMachine(QStringLiteral("NoSpeed"));
    struct Made {
        CDataCellSpec* cell;
        // The id of the newer of the two readings, whose speed is read back at the end.
        int32_t last;
        double factor; // 0 for an acceleration cell
    };
    std::vector<Made> made;
    auto point = [&](CBranch* parent, const QString& name, float scale, double factor) {
        CBranch* p = AddPoint(parent, name);
        SetLimits(p, 2.8, 7.1, 1.0, 2.0);
        std::vector<float> lines(1600, 0.02f);
        for (int k = 1; k <= 3; ++k)
            lines[size_t(25 * k)] = scale * 0.6f / float(k);
        CDataCellSpec* vel = Vel(p);
        for (CDataCellSpec* c : {vel, Acc(p)}) {
            // Stored without a speed, unlike in ReadyPoint, so that the run has to ask for it.
            Store(c, At(9, 8), lines);
            made.push_back({c, Store(c, At(9), lines), c == vel ? factor : 0});
            StoreReference(c, At(3, 1), lines);
        }
    };
    point(machine, QStringLiteral("P1"), 1.0f, 1.0);
    // The gear's factor of 2 is what the test expects on P2: its shaft turns twice as fast as the
    // one the typed speed belongs to.
    point(AddGear(machine, QStringLiteral("Gear"), 2.0), QStringLiteral("P2"), 0.5f, 2.0);

    CAdvisorDlg dlg(m_Db.get(), {machine}, {}, &host.window);
    QStringList captions;
    // Two different speeds, one for the readings and one for the references, so that a mix-up
    // between them would show in the records.
    const QStringList typed = {QStringLiteral("25"), QStringLiteral("20")};
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        CPellan_Speed* speed = dlg.GetSpeedDialog();
        // While the editor is open the timer does nothing, so a tick that arrives during the
        // typing can't start a second answer on top of the first.
        if (speed && speed->isVisible() && !speed->IsEditing()) {
            auto* list = modaltest::Item<QListWidget>(speed, 1001);
            captions << speed->windowTitle();
            // The caption is already added, so the first dialog takes entry 0. A third dialog
            // would find no entry and get 20, and the count of captions then fails the test.
            const QString text = typed.value(captions.size() - 1, QStringLiteral("20"));
            // "User" opens the editor; the typed speed becomes the selected entry.
            list->setCurrentRow(list->count() - 2);
            QTest::mouseClick(Button(speed, platform::ui::IDOK), Qt::LeftButton);
            ASSERT_TRUE(speed->IsEditing());
            // The selection makes the typed text replace what the editor holds instead of adding
            // to it.
            speed->GetEditor()->selectAll();
            QTest::keyClicks(speed->GetEditor(), text);
            QTest::keyClick(speed->GetEditor(), Qt::Key_Return);
            EXPECT_EQ(list->currentItem()->text(), text + QStringLiteral(" Hz"));
            // The first OK only opened the editor; this second one confirms the speed and lets the
            // run go on.
            QTest::mouseClick(Button(speed, platform::ui::IDOK), Qt::LeftButton);
        } else if (RunEnded(&dlg)) {
            dlg.reject();
        }
    });
    answer.start(10);
    dlg.Run();
    g_UserGlobalSettings.Speed = savedUnit;
    EXPECT_EQ(captions.size(), 2) << captions.join(u'|').toStdString();
    // The actual reading is asked about first and the reference second, which is the order of the
    // typed speeds.
    EXPECT_TRUE(captions[0].endsWith(QStringLiteral("Actual reading"))) << captions[0].toStdString();
    EXPECT_TRUE(captions[1].endsWith(QStringLiteral("Reference reading"))) << captions[1].toStdString();
    for (const Made& m : made) {
        SCOPED_TRACE(m.cell->GetName().toStdString() + " factor " + std::to_string(m.factor));
        std::unique_ptr<RefSpec> ref;
        ASSERT_TRUE(m.cell->LoadRefSpec(ref) && ref);
        if (m.factor > 0) {
            // 25 typed gives 25 on P1 and 50 on P2; for the references 20 gives 20 and 40.
            EXPECT_DOUBLE_EQ(RecordSpeed(m.cell, m.last), 25.0 * m.factor);
            EXPECT_DOUBLE_EQ(ref->SpeedHz, 20.0 * m.factor);
        } else {
            // Acceleration cells must still hold DBL_MAX, the mark of an unknown speed, in the
            // record and in the reference.
            EXPECT_EQ(RecordSpeed(m.cell, m.last), DBL_MAX);
            EXPECT_EQ(ref->SpeedHz, DBL_MAX);
        }
    }
}

// Works on one dialog that waits for a decision: Enter in the report box, then the copy button,
// then a change of size. The steps build on each other, since the copied text already contains the
// line added by Enter.
TEST_F(AdvisorDlgTest, ReportTakesEnterCopiesWithCrLfAndFollowsTheSize) {
    CBranch* remarks = AddMachine(QStringLiteral("Remarks"));
    SetLimits(ReadyPoint(remarks, QStringLiteral("P1")), 1, 9, 1, 2);
    CAdvisorDlg dlg(m_Db.get(), {remarks}, {}, &host.window);
    RunDialog(dlg, [&](CAdvisorDlg* d) {
        ASSERT_TRUE(WaitCloseEnabled(d));
        QPlainTextEdit* report = Report(d);
        const QString before = d->GetReportText();
        report->setFocus();
        QTextCursor cursor = report->textCursor();
        // At the start of the text the new line stands before everything else, so the expected
        // report is simply a line break followed by the old text.
        cursor.movePosition(QTextCursor::Start);
        report->setTextCursor(cursor);
        QTest::keyClick(report, Qt::Key_Return);
        // Gives a click on Continue that Enter might have set off the time to take effect; the two
        // checks below would then see the analysis.
        QTest::qWait(50);
        EXPECT_EQ(d->GetReportText(), QStringLiteral("\r\n") + before);
        EXPECT_EQ(Button(d, kAdvisorContinue)->text(), g_strPellan.Continue);
        EXPECT_FALSE(d->GetReportText().contains(g_strPellan.Advisor_Analysis));

        QTest::mouseClick(Button(d, CAdvisorDlg::IDC_COPY), Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_EQ(copied, d->GetReportText());
        EXPECT_TRUE(
            copied.contains(QStringLiteral("\r\n") + g_strPellan.LimitsWarning + QStringLiteral("\r\n")));
        // Finds a line feed whose preceding character is no carriage return, so a single bare line
        // end anywhere after the first character fails.
        EXPECT_FALSE(copied.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

        // Margins and the buttons' distances to their edges stay.
        auto layout = [d] {
            // Entry 0 is the report's left and top margin, entry 1 its right and bottom one. Then
            // come three buttons measured from the right and bottom edges, and two from the left
            // and bottom edges.
            std::vector<QPoint> v;
            const QRect r = Report(d)->geometry();
            v.push_back(r.topLeft());
            v.push_back(QPoint(d->width() - (r.x() + r.width()), d->height() - (r.y() + r.height())));
            for (int id : {kAdvisorContinue, kAdvisorClose, kAdvisorEdit})
                v.push_back(QPoint(d->width() - Button(d, id)->x(), d->height() - Button(d, id)->y()));
            for (int id : {CAdvisorDlg::IDC_CHAT, CAdvisorDlg::IDC_COPY})
                v.push_back(QPoint(Button(d, id)->x(), d->height() - Button(d, id)->y()));
            return v;
        };
        const std::vector<QPoint> start = layout();
        const QSize size = d->size();
        d->resize(size.width() + 211, size.height() + 97);
        // Waits for the new width before measuring, as a window may get its size only after the
        // call has returned.
        EXPECT_TRUE(QTest::qWaitFor([d, size] { return d->width() == size.width() + 211; }, 5000));
        EXPECT_EQ(layout(), start);
        // With margins of 10 on both sides, a dialog that grows from 400 to 611 must have a report
        // 591 wide.
        EXPECT_EQ(Report(d)->width(), d->width() - start[0].x() - start[1].x());
        d->reject();
    });
}

// The chat button must be enabled exactly when the ini file says so. The file is written before
// the dialog is built, and the button is read as soon as the dialog shows.
TEST_F(AdvisorDlgTest, ChatFollowsTheAssistantSetting) {
    // ai.ini of this test alone, not beside the test program where other tests look for it.
    const testsupport::ScopedProgramFolder programFolder;
    for (int enabled : {0, 1}) {
        SCOPED_TRACE(enabled);
        ASSERT_TRUE(testsupport::WriteBytes(GetAiIniPath(), QByteArray("[ai]\r\nenabled=") +
                                                                QByteArray::number(enabled) + "\r\n"));
        // The setting is kept after it has been read, so it is dropped here; otherwise the second
        // round would go by the file of the first.
        ResetAiEnabledKept();
        CAdvisorDlg dlg(m_Db.get(), {AddMachine(QStringLiteral("Empty"))}, {}, &host.window);
        // Starts as the opposite of what is expected, so the check fails if the action is not run.
        bool chatEnabled = !enabled;
        RunDialog(dlg, [&](CAdvisorDlg* d) {
            chatEnabled = Button(d, CAdvisorDlg::IDC_CHAT)->isEnabled();
            d->reject();
        });
        EXPECT_EQ(chatEnabled, enabled == 1);
    }
    // Drops the value read from this test's own file, so later tests don't go by it.
    ResetAiEnabledKept();
}

// Of two machines only the one without limits may go to the properties, but both must stay
// remembered: Edit leaves the advisor before the analysis, and the next start has to offer the
// whole selection again.
TEST_F(AdvisorDlgTest, EditSendsTheMachinesWithMissingLimitsToTheProperties) {
    CBranch* ready = AddMachine(QStringLiteral("Ready"));
    ReadyPoint(ready, QStringLiteral("P1"));
    CBranch* noLimits = AddMachine(QStringLiteral("NoLimits"));
    SetLimits(ReadyPoint(noLimits, QStringLiteral("P1")), 0, 0, 0, 0);
    modaltest::ModalSteps steps(
        {[](QWidget* date) { QTest::mouseClick(Button(date, platform::ui::IDOK), Qt::LeftButton); },
         [](QWidget* dlg) {
             ASSERT_TRUE(WaitCloseEnabled(dlg));
             EXPECT_TRUE(Button(dlg, kAdvisorEdit)->isVisible());
             QTest::mouseClick(Button(dlg, kAdvisorEdit), Qt::LeftButton);
         }});
    // Returns after Edit has closed the advisor, so the host's record can be checked right away.
    StartAdvisor(host, {ready, noLimits});
    EXPECT_EQ(steps.done, 2u);
    EXPECT_EQ(host.editCalls, 1);
    EXPECT_EQ(host.edited, std::vector<I_DB_TreeItem*>{noLimits});
    EXPECT_EQ(AdvisorPending::Get(m_Db->GetName()),
              (std::vector<int32_t>{ready->GetId(), noLimits->GetId()}));

    // The next start offers to continue with both.
    modaltest::ModalSteps again(
        {[](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); },
         [](QWidget* date) { QTest::keyClick(date, Qt::Key_Escape); }});
    // Only one machine is passed this time; that both are selected shows that they come from the
    // remembered list.
    StartAdvisor(host, {ready});
    EXPECT_EQ(again.done, 2u);
    EXPECT_EQ(host.selected, (std::vector<I_DB_TreeItem*>{ready, noLimits}));
}

// Closes the dialog by code in two states, while the run waits for a decision and while the speed
// dialog is open during the analysis. In both Run must return within five seconds, and the
// interrupted analysis must not have written a speed.
TEST_F(AdvisorDlgTest, EndingFromOutsideStopsTheRunInTime) {
    CBranch* noLimits = AddMachine(QStringLiteral("NoLimits"));
    SetLimits(ReadyPoint(noLimits, QStringLiteral("P1")), 0, 0, 0, 0);
    CBranch* noSpeed = AddMachine(QStringLiteral("NoSpeed"));
    CBranch* p = ReadyPoint(noSpeed, QStringLiteral("P1"), DBL_MAX);
    (void)p;
    struct Case {
        const char* name;
        CBranch* machine;
        bool atSpeedDialog;
    };
    for (const Case& c :
         std::vector<Case>{{"waiting for a decision", noLimits, false}, {"analysing", noSpeed, true}}) {
        SCOPED_TRACE(c.name);
        CAdvisorDlg dlg(m_Db.get(), {c.machine}, {}, &host.window);
        // Started right before the dialog is told to end and read after Run has returned, so it
        // covers the time the run needs to stop.
        QElapsedTimer clock;
        RunDialog(dlg, [&](CAdvisorDlg* d) {
            if (c.atSpeedDialog) {
                // The speed dialog runs a loop of its own inside whatever loop serves its request,
                // so a wait here could never return: a timer that its loop serves ends the run.
                auto* poll = new QTimer(d);
                QElapsedTimer waited;
                waited.start();
                // The running timer is copied into the callback and keeps its start time, while
                // the clock is taken by reference because the check after the run reads it.
                QObject::connect(poll, &QTimer::timeout, poll, [d, poll, waited, &clock] {
                    const bool asked = d->GetSpeedDialog() != nullptr;
                    // Gives up after 30 seconds: the check below then reports the missing
                    // question, and the dialog is ended all the same.
                    if (!asked && waited.elapsed() < 30000)
                        return;
                    EXPECT_TRUE(asked) << "the speed dialog was not asked";
                    poll->stop();
                    clock.start();
                    static_cast<QDialog*>(d)->done(platform::ui::IDCANCEL);
                });
                poll->start(10);
                return;
            }
            ASSERT_TRUE(WaitCloseEnabled(d));
            clock.start();
            static_cast<QDialog*>(d)->done(platform::ui::IDCANCEL);
        });
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // No speed reached the records of the machine whose run was ended.
    std::vector<CDataCell*> cells;
    // Goes through each record of the machine by the time index; all of them were stored without a
    // speed and must still be so.
    noSpeed->CollectCells(cells);
    for (CDataCell* cell : cells) {
        auto* spec = dynamic_cast<CDataCellSpec*>(cell);
        std::unique_ptr<DynRecordIndexEntry[]> headers;
        uint64_t count = 0;
        ASSERT_TRUE(spec->GetRecordIndexByTime(headers, count));
        for (uint64_t i = 0; i < count; ++i)
            EXPECT_EQ(RecordSpeed(spec, headers[i].Id), DBL_MAX);
    }
}

// When the worker does not start, the user must get an error box, and Run must return as if
// cancelled instead of showing a dialog whose run never begins.
TEST_F(AdvisorDlgTest, WorkerThatCannotStartEndsTheDialogWithAnError) {
    CAdvisorDlg::FailWorkerStartForTest() = true;
    CAdvisorDlg dlg(m_Db.get(), {AddMachine(QStringLiteral("M"))}, {}, &host.window);
    modaltest::BoxSeen seen;
    // Set up before Run, because the box is modal and would otherwise wait for an answer.
    modaltest::AnswerNextBox(seen, nullptr);
    EXPECT_EQ(dlg.Run(), platform::ui::IDCANCEL);
    // The switch is shared by all advisor dialogs and has to be off again, or the dialogs of later
    // tests would fail to start too.
    CAdvisorDlg::FailWorkerStartForTest() = false;
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.text.isEmpty());
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

} // namespace
} // namespace advisortest
