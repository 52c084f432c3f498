#include "database/Progress.h"

#include "core/I_InfoWnd.h"
#include "platform/CloseHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The GUI thread cannot just join the worker: a worker that asks the user (a message box)
// hands the box to the application's thread and waits for the answer. While it waits here, the
// calls handed to the application object are run, and nothing else (no input, no timers).
void WaitServingGuiCalls(std::thread& worker, std::mutex& lock, std::condition_variable& ended,
                         const bool& done) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // A handed call may run a loop (a message box): the caller's windows stay until the end.
        platform::CloseHold hold;
        std::unique_lock<std::mutex> guard(lock);
        while (!done) {
            guard.unlock();
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
            guard.lock();
            ended.wait_for(guard, std::chrono::milliseconds(5), [&done] { return done; });
        }
    }
    worker.join();
}

void RunOnThread(CProgress& owner, ProgressJob& job) {
    I_InfoWnd silent;
    owner.SetProgressWindow(&silent);
    ProgressJob copy = job;
    if (copy.worker) {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        std::thread worker([&] {
            copy.worker(&copy);
            std::lock_guard<std::mutex> guard(lock);
            done = true;
            ended.notify_all();
        });
        WaitServingGuiCalls(worker, lock, ended, done);
    }
    owner.SetProgressWindow(nullptr);
}

std::mutex g_RunnerLock;
ProgressRunner g_Runner;

ProgressRunner CurrentRunner() {
    std::lock_guard<std::mutex> guard(g_RunnerLock);
    return g_Runner ? g_Runner : ProgressRunner(RunOnThread);
}

} // namespace

void SetProgressRunner(ProgressRunner runner) {
    std::lock_guard<std::mutex> guard(g_RunnerLock);
    g_Runner = std::move(runner);
}

CProgress::~CProgress() = default;

bool CProgress::Run(ProgressWorkerFn worker, void* arg, const QString& title, void* userData,
                    bool cancellable) {
    if (m_pProgressWnd.load())
        return false;
    m_Cancel.store(0);
    m_Job.title = title;
    m_Job.worker = worker;
    m_Job.arg = arg;
    m_Job.userData = userData;
    m_Job.cancelFlag = cancellable ? &m_Cancel : nullptr;
    CurrentRunner()(*this, m_Job);
    return !cancellable || m_Cancel.load() == 0;
}

void CProgress::SetProgress(double percent) {
    if (I_InfoWnd* wnd = m_pProgressWnd.load())
        wnd->SetInfoValue(percent);
}

void CProgress::SetProgressStep(int64_t i, int64_t n) {
    if (n < 1)
        return;
    // The product as a 32-bit number, the division in double precision.
    SetProgress(double(int32_t(i * 100)) / double(n));
}

void CProgress::SetInfoText(const QString& text) {
    if (I_InfoWnd* wnd = m_pProgressWnd.load())
        wnd->SetInfoText(text);
}
