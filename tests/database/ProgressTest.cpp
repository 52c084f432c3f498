// Running jobs under a progress window, with the default runner and a registered one.
#include "database/Progress.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct JobState {
    CProgress* owner = nullptr;
    std::thread::id workerThread;
    bool nestedRunResult = true;
    bool cancelFlagGiven = false;
    bool cancel = false;
};

void Worker(ProgressJob* job) {
    auto* state = static_cast<JobState*>(job->userData);
    state->workerThread = std::this_thread::get_id();
    state->cancelFlagGiven = job->cancelFlag != nullptr;
    state->nestedRunResult = state->owner->Run(Worker, nullptr, QStringLiteral("again"), nullptr, false);
    state->owner->SetProgressStep(1, 4);
    state->owner->SetInfoTextF(QStringLiteral("%d/%d"), 1, 4);
    if (state->cancel && job->cancelFlag)
        job->cancelFlag->store(1);
}

// Resets the runner after each test.
class ProgressTest : public ::testing::Test {
protected:
    void TearDown() override { SetProgressRunner(nullptr); }
};

} // namespace

TEST_F(ProgressTest, WithoutWindowReportsDoNothing) {
    CProgress progress;
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ(progress.GetProgressWindow(), nullptr);
    progress.SetProgress(50);
    progress.SetProgressStep(1, 0);
    progress.SetInfoText(QStringLiteral("x"));
}

TEST_F(ProgressTest, DefaultRunnerRunsTheWorkerOnAThreadAndRefusesNesting) {
    CProgress progress;
    JobState state;
    state.owner = &progress;
    EXPECT_TRUE(progress.Run(Worker, &progress, QStringLiteral("Job"), &state, false));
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
    EXPECT_EQ(wnd.values, QList<double>{25.0});
    EXPECT_EQ(wnd.texts, QStringList{QStringLiteral("1/4")});
}
