// Linked into the test programs of ThreadSanitizer builds only.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs on the memory
// and the thread state of the parent until it execs. ThreadSanitizer's clone interceptor treats
// that as a fork and runs its after-fork bookkeeping in the child, on the state it shares with
// the parent, so that the parent comes back with corrupted counters and locks. From then on the
// parent misses lock and join hand-offs, in the starting thread and in others, and reports races
// that are none (after one run of the sqlite3 tool, data its threads share under a lock).
// Here such a start becomes a plain fork, which ThreadSanitizer follows, with the process fd
// QProcess asked for; the child then runs the same code, in its own copy, up to its exec. Every
// other clone goes on to ThreadSanitizer's interceptor.
#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) noexcept {
    va_list rest;
    va_start(rest, arg);
    int* parentTid = va_arg(rest, int*);
    void* tls = va_arg(rest, void*);
    int* childTid = va_arg(rest, int*);
    va_end(rest);

    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    constexpr int kSignalMask = 0xff;
    const bool processStart = (flags & kVfork) == kVfork && (flags & kSignalMask) == SIGCHLD &&
                              (flags & ~(kVfork | CLONE_PIDFD | kSignalMask)) == 0;
    if (processStart) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(fn(arg));
        if (pid > 0 && (flags & CLONE_PIDFD) != 0) {
            const int fd = int(syscall(SYS_pidfd_open, pid, 0));
            if (fd < 0) {
                const int error = errno;
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                errno = error;
                return -1;
            }
            *parentTid = fd;
        }
        return pid;
    }

    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}

#endif
