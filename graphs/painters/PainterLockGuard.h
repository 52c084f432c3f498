#pragma once

#include <QRecursiveMutex>

#include "core/ThreadHandOver.h"

// Qt's mutexes wait on futexes inside Qt Core, which the thread sanitizer cannot see, so the
// guard announces every lock and unlock to it as well. Without the sanitizer it is a plain locker.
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
        ThreadHandOverAcquire(m_pMutex);
        m_Locked = true;
    }
    void Unlock() {
        ThreadHandOverRelease(m_pMutex);
        m_Locked = false;
        m_pMutex->unlock();
    }

private:
    QRecursiveMutex* m_pMutex;
    bool m_Locked = false;
};
