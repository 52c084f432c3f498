#pragma once

// Reloads of a graph window on its worker while the GUI thread reads what the window's lock
// guards: each read must see a whole set, never one being emptied or filled.
#include "graphs/base/GraphWnd.h"

#include <QCoreApplication>
#include <QRecursiveMutex>

#include <gtest/gtest.h>

#include <mutex>

namespace reloadrace_test {

// Rounds of a level-2 update; in each the GUI thread reads under the lock (and handles the
// window's posted messages) until the worker is idle again.
template <class Read> void ReloadWhileReading(IGraphWnd* window, QRecursiveMutex& lock, const Read& read) {
    constexpr int kRounds = 60;
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        window->RequestUpdate(2);
        // Many reads a turn of the event loop, so that some fall inside the load.
        for (int k = 0; k < 5 || window->pendingLevel.load() > 1; ++k) {
            for (int r = 0; r < 20; ++r) {
                std::lock_guard<QRecursiveMutex> guard(lock);
                read();
            }
            QCoreApplication::processEvents();
        }
    }
    window->WaitUntilIdle();
    QCoreApplication::processEvents();
}

} // namespace reloadrace_test
