/*
 * Builds locks between processes from flock on one file per name. Create picks the folder and
 * proves that the file can be opened; tryLock opens it again and passes the locked descriptor to a
 * guard, which unlocks and closes it on release or destruction. The files are left in place: a
 * removed file would be replaced by a new one, which doesn't exclude holders of the old.
 */
#include "platform/NamedLock.h"

#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace platform {

namespace {

// The lock files are the user's own.
constexpr mode_t kLockFileMode = 0600;

int OpenLockFile(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kLockFileMode);
}

bool WaitForFlock(int fd, int waitMs) {
    // A negative wait has no limit; otherwise the milliseconds become a fixed end time.
    const FileLockClock::time_point deadline = waitMs < 0
                                                   ? FileLockClock::time_point::max()
                                                   : FileLockClock::now() + std::chrono::milliseconds(waitMs);
    return LockWholeFile(fd, FileLockKind::Exclusive, deadline) == FileLockResult::Locked;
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
    // Separators would lead into other folders. "a/b" and "a\b" both become "a_b.lock" and so
    // share one lock.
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

// The source gives up the descriptor, so that only one guard closes it.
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
    UnlockWholeFile(m_fd);
    ::close(m_fd);
    // Makes a second release, such as the destructor's, return false without closing a descriptor
    // number that is in use again.
    m_fd = -1;
    return true;
}

} // namespace platform
