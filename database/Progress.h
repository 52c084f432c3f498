#pragma once

#include "core/FormatString.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class I_InfoWnd;
struct ProgressJob;

// The worker of a job: runs on a thread of its own and finds its argument and user data in
// the job record it is given.
using ProgressWorkerFn = void (*)(ProgressJob* job);

// The job record a progress window copies when it opens.
struct ProgressJob {
    QString title;
    ProgressWorkerFn worker = nullptr;
    void* arg = nullptr; // as a rule the object that runs the job
    void* userData = nullptr;
    int32_t value = 0;
    QString text1;
    QString text2;
    std::atomic<int32_t>* cancelFlag = nullptr; // only for a job that may be cancelled
};

class CProgress;

// Shows a job while its worker runs: opens a window for the job, hands it to the owner
// (CProgress::SetProgressWindow) while it is open, runs the worker on a thread of its own and
// returns when the thread has ended. The main program registers one with a progress dialog.
using ProgressRunner = std::function<void(CProgress& owner, ProgressJob& job)>;

// Null restores the default runner: the worker on a thread with a window that shows nothing.
// On the application's thread it runs the calls the worker hands to that thread (a message
// box asked by the worker) while it waits for the worker to end.
void SetProgressRunner(ProgressRunner runner);

// The progress-reporting base of objects that run long jobs under a progress window.
class CProgress {
public:
    CProgress() = default;
    virtual ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Runs the job under a progress window; false at once while a window of this object is
    // open. True, or for a cancellable job true when it was not cancelled.
    bool Run(ProgressWorkerFn worker, void* arg, const QString& title, void* userData, bool cancellable);

    // To the open window; nothing without one.
    void SetProgress(double percent);
    // Step i of n as i x 100 / n; nothing for n below 1.
    void SetProgressStep(int64_t i, int64_t n);
    void SetInfoText(const QString& text);
    // A formatted text of at most 511 characters.
    template <typename... Args> void SetInfoTextF(const QString& format, const Args&... args) {
        SetInfoText(FormatString(format, args...).left(kMaxInfoTextChars));
    }
    bool IsCancelled() const { return m_Cancel.load() != 0; }

    // For the runner: the window that shows this object's job, null when it closes.
    void SetProgressWindow(I_InfoWnd* wnd) { m_pProgressWnd.store(wnd); }
    I_InfoWnd* GetProgressWindow() const { return m_pProgressWnd.load(); }

    static constexpr int kMaxInfoTextChars = 511;

protected:
    std::atomic<I_InfoWnd*> m_pProgressWnd{nullptr}; // not owned
    ProgressJob m_Job;
    // Set by the window's cancel button on its thread, read by the worker on its own.
    std::atomic<int32_t> m_Cancel{0};
};
