// The end's bound and the GUI thread's own keep of the unsaved pages. The pages are claimed once
// in a process, so the case runs in a child of its own that the test starts.
#include "app/TerminationKeeps.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr char kChildVariable[] = "ORVEX_TERMINATION_KEEPS_CHILD";

} // namespace

// Another thread (the GUI thread in the program) holds the claim of the pages and writes them a
// while: the bound's keep returns only once that keep has ended, or at its bound, or at its stop.
TEST(TerminationKeepsChild, PagesClaimedByAnotherThread) {
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by TheBoundWaitsForTheKeepOfThePagesUnderWay";
    std::mutex mutex;
    std::condition_variable changed;
    bool claimed = false;
    bool release = false;
    std::atomic<bool> keepEnded{false};
    std::thread keeper([&] {
        const termination::PagesKeepClaim claim;
        EXPECT_TRUE(claim);
        std::unique_lock lock(mutex);
        claimed = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        lock.unlock();
        // The recovery file is written a while after the bound has asked.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keepEnded = true;
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return claimed; });
    }
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(termination::KeepPagesFromCopies(200));
    EXPECT_GE(clock.elapsed(), 190);
    clock.restart();
    EXPECT_FALSE(termination::KeepPagesFromCopies(
        60000, [] { return true; }, 20));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(keepEnded);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(termination::KeepPagesFromCopies(60000));
    EXPECT_TRUE(keepEnded);
    keeper.join();
}

TEST(TerminationKeepsTest, TheBoundWaitsForTheKeepOfThePagesUnderWay) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TerminationKeepsChild.PagesClaimedByAnotherThread")});
    ASSERT_TRUE(child.waitForFinished(120000)) << child.readAll().constData();
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.constData();
}
