// Standard error written on a thread of its own: a pipe that takes nothing holds no caller past
// its wait, and what it did not take is counted and told once it takes lines again.
#include "core/LogFileThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// This process's standard error a full pipe that nobody reads, until the object ends.
class FullStandardError {
public:
    FullStandardError() {
        if (::pipe2(m_pipe, O_CLOEXEC) != 0)
            return;
        ::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
        const char chunk[4096] = {};
        while (::write(m_pipe[1], chunk, sizeof chunk) > 0) {
        }
        ::fcntl(m_pipe[1], F_SETFL, 0);
        m_saved = ::dup(STDERR_FILENO);
        m_full = m_saved >= 0 && ::dup2(m_pipe[1], STDERR_FILENO) == STDERR_FILENO;
    }
    ~FullStandardError() {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
        for (int fd : m_pipe)
            if (fd >= 0)
                ::close(fd);
    }
    bool full() const { return m_full; }
    // Reads what the pipe holds until its text ends with tail, or 5 s pass.
    std::string ReadUntil(const std::string& tail) {
        ::fcntl(m_pipe[0], F_SETFL, O_NONBLOCK);
        std::string text;
        const auto start = Clock::now();
        while (MsSince(start) < 5000 && (text.size() < tail.size() ||
                                         text.compare(text.size() - tail.size(), tail.size(), tail) != 0)) {
            char buffer[4096];
            const ssize_t n = ::read(m_pipe[0], buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, size_t(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return text;
    }

private:
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
    bool m_full = false;
};

TEST(StandardError, APipeThatTakesNothingHoldsNoCallerAndWhatItMissedIsToldLater) {
    FullStandardError errors;
    ASSERT_TRUE(errors.full());
    const int64_t before = StandardErrorLinesLeftOut();

    auto start = Clock::now();
    EXPECT_FALSE(WriteStandardError("first\n"));
    EXPECT_LT(MsSince(start), kLogLineWaitMs + 500);
    // The first write still waits in the pipe: the next lines do not wait behind it.
    start = Clock::now();
    EXPECT_FALSE(WriteStandardError("second\nthird\n"));
    EXPECT_LT(MsSince(start), 100);
    // The first as held in its write.
    EXPECT_EQ(StandardErrorLinesLeftOut() - before, 3);

    // Read again: the first goes late, and the next line written comes after the count.
    const std::string first = errors.ReadUntil("first\n");
    ASSERT_TRUE(first.size() >= 6 && first.compare(first.size() - 6, 6, "first\n") == 0);
    // The thread lets its write go a moment after the pipe took it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(WriteStandardError("fourth\n"));
    // The first, written late, is counted no more.
    const std::string told = "2 lines could not be written to standard error\nfourth\n";
    EXPECT_EQ(errors.ReadUntil(told), told);
    EXPECT_EQ(StandardErrorLinesLeftOut() - before, 2);
}

} // namespace
