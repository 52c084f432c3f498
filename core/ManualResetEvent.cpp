/*
 * Blocks threads on a condition variable until a mutex-guarded flag is set; a wait leaves the flag
 * as it is, so later waits return at once until a reset makes them block again.
 */
#include "core/ManualResetEvent.h"

#include <chrono>

void ManualResetEvent::Set() {
    {
        std::lock_guard lock(m_Lock);
        m_Signalled = true;
    }
    m_Changed.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(m_Lock);
    m_Signalled = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(m_Lock);
    return m_Signalled;
}

bool ManualResetEvent::Wait(uint32_t milliseconds) {
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_Signalled; });
}

void ManualResetEvent::Wait() {
    std::unique_lock lock(m_Lock);
    m_Changed.wait(lock, [this] { return m_Signalled; });
}
