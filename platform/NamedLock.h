#pragma once

#include <QString>

#include <memory>

// A lock known by name to every thread and every process of the user: the counterpart of
// a named mutex. The name becomes a lock file in the runtime folder ($XDG_RUNTIME_DIR);
// each holding is an exclusive flock on an open of its own of that file, so threads of
// one process exclude each other as processes do, and the kernel ends the holding of a
// process that dies. The file is left in place: removing it would let two holders in.
//
//     std::shared_ptr<NamedLock> lock = NamedLock::Create("Global\\OrvexLogMutex");
//     NamedLockGuard held = lock->tryLock(1000);
//     if (held) { ... }                       // released when held goes out of scope
namespace platform {

class NamedLockGuard;

class NamedLock {
public:
    // Waits without a time limit.
    static constexpr int kWaitForever = -1;

    // Makes sure the lock file can be opened (creating the runtime folder and the file
    // when missing); null when it can't. Any text will do as the name: "/" and "\" in it
    // are replaced for the file name.
    static std::shared_ptr<NamedLock> Create(const QString& name);
    // The same with the lock file in the given folder, for a lock that processes of other
    // sessions (another runtime folder) must see as well.
    static std::shared_ptr<NamedLock> CreateIn(const QString& folder, const QString& name);

    const QString& name() const { return m_name; }
    const QString& filePath() const { return m_filePath; }

    // Waits at most waitMs milliseconds (0: a single try; kWaitForever) for the lock; the
    // guard tells whether it was got. The object may be shared by threads.
    [[nodiscard]] NamedLockGuard tryLock(int waitMs) const;

private:
    NamedLock(const QString& name, const QString& filePath) : m_name(name), m_filePath(filePath) {}

    QString m_name;
    QString m_filePath;
};

// One holding of a NamedLock, given up by release() or on destruction; movable.
class NamedLockGuard {
public:
    NamedLockGuard() = default;
    NamedLockGuard(NamedLockGuard&& other) noexcept;
    NamedLockGuard& operator=(NamedLockGuard&& other) noexcept;
    NamedLockGuard(const NamedLockGuard&) = delete;
    NamedLockGuard& operator=(const NamedLockGuard&) = delete;
    ~NamedLockGuard();

    bool isLocked() const { return m_fd >= 0; }
    explicit operator bool() const { return isLocked(); }
    // Gives the lock up; false when it was not held.
    bool release();

private:
    friend class NamedLock;
    explicit NamedLockGuard(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

} // namespace platform
