#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// An event that stays signalled until it is reset; every waiter wakes while it is set.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled = false) : m_Signalled(signalled) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event is signalled, false when the time ran out first.
    bool Wait(uint32_t milliseconds);
    void Wait();

private:
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Signalled;
};
