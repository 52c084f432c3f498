#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The recursive lock of a database connection. What its holder reports goes out once the holder
// has let go of the last level: a report may show a box that waits for the GUI thread, and that
// thread may itself be waiting for this lock (a paint that reads the database).
class ReportingMutex {
public:
    void lock();
    bool try_lock();
    void unlock();

    // Held by the calling thread: the report runs once that thread lets go of the lock; otherwise
    // at once.
    void Report(std::function<void()> report);

private:
    std::recursive_mutex m_Mutex;
    std::atomic<std::thread::id> m_Owner{};
    int m_Depth = 0;
    std::vector<std::function<void()>> m_Pending;
};
