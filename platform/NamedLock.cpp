#include "platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

namespace {

// The lock files are the user's own.
constexpr mode_t kLockFileMode = 0600;

// Polling steps while waiting with a time limit: short at first, so that a lock given up
// soon is taken soon, then no busier than needed.
constexpr std::chrono::milliseconds kFirstPollStep{1};
constexpr std::chrono::milliseconds kLastPollStep{5};

int OpenLockFile(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode);
}

// 0 when got, otherwise the errno of the try.
int TryFlock(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

bool WaitForFlock(int fd, int waitMs) {
    if (waitMs < 0)
        return TryFlock(fd, LOCK_EX) == 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::chrono::milliseconds step = kFirstPollStep;
    for (;;) {
        const int error = TryFlock(fd, LOCK_EX | LOCK_NB);
        if (error == 0)
            return true;
        if (error != EWOULDBLOCK)
            return false;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
        step = std::min(step * 2, kLastPollStep);
    }
}

} // namespace

std::shared_ptr<NamedLock> NamedLock::Create(const QString& name) {
    return CreateIn(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), name);
}

std::shared_ptr<NamedLock> NamedLock::CreateIn(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return nullptr;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return nullptr;
    QString fileName = name;
    fileName.replace(u'/', u'_').replace(u'\\', u'_');
    const QString path = folder + u'/' + fileName + QStringLiteral(".lock");
    const int fd = OpenLockFile(path);
    if (fd < 0)
        return nullptr;
    ::close(fd);
    return std::shared_ptr<NamedLock>(new NamedLock(name, path));
}

NamedLockGuard NamedLock::tryLock(int waitMs) const {
    // Every holding opens the file anew: flock excludes open files, not processes.
    const int fd = OpenLockFile(m_filePath);
    if (fd < 0)
        return {};
    if (!WaitForFlock(fd, waitMs)) {
        ::close(fd);
        return {};
    }
    return NamedLockGuard(fd);
}

NamedLockGuard::NamedLockGuard(NamedLockGuard&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

NamedLockGuard& NamedLockGuard::operator=(NamedLockGuard&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

NamedLockGuard::~NamedLockGuard() {
    release();
}

bool NamedLockGuard::release() {
    if (m_fd < 0)
        return false;
    // Unlocked explicitly: a child forked meanwhile shares the open file until it execs.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    return true;
}

} // namespace platform
