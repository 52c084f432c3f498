#pragma once

// Hand-overs between threads that the thread sanitizer cannot see. Qt Core is not built with
// it, so a hand-over inside Qt's own code (a runnable given to its thread pool, a futex of its
// mutexes) reads to the sanitizer as two threads touching the same memory unordered. The side
// that gives calls ThreadHandOverRelease(key) once what it hands over is written, the side that
// takes calls ThreadHandOverAcquire(key) before it reads it; the key is any address both sides
// know. Without the sanitizer both are empty.
#if defined(__SANITIZE_THREAD__)
#define ORVEX_THREAD_HAND_OVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVEX_THREAD_HAND_OVER 1
#endif
#endif

//
// Between two runnables a pool thread runs only the pool's own bookkeeping inside Qt Core (its
// lists of waiting threads and queued runnables, its wait conditions), under Qt's lock, which
// the sanitizer would read as races between pool threads. A runnable calls PoolThreadIdleEnd()
// first and PoolThreadIdleBegin() last: the thread's memory accesses go unchecked in between,
// and at most up to the thread's end (the sanitizer refuses a thread that ends while ignored).
#ifdef ORVEX_THREAD_HAND_OVER
#include <sanitizer/tsan_interface.h>

// The sanitizer's runtime has them; its header does not declare them.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

inline void ThreadHandOverRelease(const void* key) {
    __tsan_release(const_cast<void*>(key));
}
inline void ThreadHandOverAcquire(const void* key) {
    __tsan_acquire(const_cast<void*>(key));
}

namespace threadhandover {
struct Idle {
    bool on = false;
    ~Idle() {
        if (on)
            __tsan_ignore_thread_end();
    }
};
inline Idle& IdleOfThisThread() {
    thread_local Idle idle;
    return idle;
}
} // namespace threadhandover

inline void PoolThreadIdleBegin() {
    threadhandover::Idle& idle = threadhandover::IdleOfThisThread();
    if (!idle.on) {
        idle.on = true;
        __tsan_ignore_thread_begin();
    }
}
inline void PoolThreadIdleEnd() {
    threadhandover::Idle& idle = threadhandover::IdleOfThisThread();
    if (idle.on) {
        __tsan_ignore_thread_end();
        idle.on = false;
    }
}
#else
inline void ThreadHandOverRelease(const void*) {}
inline void ThreadHandOverAcquire(const void*) {}
inline void PoolThreadIdleBegin() {}
inline void PoolThreadIdleEnd() {}
#endif
