// The update worker of the graph windows: one thread a window that loads and draws in levels
// 2 to 6 while the GUI thread stays responsive. The GUI thread asks for a level, aborts a run
// that a new request makes stale and waits for the worker without a time limit; the worker
// touches no widget and posts what the GUI thread must show.
#include "graphs/base/GraphWnd.h"
#include "platform/HeapRetention.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The short pause between the heavy steps, so the GUI thread gets a turn.
void PauseBetweenSteps() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Every change of the level wakes the threads that wait for it.
void SetLevel(std::atomic<int>& level, int value) {
    level = value;
    level.notify_all();
}

// Until the worker is idle (level 1 or 0), without a time limit. The wait blocks on the level
// rather than yielding in a loop: a GUI thread spinning on the core the worker shares slowed
// the very run it waited for.
void WaitForIdleLevel(std::atomic<int>& level) {
    for (int now = level.load(); now > 1; now = level.load())
        level.wait(now);
}

} // namespace

void IGraphWnd::StartWorker() {
    // The windows' point arrays are tens of MB, made and dropped with every window.
    platform::RetainFreedHeapMemory();
    if (!workerEvent)
        workerEvent = std::make_unique<GraphWorkerEvent>();
    workerThread = std::thread(&IGraphWnd::WorkerMain, this);
    workerThreadId = workerThread.get_id();
}

void IGraphWnd::WorkerMain(IGraphWnd* window) {
    for (;;) {
        window->workerEvent->WaitAndReset();
        const int level = window->pendingLevel.load();
        if (level == 0)
            break;
        if (level == 1)
            continue;
        const bool firstRun = window->firstRunPending;
        window->firstRunPending = false;
        if (level <= 6)
            window->RunUpdatesUntilImagesKept(level);
        // Announced before the worker goes idle, so that whoever waited for idle finds it done.
        if (firstRun)
            window->OnFirstUpdateDone();
        SetLevel(window->pendingLevel, 1);
    }
}

void IGraphWnd::RunUpdatesUntilImagesKept(int level) {
    // A resize during a run leaves the painters' new images undrawn; a few runs more at most,
    // so a window resized again and again still goes idle.
    constexpr int kMaxRedraws = 3;
    for (int redraw = 0;; ++redraw) {
        imagesReplaced = false;
        ++updateRun;
        RunUpdateLevels(level);
        if (redraw == kMaxRedraws || !imagesReplaced.load() || abortRequested.load() != 0 ||
            pendingLevel.load() == 0)
            return;
        level = std::min(lastStartedLevel.load(), 4);
    }
}
void IGraphWnd::RunUpdateLevels(int level) {
    const auto enter = [this](int l) {
        SetLevel(pendingLevel, l);
        lastStartedLevel = l;
    };
    const auto aborted = [this] { return abortRequested.load() != 0; };

    if (level <= 2) {
        enter(2);
        const int loaded = LoadGraphData();
        PauseBetweenSteps();
        if (!loaded || aborted())
            return;
        PauseBetweenSteps();
        if (!PrepareGraphData() || aborted())
            return;
    } else if (level == 3 && aborted()) {
        return;
    }
    if (level <= 3) {
        enter(3);
        PauseBetweenSteps();
        const int assigned = AssignPainterData();
        if (aborted()) {
            abortRequested = 0;
            return;
        }
        if (!assigned)
            return;
        PauseBetweenSteps();
        PostRefresh();
    }
    if (level <= 4) {
        enter(4);
        if (!DrawPainters() || aborted())
            return;
    }
    if (level <= 5) {
        enter(5);
        DrawPainterOverlays();
        if (aborted())
            return;
        PostMessage(WM_FILL_CURSOR_BAR);
    }
    enter(6);
    DrawExtras();
    if (aborted())
        return;
    lastStartedLevel = 6;
    RefreshPainters(false);
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (aborted() && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::yield();
    RefreshPainters(false);
}

void IGraphWnd::RequestUpdate(int level) {
    if (!updatesEnabled)
        return;
    const int pending = pendingLevel.load();
    // An earlier level pending or running covers this one.
    if (pending > 1 && pending < level)
        return;
    if (pending > 1)
        WaitForPendingUpdate();
    SetLevel(pendingLevel, std::min(lastStartedLevel.load(), level));
    workerEvent->Set();
}

int IGraphWnd::TryRequestUpdate(int level) {
    if (!updatesEnabled)
        return 0;
    RequestUpdate(level);
    return 1;
}

void IGraphWnd::WaitForPendingUpdate() {
    abortRequested = 1;
    WaitForIdleLevel(pendingLevel);
    abortRequested = 0;
}

int IGraphWnd::FinishPendingUpdate() {
    WaitForPendingUpdate();
    return 1;
}

void IGraphWnd::WaitUntilIdle() {
    WaitForIdleLevel(pendingLevel);
}

void IGraphWnd::PostRefresh() {
    PostMessage(WM_REFRESH_CAPTION);
}

void IGraphWnd::PostClearCursorBar() {
    PostMessage(WM_CLEAR_CURSOR_BAR);
}

bool IGraphWnd::EndWorker() {
    std::lock_guard<std::mutex> guard(lock);
    if (destroying)
        return false;
    destroying = true;
    WaitForPendingUpdate();
    SetLevel(pendingLevel, 0);
    if (workerEvent)
        workerEvent->Set();
    updatesEnabled = false;
    if (workerThread.joinable())
        workerThread.join();
    workerEvent.reset();
    return true;
}
