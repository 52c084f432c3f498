#include "platform/NamedLock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::NamedLock;
using platform::NamedLockGuard;

// A second process holding the lock; started() returns once it holds it.
class Holder {
public:
    bool start(const QString& name, int holdMs) {
        m_process.start(ORVEX_LOG_PROBE, {"hold", name, QString::number(holdMs)});
        return m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000) &&
               m_process.readLine().trimmed() == "held";
    }
    QProcess& process() { return m_process; }
    ~Holder() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

// Each test its own name: the tests of one process share the runtime folder.
QString UniqueName(const QString& test) {
    return QStringLiteral("Global\\OrvexTest_") + test;
}

TEST(NamedLock, NameBecomesAFileInTheRuntimeFolder) {
    const auto lock = NamedLock::Create("Global\\Orvex/Test");
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->name(), "Global\\Orvex/Test");
    EXPECT_EQ(lock->filePath(),
              QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/Global_Orvex_Test.lock");
    EXPECT_TRUE(QFileInfo(lock->filePath()).isFile());
    EXPECT_FALSE(NamedLock::Create(""));
}

TEST(NamedLock, GuardReleasesOnceAndMovesItsHolding) {
    const auto lock = NamedLock::Create(UniqueName("Guard"));
    ASSERT_TRUE(lock);
    NamedLockGuard first = lock->tryLock(0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(lock->tryLock(0));

    NamedLockGuard moved = std::move(first);
    EXPECT_FALSE(first.isLocked());
    EXPECT_TRUE(moved.isLocked());
    EXPECT_FALSE(lock->tryLock(0));

    EXPECT_TRUE(moved.release());
    EXPECT_FALSE(moved.release());
    NamedLockGuard again = lock->tryLock(0);
    EXPECT_TRUE(again);
    // Assigning over a holding gives it up.
    again = NamedLockGuard();
    EXPECT_TRUE(lock->tryLock(0));
}

TEST(NamedLock, OtherNamesAreOtherLocks) {
    const auto a = NamedLock::Create(UniqueName("A"));
    const auto b = NamedLock::Create(UniqueName("B"));
    ASSERT_TRUE(a && b);
    const NamedLockGuard heldA = a->tryLock(0);
    EXPECT_TRUE(heldA);
    EXPECT_TRUE(b->tryLock(0));
    // Another object of the same name is the same lock.
    EXPECT_FALSE(NamedLock::Create(UniqueName("A"))->tryLock(0));
}

TEST(NamedLock, ThreadsOfOneProcessExcludeEachOther) {
    const auto lock = NamedLock::Create(UniqueName("Threads"));
    ASSERT_TRUE(lock);
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    int counter = 0; // guarded by the lock alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                const NamedLockGuard held = lock->tryLock(NamedLock::kWaitForever);
                if (!held)
                    continue;
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                ++counter;
                inside.fetch_sub(1);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, 1200);
}

TEST(NamedLock, WaitIsBoundedWhileAnotherThreadHoldsIt) {
    const auto lock = NamedLock::Create(UniqueName("Wait"));
    ASSERT_TRUE(lock);
    const NamedLockGuard held = lock->tryLock(0);
    ASSERT_TRUE(held);
    bool got = true;
    qint64 waited = 0;
    std::thread other([&] {
        QElapsedTimer timer;
        timer.start();
        got = static_cast<bool>(lock->tryLock(150));
        waited = timer.elapsed();
    });
    other.join();
    EXPECT_FALSE(got);
    EXPECT_GE(waited, 150);
    // Loose: a loaded machine may wake the waiter late.
    EXPECT_LT(waited, 1500);
}

// The lock of the test's own name, held by a second process.
class NamedLockHeldElsewhere : public ::testing::Test {
protected:
    void Hold(int holdMs) {
        name = UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name());
        lock = NamedLock::Create(name);
        ASSERT_TRUE(lock);
        ASSERT_TRUE(holder.start(name, holdMs));
    }

    QString name;
    std::shared_ptr<NamedLock> lock;
    Holder holder;
};

TEST_F(NamedLockHeldElsewhere, UntilTheOtherProcessLetsGo) {
    // Timed from before the holder starts: it lets go 400 ms after it got the lock, however
    // late its "held" reaches us.
    QElapsedTimer timer;
    timer.start();
    Hold(400);
    EXPECT_FALSE(lock->tryLock(0));
    EXPECT_TRUE(lock->tryLock(5000));
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_TRUE(holder.process().waitForFinished(5000));
}

TEST_F(NamedLockHeldElsewhere, AHolderThatDiesLeavesItFree) {
    Hold(60000);
    EXPECT_FALSE(lock->tryLock(100));
    holder.process().kill();
    ASSERT_TRUE(holder.process().waitForFinished(5000));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(lock->tryLock(2000));
    EXPECT_LT(timer.elapsed(), 1000);
    // A process waiting without a limit gets it as well.
    Holder next;
    EXPECT_TRUE(next.start(name, 0));
}

} // namespace
