#pragma once

#include <chrono>
#include <sys/types.h>

// The one way a lock on a file that other processes open too is taken: tried without blocking
// and polled until a deadline of the caller's, so that a process holding it never holds the
// caller up past that. Two forms, each a family of its own to the kernel: the whole file
// (flock, owned by the open file) and a byte range (an open file description lock, fcntl).
namespace platform {

enum class FileLockKind { Shared, Exclusive };

enum class FileLockResult {
    Locked,
    // Someone else kept it past the deadline; errno is EWOULDBLOCK.
    Busy,
    // The file system keeps no such locks, or the call failed otherwise; errno tells.
    Unavailable,
};

using FileLockClock = std::chrono::steady_clock;

// The whole file's flock through this open file.
FileLockResult LockWholeFile(int fd, FileLockKind kind, FileLockClock::time_point deadline);
FileLockResult LockWholeFile(int fd, FileLockKind kind, int waitMs);
void UnlockWholeFile(int fd);

// An open file description's lock of the bytes [start, start + length).
FileLockResult LockFileRange(int fd, FileLockKind kind, off_t start, off_t length, int waitMs);
void UnlockFileRange(int fd, off_t start, off_t length);

// How long a write of a settings file (an ini file of the programs) waits for the file's lock:
// long enough for a few writers of ours in turn on a slow disk (each reads, writes and syncs a
// small file), short enough that a console, a save or a stop is answered at once. Held past
// that, the write changes nothing and fails with errno EWOULDBLOCK.
inline constexpr int kProfileLockWaitMs = 1000;

} // namespace platform
