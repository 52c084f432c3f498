// The action progress dialogs with real worker threads: what they show at opening, the
// refresh throttle under a replaced clock, the cancel requests that leave the dialog open
// until the action returns, and the data pointer and messages handed through.
#include "controls/ActionProgressDlg.h"

#include "DialogDriving.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform::ui;
using namespace controlstest;

namespace {

// The tests look controls up by these ids, so they must equal the ids the dialog gives its button,
// bar and label.
constexpr int IDC_CANCEL_ACTION = 1460;
constexpr int IDC_PROGRESS = 1401;
constexpr int IDC_TEXT = 1785;

// Lets an action wait until the test has looked at the dialog.
class Gate {
public:
    // Never closes again, so Open may come before or after Wait. A test that forgets to call it
    // leaves the worker polling and DoModal waiting for the action.
    void Open() { m_open.store(true); }
    void Wait() const {
        while (!m_open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    // Atomic because the GUI thread sets it while the worker polls it.
    std::atomic<bool> m_open{false};
};

struct Shown {
    // Starts at -1, outside the bar's range of 0 to 100, so a value that was never read can't pass
    // for a shown one.
    QString label;
    int bar = -1;
};

// What the dialog shows, read on the GUI thread from the worker (the dialog is up, so the GUI
// thread runs its modal loop).
Shown ReadOnGuiThread(Dialog& dialog) {
    // The lambda writes to this local by reference. That holds only because the blocking
    // connection keeps the worker here until the GUI thread has run the lambda. Called on the GUI
    // thread itself it would deadlock, waiting for its own event loop.
    Shown shown;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            shown.label = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_TEXT))->text();
            shown.bar = qobject_cast<QProgressBar*>(dialog.GetDlgItem(IDC_PROGRESS))->value();
        },
        Qt::BlockingQueuedConnection);
    return shown;
}

} // namespace

TEST(ActionProgressDlgTest, OpensWithTheTextAtZeroAndRunsTheActionOnAWorker) {
    Gate gate;
    // Written by the worker and compared only after the dialog has returned. A default id stands
    // for no thread, so the first of the two checks below proves that the action ran at all.
    std::thread::id actionThread;
    ActionProgressDlg dialog("Deleting", "Deleting data", 100, [&](IActionProgressObj*) {
        actionThread = std::this_thread::get_id();
        // Holds the action back, so that the dialog can't close or move on from 0% while the
        // opening state is read.
        gate.Wait();
    });
    QString caption, label, cancel;
    int minimum = -1, maximum = -1;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        SaveArtefact(modal, "ActionProgressDlg");
        caption = modal->windowTitle();
        label = Item<QLabel>(modal, IDC_TEXT)->text();
        minimum = Item<QProgressBar>(modal, IDC_PROGRESS)->minimum();
        maximum = Item<QProgressBar>(modal, IDC_PROGRESS)->maximum();
        cancel = Item<QPushButton>(modal, IDC_CANCEL_ACTION)->text();
        gate.Open();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(caption, "Deleting");
    EXPECT_EQ(label, "Deleting data.. 0%");
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(cancel, g_strCommon.Cancel);
    EXPECT_NE(actionThread, std::thread::id());
    EXPECT_NE(actionThread, std::this_thread::get_id());
}

TEST(ActionProgressDlgTest, RefreshesTheDisplayAtMostEvery500Ms) {
    // Atomic since the action stores the time on the worker, while the dialog reads it through the
    // clock set below.
    std::atomic<double> now{0};
    const double t0 = GetLocalTimeMs();
    std::vector<Shown> seen;
    std::vector<float> percentages;
    ActionProgressDlg* running = nullptr;
    ActionProgressDlg dialog("Export", "Exporting", 100, [&](IActionProgressObj* progress) {
        // 37% at offset 0 is displayed. 45% comes 200 ms later, inside the 500 ms window, so label
        // and bar stay at 37. 52% comes 600 ms after the last refresh and is displayed.
        // GetPercentage isn't throttled and follows each of the three positions.
        for (double offset : {0.0, 200.0, 600.0}) {
            now.store(t0 + offset);
            progress->SetPosition(offset == 0 ? 37.0f : offset == 200 ? 45.0f : 52.0f);
            seen.push_back(ReadOnGuiThread(*running));
            percentages.push_back(running->GetPercentage());
        }
    });
    // The action needs the dialog, which doesn't exist yet when the lambda is made. The pointer
    // has to be set before DoModal starts the action.
    running = &dialog;
    dialog.SetClock([&] { return now.load(); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].label, "Exporting.. 37%");
    EXPECT_EQ(seen[0].bar, 37);
    EXPECT_EQ(seen[1].label, "Exporting.. 37%");
    EXPECT_EQ(seen[1].bar, 37);
    EXPECT_EQ(seen[2].label, "Exporting.. 52%");
    EXPECT_EQ(seen[2].bar, 52);
    EXPECT_EQ(percentages, (std::vector<float>{37.0f, 45.0f, 52.0f}));
}

TEST(ActionProgressDlgTest, TotalsOfZeroOrLessBecome100) {
    struct Case {
        float total;
        float expectedTotal;
        float percentAt50;
    };
    // The percentage is position over total: 50 of 200 gives 25. Totals of 0 and -5 are replaced
    // by 100, which also keeps the division away from zero, so 50 gives 50.
    for (const Case c : {Case{0, 100, 50}, Case{-5, 100, 50}, Case{200, 200, 25}}) {
        SCOPED_TRACE(c.total);
        // None of the cases expects -1, so the check also fails if the action never ran.
        float percent = -1;
        ActionProgressDlg* running = nullptr;
        ActionProgressDlg dialog("T", "Work", c.total, [&](IActionProgressObj* progress) {
            progress->SetPosition(50);
            percent = running->GetPercentage();
        });
        running = &dialog;
        EXPECT_EQ(dialog.GetTotal(), c.expectedTotal);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(percent, c.percentAt50);
    }
}

TEST(ActionProgressDlgTest, CancelEscAndCloseOnlyAskTheActionToStop) {
    Gate gate;
    std::atomic<bool> seenByAction{false};
    ActionProgressDlg dialog("Deleting", "Deleting data", 100, [&](IActionProgressObj* progress) {
        // The flag is read only once the gate is open, thus after all the requests below have been
        // made.
        gate.Wait();
        seenByAction.store(progress->IsCancelled());
    });
    std::vector<bool> open;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        // The action is still held at the gate during these four steps, so a dialog that vanished
        // here would have closed by itself and not because its action was done. Return is tried
        // too, though it is no cancel request.
        ClickButton(modal, IDC_CANCEL_ACTION);
        open.push_back(modal->isVisible());
        QTest::keyClick(modal, Qt::Key_Escape);
        open.push_back(modal->isVisible());
        modal->close();
        open.push_back(modal->isVisible());
        QTest::keyClick(modal, Qt::Key_Return);
        open.push_back(modal->isVisible());
        gate.Open();
    });
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true}));
    // The result is IDOK even after a cancel, so a caller must ask IsCancelled to tell the two
    // endings apart.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_TRUE(seenByAction.load());
}

TEST(ActionProgressDlgTest, ActionThatEndsAtOnceClosesWithoutCancel) {
    ActionProgressDlg dialog("T", "Work", 100, [](IActionProgressObj*) {});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.IsCancelled());

    // A null action counts as one that is done at once: DoModal returns instead of waiting for a
    // worker.
    ActionProgressDlg empty("T", "Work", 100, nullptr);
    EXPECT_EQ(empty.DoModal(), IDOK);
}

TEST(ActionProgressDlgTest, OnlyTheDataDialogKeepsMessagesAndPassesTheData) {
    // The plain dialog accepts AddMessage through the same interface but keeps nothing, so an
    // action needn't know which dialog runs it.
    ActionProgressDlg plain("T", "Work", 100,
                            [](IActionProgressObj* progress) { progress->AddMessage("dropped"); });
    EXPECT_EQ(plain.DoModal(), IDOK);
    QStringList none;
    plain.GetMessages(none);
    EXPECT_FALSE(plain.HasMessages());
    EXPECT_TRUE(none.isEmpty());

    int data = 0;
    void* passed = nullptr;
    Gate gate;
    ActionDataProgressDlg withData(
        "Import", "Importing", 100,
        [&](IActionProgressObj* progress, void* userData) {
            gate.Wait();
            passed = userData;
            progress->AddMessage("first");
            // SetText is recorded as a message too, in order with the AddMessage calls around it.
            progress->SetText("second");
            progress->AddMessage("third");
        },
        &data);
    EXPECT_FALSE(withData.HasMessages());
    EXPECT_EQ(RunDriven(withData,
                        [&](QWidget* modal) {
                            SaveArtefact(modal, "ActionDataProgressDlg");
                            gate.Open();
                        }),
              IDOK);
    EXPECT_EQ(passed, &data);
    EXPECT_TRUE(withData.HasMessages());
    // GetMessages appends to the list it is given and doesn't clear it, hence the entry put in
    // beforehand stays in front.
    QStringList messages{"kept"};
    withData.GetMessages(messages);
    EXPECT_EQ(messages, QStringList({"kept", "first", "second", "third"}));
}

TEST(ActionProgressDlgTest, RunsAnActionObjectBoundToItsRun) {
    struct Steps : IActionFunction {
        std::vector<float> seen;
        ActionProgressDlg* dialog = nullptr;
        void Run(IActionProgressObj* progress) override {
            // StepPosition adds to the position: 10 + 15 = 25, which is 25% of 100.
            progress->SetPosition(10);
            progress->StepPosition(15);
            seen.push_back(dialog->GetPercentage());
        }
    } steps;
    // Binds a pointer to the object, not a copy, so steps must outlive the run. The call goes
    // through the base's member pointer and reaches Steps::Run by virtual dispatch.
    ActionProgressDlg dialog("T", "Work", 100, std::bind_front(&IActionFunction::Run, &steps));
    steps.dialog = &dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(steps.seen, (std::vector<float>{25.0f}));
}
