/*
 * Both kinds of lock run through one polling loop: the public functions turn the kind into the
 * kernel's constant and hand Poll a non-blocking attempt, which returns 0 or an errno as its
 * value. Poll alone decides between waiting and giving up, and sets errno for Busy and
 * Unavailable. Unlocking makes one pass through the same attempt functions and drops the result.
 */
#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace platform {

namespace {

// Polling steps: short at first, so that a lock given up soon is taken soon, then no busier
// than needed.
constexpr std::chrono::milliseconds kFirstPollStep{1};
constexpr std::chrono::milliseconds kLastPollStep{5};

// try: 0 when got, else the errno of the attempt (never EINTR).
template <class Try> FileLockResult Poll(FileLockClock::time_point deadline, Try attempt) {
    std::chrono::milliseconds step = kFirstPollStep;
    for (;;) {
        const int error = attempt();
        if (error == 0)
            return FileLockResult::Locked;
        // These three mean that another holder has the lock; waiting cannot cure other errors, so
        // they end the loop at once.
        if (error != EWOULDBLOCK && error != EAGAIN && error != EACCES) {
            errno = error;
            return FileLockResult::Unavailable;
        }
        const FileLockClock::time_point now = FileLockClock::now();
        // Checked only after an attempt, so a wait of 0 or a deadline already past still gets one
        // try.
        if (now >= deadline) {
            errno = EWOULDBLOCK;
            return FileLockResult::Busy;
        }
        // Sleeps run 1, 2, 4, 5, 5 ms and so on, the last cut to the time left.
        std::this_thread::sleep_for(std::min<FileLockClock::duration>(step, deadline - now));
        step = std::min(step * 2, kLastPollStep);
    }
}

FileLockClock::time_point DeadlineIn(int waitMs) {
    return FileLockClock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
}

int TryFlock(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

int TryRange(int fd, short type, off_t start, off_t length) {
    // Zeroed because F_OFD_SETLK demands l_pid 0; a length of 0 reaches to the end of the file.
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = length;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &l) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

} // namespace

FileLockResult LockWholeFile(int fd, FileLockKind kind, FileLockClock::time_point deadline) {
    const int operation = kind == FileLockKind::Exclusive ? LOCK_EX : LOCK_SH;
    return Poll(deadline, [&] { return TryFlock(fd, operation); });
}

FileLockResult LockWholeFile(int fd, FileLockKind kind, int waitMs) {
    return LockWholeFile(fd, kind, DeadlineIn(waitMs));
}

void UnlockWholeFile(int fd) {
    (void)TryFlock(fd, LOCK_UN);
}

FileLockResult LockFileRange(int fd, FileLockKind kind, off_t start, off_t length, int waitMs) {
    const short type = kind == FileLockKind::Exclusive ? F_WRLCK : F_RDLCK;
    return Poll(DeadlineIn(waitMs), [&] { return TryRange(fd, type, start, length); });
}

void UnlockFileRange(int fd, off_t start, off_t length) {
    (void)TryRange(fd, F_UNLCK, start, length);
}

} // namespace platform
