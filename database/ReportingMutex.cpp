/*
 * Counts the levels of a recursive lock, so that the outermost unlock knows when the queued
 * reports may run.
 */
#include "database/ReportingMutex.h"

#include <utility>

void ReportingMutex::lock() {
    m_Mutex.lock();
    if (m_Depth++ == 0)
        m_Owner = std::this_thread::get_id();
}

bool ReportingMutex::try_lock() {
    if (!m_Mutex.try_lock())
        return false;
    if (m_Depth++ == 0)
        m_Owner = std::this_thread::get_id();
    return true;
}

void ReportingMutex::unlock() {
    if (--m_Depth > 0) {
        m_Mutex.unlock();
        return;
    }
    m_Owner = std::thread::id();
    // The queue is emptied while the mutex is still held, so the next holder starts with none and
    // a report may lock again.
    std::vector<std::function<void()>> pending;
    pending.swap(m_Pending);
    m_Mutex.unlock();
    for (const std::function<void()>& report : pending)
        report();
}

void ReportingMutex::Report(std::function<void()> report) {
    if (m_Owner.load() == std::this_thread::get_id())
        m_Pending.push_back(std::move(report));
    else
        report();
}
