#pragma once

#include <QRecursiveMutex>

// Qt's mutexes wait on futexes inside Qt Core, which is not built with the thread sanitizer, so
// the sanitizer cannot see that two threads took turns on one: the guard announces every lock
// and unlock to it as well. Without the sanitizer it is a plain locker.
#if defined(__SANITIZE_THREAD__)
#define ORVEX_ANNOUNCE_LOCKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVEX_ANNOUNCE_LOCKS 1
#endif
#endif
#ifdef ORVEX_ANNOUNCE_LOCKS
#include <sanitizer/tsan_interface.h>
#endif

class PainterLockGuard {
public:
    explicit PainterLockGuard(QRecursiveMutex& mutex) : m_pMutex(&mutex) { Lock(); }
    ~PainterLockGuard() {
        if (m_Locked)
            Unlock();
    }
    PainterLockGuard(const PainterLockGuard&) = delete;
    PainterLockGuard& operator=(const PainterLockGuard&) = delete;

    void Lock() {
        m_pMutex->lock();
#ifdef ORVEX_ANNOUNCE_LOCKS
        __tsan_acquire(m_pMutex);
#endif
        m_Locked = true;
    }
    void Unlock() {
#ifdef ORVEX_ANNOUNCE_LOCKS
        __tsan_release(m_pMutex);
#endif
        m_Locked = false;
        m_pMutex->unlock();
    }

private:
    QRecursiveMutex* m_pMutex;
    bool m_Locked = false;
};
