// Long jobs under the progress dialog: the worker on its own thread, what it reports as the
// dialog shows it, cancelling, the keys that cannot close it, and its message boxes.
#include "app/dbtools/ProgressDlg.h"
#include "ModalDriver.h"
#include "app/MainFrame.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/ui/App.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace platform::ui;

namespace {

// A job that runs the test's function on the worker thread, with the CProgress it belongs to.
struct Job {
    CProgress owner;
    std::function<void(Job&)> body;
    // A default-constructed id stands for no thread, so the field tells whether RunBody ever ran.
    // The worker writes it and the test reads it after Run has returned.
    std::thread::id workerThread;
};

// Entry point of every run in these tests. The worker gets its Job back through userData, so the
// Job has to outlive the run; the tests keep it on the stack across the blocking Run call.
void RunBody(ProgressJob* job) {
    auto* self = static_cast<Job*>(job->userData);
    // Recorded before the body, so a job without a body still leaves proof that the worker ran.
    self->workerThread = std::this_thread::get_id();
    // Calling an empty std::function throws, and some runs here have no body on purpose.
    if (self->body)
        self->body(*self);
}

// The open dialog, found from the GUI thread while the job runs.
CProgressDlg* OpenDialog() {
    // The cast gives null when no modal window is up, and also when the topmost one is something
    // else, such as a message box over the dialog.
    return dynamic_cast<CProgressDlg*>(QApplication::activeModalWidget());
}

// Waits on the worker until the GUI thread has shown what was posted.
void WaitForGui() {
    // A plain sleep, not a handshake: reports are posted and the worker goes on at once, so a read
    // straight after a report could still see the old value.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// Reads the dialog on the GUI thread, from the worker.
template <class T> T OnGui(std::function<T(CProgressDlg&)> read) {
    // The optional lets T do without a default constructor. Callers have to name T, because a
    // lambda does not deduce to std::function.
    std::optional<T> value;
    // The true asks RunOnGui to wait: the lambda writes to a local that is read on the next line.
    // The progress dialog must be the topmost modal window here, since the result of OpenDialog is
    // dereferenced.
    RunOnGui([&] { value = read(*OpenDialog()); }, true);
    return *value;
}

class ProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterProgressDialogRunner(); }
    // The runner is process-wide state, so it is taken out again and no later test inherits it.
    void TearDown() override { SetProgressRunner(nullptr); }

    // Blocks the GUI thread's caller until the worker has ended and the dialog is gone, which is
    // why bodies may capture the test's locals by reference. The result is true for a run that
    // ended by itself and false for a cancelled one.
    bool Run(Job& job, bool cancellable, const QString& title = QStringLiteral("Job")) {
        return job.owner.Run(RunBody, &job, title, &job, cancellable);
    }
};

} // namespace

TEST_F(ProgressDlgTest, WorkerRunsOnItsOwnThreadUnderTheTitleAndItsReportsReachTheControls) {
    Job job;
    struct Seen {
        QString title;
        // The bar never shows -1 for a report, so a read that did not take place cannot pass as a
        // result.
        int afterPercent = -1;
        int afterStep = -1;
        int afterZeroStep = -1;
        QString info;
        bool visible = false;
    } seen;
    // The worker fills seen and the test reads it after Run, so no lock is needed.
    job.body = [&seen](Job& self) {
        seen.title = OnGui<QString>([](CProgressDlg& d) { return d.windowTitle(); });
        seen.visible = OnGui<bool>([](CProgressDlg& d) { return d.isVisible(); });
        // The bar counts tenths of a percent: 57.34 becomes 573.4 and is shown as 573.
        self.owner.SetProgress(57.34);
        WaitForGui();
        seen.afterPercent = OnGui<int>([](CProgressDlg& d) { return d.GetProgressBar()->value(); });
        // Step 3 of 4 is 75 percent, so the bar stands at 750.
        self.owner.SetProgressStep(3, 4);
        WaitForGui();
        seen.afterStep = OnGui<int>([](CProgressDlg& d) { return d.GetProgressBar()->value(); });
        // A step count of 0 or -3 gives no usable fraction. Both calls must leave the bar at the
        // 750 of the step before, which is why that value is expected a second time.
        self.owner.SetProgressStep(1, 0);
        self.owner.SetProgressStep(1, -3);
        WaitForGui();
        seen.afterZeroStep = OnGui<int>([](CProgressDlg& d) { return d.GetProgressBar()->value(); });
        self.owner.SetInfoTextF(QStringLiteral("%d of %d"), 2, 5);
        WaitForGui();
        seen.info = OnGui<QString>([](CProgressDlg& d) { return d.GetInfoLine()->text(); });
    };
    EXPECT_TRUE(Run(job, false, QStringLiteral("Opening")));
    EXPECT_NE(job.workerThread, std::this_thread::get_id());
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.title, QStringLiteral("Opening"));
    EXPECT_EQ(seen.afterPercent, 573);
    EXPECT_EQ(seen.afterStep, 750);
    EXPECT_EQ(seen.afterZeroStep, 750) << "n below 1 reports nothing";
    EXPECT_EQ(seen.info, QStringLiteral("2 of 5"));
    // The window pointer belongs to the run: once Run is back the owner has none and no modal
    // dialog is left.
    EXPECT_EQ(job.owner.GetProgressWindow(), nullptr);
    EXPECT_EQ(OpenDialog(), nullptr);

    // Without a dialog the reports go nowhere.
    job.owner.SetProgress(10);
    job.owner.SetInfoText(QStringLiteral("nobody"));
}

// A plant opened under the progress dialog ("Opening"): each time the opening reports a text,
// the dialog's line shows the step under way, whole, never nothing beside its bar.
TEST_F(ProgressDlgTest, TheOpeningOfAPlantNamesItsStepsOnTheLine) {
    // Declared before db and so destroyed after it: the folder is removed when the database object
    // no longer exists.
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Plant.vxb"));
    // The temporary unique_ptr frees the creating object at the end of this statement, so the file
    // is opened below by a second, separate object.
    ASSERT_NE(std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), path)),
              nullptr);
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    ASSERT_TRUE(db.SetDatabaseFile(path));
    // Between the opening and the dialog: the line as the dialog shows it after each text.
    struct Shown : I_InfoWnd {
        // Null until the job's body sets it, because the dialog's window exists only while the run
        // lasts.
        I_InfoWnd* dialog = nullptr;
        QStringList lines;
        bool whole = true;
        QImage picture;
        // Called by the opening on the worker thread. It passes the text on, waits until the
        // dialog has had time to show it, then reads the label back, and returns the dialog's own
        // answer so the opening notices no difference.
        int SetInfoText(const QString& text) override {
            const int posted = dialog->SetInfoText(text);
            WaitForGui();
            lines << OnGui<QString>([](CProgressDlg& d) { return d.GetInfoLine()->text(); });
            // Latches: after one text wider than the label's contents the flag stays false, and
            // later texts are not measured any more.
            whole = whole && OnGui<bool>([](CProgressDlg& d) {
                        QLabel* line = d.GetInfoLine();
                        return line->fontMetrics().horizontalAdvance(line->text()) <=
                               line->contentsRect().width();
                    });
            // Keeps the picture of the first text only. The pixmap is turned into a QImage on the
            // GUI thread, since a QPixmap is not meant for use on the worker.
            if (picture.isNull())
                picture = OnGui<QImage>([](CProgressDlg& d) { return d.grab().toImage(); });
            return posted;
        }
        int SetInfoValue(double percent) override { return dialog->SetInfoValue(percent); }
        // The value goes first, so the bar is already set when the line is read back. The text
        // takes the override above and is recorded like one sent alone.
        int SetInfoTextAndValue(const QString& text, double percent) override {
            SetInfoValue(percent);
            return SetInfoText(text);
        }
        int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) override {
            return dialog->ShowMessageBox(text, caption, style);
        }
    } shown;
    Job job;
    int code = 1;
    bool opened = false;
    job.body = [&](Job& self) {
        // Fetched inside the job: before Run there is no window to fetch.
        shown.dialog = self.owner.GetProgressWindow();
        opened = db.OpenAndCheck(&code, nullptr, &shown);
    };
    EXPECT_TRUE(Run(job, false, g_strDb.TreeReading));
    EXPECT_TRUE(opened) << code;
    // In Qt a null string equals an empty one, so this finds a blank line of either kind.
    EXPECT_FALSE(shown.lines.contains(QString())) << shown.lines.join(u'|').toStdString();
    // Asks that each of these steps appeared at some time; their order and further texts between
    // them are left open.
    for (const QString& step : {g_strDb.OpenReadingTree, g_strDb.OpenBuildingTree, g_strDb.OpenReadingCells,
                                g_strDb.OpenBuildingCells})
        EXPECT_TRUE(shown.lines.contains(step)) << step.toStdString();
    EXPECT_TRUE(shown.whole);
    // QImage::save does not create missing folders.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    shown.picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/504-progress-opening.png"));
    db.CloseDatabase();
}

TEST_F(ProgressDlgTest, SameTextTwicePostsOnceAndTheLineShowsTheLastText) {
    Job job;
    std::vector<int> posted;
    QString shown;
    job.body = [&](Job&) {
        I_InfoWnd* wnd = job.owner.GetProgressWindow();
        // The return value tells whether something was posted: 1 for a new text, 0 for one equal
        // to the last. Reading, reading, checking therefore gives 1, 0, 1.
        posted.push_back(wnd->SetInfoText(QStringLiteral("reading")));
        posted.push_back(wnd->SetInfoText(QStringLiteral("reading")));
        posted.push_back(wnd->SetInfoText(QStringLiteral("checking")));
        wnd->SetTitle(QStringLiteral("Second title"));
        WaitForGui();
        // Line and title are taken in one GUI call and joined, so both come from the same moment.
        shown =
            OnGui<QString>([](CProgressDlg& d) { return d.GetInfoLine()->text() + "|" + d.windowTitle(); });
    };
    EXPECT_TRUE(Run(job, false));
    EXPECT_EQ(posted, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(shown, QStringLiteral("checking|Second title"));
}

TEST_F(ProgressDlgTest, CancelButtonShowsOnlyForACancellableRun) {
    for (const bool cancellable : {false, true}) {
        Job job;
        // Left empty until the worker reads the button. An empty optional equals neither true nor
        // false, so a body that never ran fails the non-cancellable case too.
        std::optional<bool> shown;
        std::optional<QString> text;
        bool cancelledSeen = false;
        job.body = [&](Job& self) {
            shown = OnGui<bool>([](CProgressDlg& d) { return d.GetCancelButton()->isVisible(); });
            text = OnGui<QString>([](CProgressDlg& d) { return d.GetCancelButton()->text(); });
            cancelledSeen = self.owner.IsCancelled();
        };
        EXPECT_TRUE(Run(job, cancellable));
        EXPECT_EQ(shown, cancellable);
        // The caption matters only where the user can see the button.
        if (cancellable) {
            EXPECT_EQ(text, g_strCommon.Cancel);
        }
        EXPECT_FALSE(cancelledSeen);
        // Being cancellable alone changes nothing: without a click the run counts as completed.
        EXPECT_FALSE(job.owner.IsCancelled());
    }
}

TEST_F(ProgressDlgTest, CancelPressedTwiceStopsTheWorkerOnceAndTheDialogWaitsForIt) {
    Job job;
    bool upAfterClicks = false;
    bool upAfterEnterAndEsc = false;
    job.body = [&](Job& self) {
        // Both clicks happen in one GUI call while the worker waits for it, so the worker cannot
        // react between the first and the second.
        RunOnGui(
            [] {
                CProgressDlg* dialog = OpenDialog();
                QTest::mouseClick(dialog->GetCancelButton(), Qt::LeftButton);
                QTest::mouseClick(dialog->GetCancelButton(), Qt::LeftButton);
            },
            true);
        // Polls the flag as a real job would between its steps; the click is what ends this loop.
        while (!self.owner.IsCancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The worker still runs: the dialog stays, and the keyboard cannot end it.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // Read after a pause long enough for a dialog that closed on the click itself to be gone.
        upAfterClicks = OnGui<bool>([](CProgressDlg& d) { return d.isVisible(); });
        RunOnGui(
            [] {
                // A plain QDialog ends on Escape and on close(), and Return presses its default
                // button. None of the three may end this dialog while its worker still runs.
                CProgressDlg* dialog = OpenDialog();
                QTest::keyClick(dialog, Qt::Key_Return);
                QTest::keyClick(dialog, Qt::Key_Escape);
                dialog->close();
            },
            true);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        upAfterEnterAndEsc = OnGui<bool>([](CProgressDlg& d) { return d.isVisible(); });
    };
    // The body returned normally, yet the result is false: the cancel flag decides, not how the
    // worker ended.
    EXPECT_FALSE(Run(job, true));
    EXPECT_TRUE(upAfterClicks);
    EXPECT_TRUE(upAfterEnterAndEsc);
    EXPECT_TRUE(job.owner.IsCancelled());

    // The next run starts uncancelled.
    job.body = nullptr;
    // The same owner is used again on purpose, since a cancel flag left over from the first run
    // would show here.
    EXPECT_TRUE(Run(job, true));
    EXPECT_FALSE(job.owner.IsCancelled());
}

TEST_F(ProgressDlgTest, WorkerThatReturnsAtOnceKeepsTheDialogUntilTheFirstPollTick) {
    Job job;
    QElapsedTimer clock;
    // Started before Run, so the time covers the whole life of the dialog.
    clock.start();
    EXPECT_TRUE(Run(job, false));
    // The worker is done almost at once, so the time left is the start delay plus one poll
    // interval; 5 ms are allowed for timer rounding.
    EXPECT_GE(clock.elapsed(), CProgressDlg::kStartMs + CProgressDlg::kPollMs - 5);
    EXPECT_NE(job.workerThread, std::thread::id());
}

TEST_F(ProgressDlgTest, NestedRunOfTheSameOwnerIsRefused) {
    Job job;
    std::optional<bool> nested;
    job.body = [&nested](Job& self) {
        // Asked on the GUI thread while the outer worker waits. If the owner accepted it, RunBody
        // would call this same body again on a new worker and nest further.
        RunOnGui([&] { nested = self.owner.Run(RunBody, &self, QStringLiteral("again"), nullptr, false); },
                 true);
    };
    EXPECT_TRUE(Run(job, false));
    // The optional tells a refusal from a call that never came back with an answer.
    EXPECT_EQ(nested, false);
}

TEST_F(ProgressDlgTest, MessageBoxAskedByTheWorkerIsAnsweredOnTheGuiThread) {
    Job job;
    int answer = 0;
    modaltest::BoxSeen seen;
    job.body = [&](Job& self) {
        // The box comes up over the progress dialog; its second button is "No".
        RunOnGui(
            [&seen] {
                // Armed before the box is asked for, because ShowMessageBox holds the worker until
                // there is an answer. The progress dialog is already modal and is handed over, as
                // the handler must meet the box and not the dialog.
                modaltest::WhenModal(
                    [&seen](QWidget* modal) {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        // A failed assertion leaves just this handler, not the test.
                        ASSERT_NE(box, nullptr);
                        seen.shown = true;
                        seen.text = box->text();
                        seen.caption = box->windowTitle();
                        box->button(QMessageBox::No)->click();
                    },
                    OpenDialog());
            },
            true);
        // The worker gets the button's id as the return value, so a click on No has to arrive here
        // as IDNO.
        answer = self.owner.GetProgressWindow()->ShowMessageBox(
            QStringLiteral("Convert?"), QStringLiteral("Ask"), MB_YESNO | MB_ICONQUESTION);
    };
    EXPECT_TRUE(Run(job, false));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Convert?"));
    EXPECT_EQ(seen.caption, QStringLiteral("Ask"));
    EXPECT_EQ(answer, IDNO);
}

TEST_F(ProgressDlgTest, MessageBoxAskedOnTheGuiThreadIsShownDirectly) {
    Job job;
    std::optional<int> answer;
    std::atomic<bool> asked{false};
    job.body = [&](Job& self) {
        RunOnGui(
            [&] {
                // The worker is blocked in RunOnGui during this call. The box must therefore be
                // run right here: handing the request to the GUI thread and waiting for it would
                // wait on itself.
                CProgressDlg* dialog = OpenDialog();
                modaltest::BoxSeen seen;
                modaltest::AnswerNextBox(seen, dialog);
                answer = static_cast<I_InfoWnd*>(self.owner.GetProgressWindow())
                             ->ShowMessageBox(QStringLiteral("Direct"), QString(), MB_OK);
                // seen ends with this lambda, so the verdict is carried out before it goes.
                asked = seen.shown && seen.text == QStringLiteral("Direct");
            },
            true);
    };
    EXPECT_TRUE(Run(job, false));
    EXPECT_TRUE(asked.load());
    EXPECT_EQ(answer, IDOK);
}

TEST_F(ProgressDlgTest, AutoRefreshIsSuspendedDuringTheRunAndRunsAgainAfterIt) {
    struct InProcessApp : App {
    } app;
    const int32_t savedSetting = g_UserGlobalSettings.AutoResfresh;
    // A global setting, so the old value is kept above and put back at the end.
    g_UserGlobalSettings.AutoResfresh = 1;
    {
        // The inner block destroys the frame before the setting is restored and before app goes.
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        ASSERT_EQ(app.GetMainWnd(), &frame);
        frame.StartAutoRefresh();
        ASSERT_TRUE(frame.IsAutoRefreshRunning());
        // One tick before the run, so that the 0 expected afterwards stands for a restart and not
        // for a count carried on.
        frame.OnAutoRefreshTick();
        Job job;
        std::optional<bool> runningInside;
        job.body = [&](Job&) { RunOnGui([&] { runningInside = frame.IsAutoRefreshRunning(); }, true); };
        EXPECT_TRUE(Run(job, false));
        EXPECT_EQ(runningInside, false);
        EXPECT_TRUE(frame.IsAutoRefreshRunning());
        EXPECT_EQ(frame.GetRefreshCountdown(), 0) << "a suspended refresh resumes from 0";
        frame.StopAutoRefresh();
        // The application must not keep pointing at the frame, which is destroyed at the end of
        // this block.
        app.SetMainWnd(nullptr);
    }
    g_UserGlobalSettings.AutoResfresh = savedSetting;
}
