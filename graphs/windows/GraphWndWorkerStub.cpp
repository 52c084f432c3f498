// A plain update worker that the window base runs on until the worker's own source lands;
// the whole file goes then.
#include "graphs/windows/GraphWnd.h"

#include <chrono>

using namespace std::chrono_literals;

void IGraphWnd::StartWorker() {
    workerThread = std::thread(&IGraphWnd::WorkerMain, this);
    workerThreadId = workerThread.get_id();
}

bool IGraphWnd::EndWorker() {
    // A second call finds destroying set and returns false. The worker must not call this, as it
    // would join itself.
    std::lock_guard<std::mutex> guard(lock);
    if (destroying)
        return false;
    destroying = true;
    // The running pass has to end first: its last step sets pendingLevel to 1 and would overwrite
    // the 0 that stops the loop.
    WaitForPendingUpdate();
    pendingLevel = 0;
    if (workerEvent)
        workerEvent->Set();
    updatesEnabled = false;
    if (workerThread.joinable())
        workerThread.join();
    // The worker waits on this event, so it goes after the join.
    workerEvent.reset();
    return true;
}

void IGraphWnd::WorkerMain(IGraphWnd* w) {
    for (;;) {
        w->workerEvent->WaitAndReset();
        const int level = w->pendingLevel;
        if (level == 0)
            break;
        if (level == 1)
            continue;
        const bool first = w->firstRunPending;
        w->firstRunPending = false;
        // Publishes the stage: pendingLevel for requests made meanwhile, lastStartedLevel as the
        // stage a later request resumes from.
        auto enter = [w](int l) {
            w->pendingLevel = l;
            w->lastStartedLevel = l;
        };
        // A pass enters at its level and falls through the later stages. The lambda lets a stage
        // return early and still reach the reset below.
        [&] {
            if (level > 6)
                return;
            if (level <= 2) {
                enter(2);
                if (!w->LoadGraphData() || w->abortRequested)
                    return;
                std::this_thread::sleep_for(1ms);
                if (!w->PrepareGraphData() || w->abortRequested)
                    return;
            }
            if (level <= 3) {
                enter(3);
                if (w->abortRequested)
                    return;
                std::this_thread::sleep_for(1ms);
                const int ok = w->AssignPainterData();
                if (w->abortRequested) {
                    w->abortRequested = 0;
                    return;
                }
                if (!ok)
                    return;
                w->PostMessage(WM_REFRESH_CAPTION);
            }
            if (level <= 4) {
                enter(4);
                if (!w->DrawPainters() || w->abortRequested)
                    return;
            }
            if (level <= 5) {
                enter(5);
                w->DrawPainterOverlays();
                if (w->abortRequested)
                    return;
                w->PostMessage(WM_FILL_CURSOR_BAR);
            }
            enter(6);
            w->DrawExtras();
            if (w->abortRequested)
                return;
            w->lastStartedLevel = 6;
            w->RefreshPainters(false);
        }();
        // Also reached after a failure or an abort; threads spinning in WaitForPendingUpdate or
        // WaitUntilIdle are released here.
        w->pendingLevel = 1;
        if (first)
            w->OnFirstUpdateDone();
    }
}

void IGraphWnd::RequestUpdate(int level) {
    if (!updatesEnabled)
        return;
    const int pending = pendingLevel;
    // A pass at stage 3 will still reach 5, so a request for 5 is dropped; a request for 2 stops
    // it and starts over.
    if (pending > 1 && pending < level)
        return;
    if (pending > 1)
        WaitForPendingUpdate();
    // A pass that stopped at stage 3 left the later ones undone, so a request for 5 then starts at
    // 3.
    pendingLevel = std::min(int(lastStartedLevel), level);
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
    while (pendingLevel > 1)
        std::this_thread::yield();
    // Cleared after the pass has ended, or the next one would abort at its first test.
    abortRequested = 0;
}

int IGraphWnd::FinishPendingUpdate() {
    WaitForPendingUpdate();
    return 1;
}

void IGraphWnd::WaitUntilIdle() {
    // Lets the pass run to its end, where WaitForPendingUpdate cuts it short.
    while (pendingLevel > 1)
        std::this_thread::yield();
}

void IGraphWnd::PostRefresh() {
    PostMessage(WM_REFRESH_CAPTION);
}

void IGraphWnd::PostClearCursorBar() {
    PostMessage(WM_CLEAR_CURSOR_BAR);
}
