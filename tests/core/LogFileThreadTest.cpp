// The log's thread: work a caller may run itself runs on the caller's thread only while nothing
// else is queued, running or held there, so that the order of the lines stays; a lone line on a
// core that a busy process shares does not wait for that process's turn.
#include "core/LogFileThread.h"
#include "platform/LocalFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(LogFileThreadHere, RunsOnTheCallersThreadOnlyBehindNothing) {
    LogFileThread log;
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    const auto mark = [&] { ranOn = std::this_thread::get_id(); };
    EXPECT_EQ(log.Run(mark, std::chrono::steady_clock::now() + 1s, {}, [&] { return mark(), true; }),
              LogFileThread::Outcome::Done);
    EXPECT_EQ(ranOn, caller) << "idle, the work costs no hand-off";
    // What needs the thread says so having done nothing: the work then runs there.
    EXPECT_EQ(log.Run(mark, std::chrono::steady_clock::now() + 1s, {}, [] { return false; }),
              LogFileThread::Outcome::Done);
    EXPECT_NE(ranOn, caller);

    // Work of another caller runs on the thread: what may run here comes after it, on the thread.
    std::mutex lock;
    std::condition_variable changed;
    bool firstBegun = false, letFirstEnd = false;
    std::vector<int> order;
    std::thread other([&] {
        log.Run(
            [&] {
                std::unique_lock held(lock);
                firstBegun = true;
                changed.notify_all();
                changed.wait_for(held, 5s, [&] { return letFirstEnd; });
                order.push_back(1);
            },
            std::chrono::steady_clock::now() + 5s);
    });
    {
        std::unique_lock held(lock);
        ASSERT_TRUE(changed.wait_for(held, 5s, [&] { return firstBegun; }));
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        std::lock_guard held(lock);
        letFirstEnd = true;
        changed.notify_all();
    });
    const auto second = [&] {
        ranOn = std::this_thread::get_id();
        std::lock_guard held(lock);
        order.push_back(2);
    };
    EXPECT_EQ(log.Run(second, std::chrono::steady_clock::now() + 5s, {}, [&] { return second(), true; }),
              LogFileThread::Outcome::Done);
    releaser.join();
    other.join();
    EXPECT_NE(ranOn, caller) << "ran beside the other caller's work";
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(LogFileThreadHere, OnlyARegularFileOfALocalDiskIsPrompt) {
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const int fifoFd = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifoFd, 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int null = ::open("/dev/null", O_WRONLY);
    EXPECT_FALSE(platform::IsPromptLocalFile(fifoFd));
    EXPECT_FALSE(platform::IsPromptLocalFile(pipeFds[1]));
    EXPECT_FALSE(platform::IsPromptLocalFile(null));
    EXPECT_FALSE(platform::IsPromptLocalFile(-1));
    for (const int fd : {fifoFd, pipeFds[0], pipeFds[1], null})
        ::close(fd);
    // Memory is a local disk too, where the machine has it.
    const int shm = ::open("/dev/shm/orvex-prompt-test", O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (shm < 0)
        GTEST_SKIP() << "no /dev/shm";
    ::unlink("/dev/shm/orvex-prompt-test");
    EXPECT_TRUE(platform::IsPromptLocalFile(shm));
    ::close(shm);
}

// Work that wakes the sleeping thread on a core a busy process shares: the caller sleeps until
// it ends rather than giving the core up, which would hand it to the busy process for that one's
// whole turn (milliseconds) before the thread ran.
TEST(LogFileThreadSharedCore, ALoneLineDoesNotWaitForTheBusyNeighboursTurn) {
    std::vector<double> waitsMs;
    bool pinned = false;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        // This thread only: the log's thread it starts and the busy child keep its core.
        pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
        if (!pinned)
            return;
        const pid_t busy = ::fork();
        if (busy == 0)
            for (;;)
                asm volatile("" ::: "memory");
        {
            LogFileThread thread;
            thread.Run([] {});
            for (int i = 0; i < 9; ++i) {
                // Long enough for the thread to be asleep again.
                std::this_thread::sleep_for(30ms);
                const auto start = std::chrono::steady_clock::now();
                EXPECT_EQ(thread.Run([] {}), LogFileThread::Outcome::Done);
                waitsMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count());
            }
        }
        ::kill(busy, SIGKILL);
        ::waitpid(busy, nullptr, 0);
    }).join();
    if (!pinned)
        GTEST_SKIP() << "the thread could not be bound to one core";
    std::sort(waitsMs.begin(), waitsMs.end());
    EXPECT_LT(waitsMs[waitsMs.size() / 2], 0.5) << "slowest " << waitsMs.back() << " ms";
}

} // namespace
