// Running jobs under a progress window, with the default runner and a registered one.
#include "database/Progress.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The worker fills this from its own thread and the test reads it after Run has returned. The
// result fields start at the opposite of what the default-runner test expects where it matters:
// nestedRunResult is true, so a false there proves that the nested call was made and refused.
struct JobState {
    CProgress* owner = nullptr;
    std::thread::id workerThread;
    bool nestedRunResult = true;
    bool cancelFlagGiven = false;
    bool cancel = false;
};

// Each fixture test that passes this worker hands a JobState through userData. One pass tries a
// nested run, sends one step and one text, and raises the cancel flag last, so the reports go out
// before the cancellation.
void Worker(ProgressJob* job) {
    auto* state = static_cast<JobState*>(job->userData);
    state->workerThread = std::this_thread::get_id();
    state->cancelFlagGiven = job->cancelFlag != nullptr;
    // The nested job gets no user data. The refusal has to come before the worker starts, because
    // a second Worker would dereference a null state.
    state->nestedRunResult = state->owner->Run(Worker, nullptr, QStringLiteral("again"), nullptr, false);
    state->owner->SetProgressStep(1, 4);
    state->owner->SetInfoTextF(QStringLiteral("%d/%d"), 1, 4);
    // The flag pointer is null when the run was started without cancelling, so both conditions are
    // needed before the store.
    if (state->cancel && job->cancelFlag)
        job->cancelFlag->store(1);
}

// Resets the runner after each test.
class ProgressTest : public ::testing::Test {
protected:
    // The runner is set for the whole program, and the one registered below captures locals of its
    // test by reference. Left in place, it would be called with dead references by the next test.
    void TearDown() override { SetProgressRunner(nullptr); }
};

} // namespace

TEST_F(ProgressTest, WithoutWindowReportsDoNothing) {
    CProgress progress;
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ(progress.GetProgressWindow(), nullptr);
    progress.SetProgress(50);
    // A total of 0 is passed on purpose: the step must not fail on it.
    progress.SetProgressStep(1, 0);
    progress.SetInfoText(QStringLiteral("x"));
}

TEST_F(ProgressTest, DefaultRunnerRunsTheWorkerOnAThreadAndRefusesNesting) {
    CProgress progress;
    JobState state;
    state.owner = &progress;
    EXPECT_TRUE(progress.Run(Worker, &progress, QStringLiteral("Job"), &state, false));
    // The worker has to run on another thread than the caller, although Run returns only when the
    // job is done.
    EXPECT_NE(state.workerThread, std::this_thread::get_id());
    EXPECT_FALSE(state.nestedRunResult);
    EXPECT_FALSE(state.cancelFlagGiven);
    EXPECT_EQ(progress.GetProgressWindow(), nullptr);
    EXPECT_FALSE(progress.IsCancelled());
}

TEST_F(ProgressTest, CancelledJobGivesFalseAndTheFlagIsResetAtTheNextRun) {
    CProgress progress;
    JobState state;
    state.owner = &progress;
    state.cancel = true;
    // The worker runs to its end here; the raised flag alone turns the result of Run into false,
    // and it stays readable through IsCancelled afterwards.
    EXPECT_FALSE(progress.Run(Worker, &progress, QStringLiteral("Job"), &state, true));
    EXPECT_TRUE(state.cancelFlagGiven);
    EXPECT_TRUE(progress.IsCancelled());
    state.cancel = false;
    EXPECT_TRUE(progress.Run(Worker, &progress, QStringLiteral("Job"), &state, true));
    EXPECT_FALSE(progress.IsCancelled());
}

TEST_F(ProgressTest, RegisteredRunnerShowsTheReports) {
    dbtest::RecordingInfoWnd wnd;
    QString title;
    // A runner must not return before the worker has ended, since the worker uses the job and the
    // state by pointer. The window is set before the thread starts and removed after the join, so
    // the reports find it and no pointer to the local window stays behind.
    SetProgressRunner([&](CProgress& owner, ProgressJob& job) {
        title = job.title;
        owner.SetProgressWindow(&wnd);
        std::thread worker(job.worker, &job);
        worker.join();
        owner.SetProgressWindow(nullptr);
    });
    CProgress progress;
    JobState state;
    state.owner = &progress;
    EXPECT_TRUE(progress.Run(Worker, &progress, QStringLiteral("Shown"), &state, false));
    EXPECT_EQ(title, QStringLiteral("Shown"));
    // Step 1 of 4 arrives as 25.0 percent. Comparing whole lists also shows that nothing else was
    // reported.
    EXPECT_EQ(wnd.values, QList<double>{25.0});
    EXPECT_EQ(wnd.texts, QStringList{QStringLiteral("1/4")});
}

// A worker that asks the user hands the box to the application's thread and waits for the
// answer; the default runner must serve it while it waits. The worker gives up after a while
// instead of hanging the test, and a box that never ran is the failure.
TEST_F(ProgressTest, DefaultRunnerServesTheCallsAWorkerHandsToTheApplicationThread) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // The lock guards both vectors, which the application's thread fills while the worker waits on
    // them.
    struct Asked {
        std::mutex lock;
        std::condition_variable answered;
        std::vector<std::thread::id> ranOn;
        std::vector<int> answers;
    };
    auto asked = std::make_shared<Asked>();
    // The worker captures nothing and gets no user data, so it reaches the shared state through
    // this static. The queued calls hold their own shared pointer, so a call delivered after the
    // worker gave up still writes to a living object.
    static std::shared_ptr<Asked> s_asked;
    s_asked = asked;
    const auto worker = [](ProgressJob*) {
        std::shared_ptr<Asked> a = s_asked;
        for (int box = 0; box < 3; ++box) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [a, box] {
                    std::lock_guard<std::mutex> guard(a->lock);
                    a->ranOn.push_back(std::this_thread::get_id());
                    a->answers.push_back(box + 1);
                    a->answered.notify_all();
                },
                Qt::QueuedConnection);
            std::unique_lock<std::mutex> guard(a->lock);
            // The predicate covers an answer that came before the wait began as well as a spurious
            // wake-up: for box 0 it waits for one answer, for box 2 for three. On a timeout the
            // worker ends with fewer answers than the test compares against.
            if (!a->answered.wait_for(guard, std::chrono::seconds(20),
                                      [&] { return a->answers.size() == size_t(box) + 1; }))
                return;
        }
    };
    // A box asked through a blocking hand-over, as the program's message boxes are.
    const auto blockingWorker = [](ProgressJob* job) {
        int answer = 0;
        // Capturing the local by reference works because this thread stands still until the call
        // has run.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&answer] { answer = 7; }, Qt::BlockingQueuedConnection);
        *static_cast<int*>(job->userData) = answer;
    };
    CProgress progress;
    EXPECT_TRUE(progress.Run(worker, &progress, QStringLiteral("Asks"), nullptr, false));
    {
        std::lock_guard<std::mutex> guard(asked->lock);
        EXPECT_EQ(asked->answers, (std::vector<int>{1, 2, 3}));
        for (std::thread::id id : asked->ranOn)
            EXPECT_EQ(id, std::this_thread::get_id());
    }
    // Without the served hand-over the blocking one would never return.
    if (HasFailure())
        return;
    int answer = 0;
    EXPECT_TRUE(progress.Run(blockingWorker, &progress, QStringLiteral("Blocks"), &answer, false));
    EXPECT_EQ(answer, 7);
    s_asked.reset();
}
