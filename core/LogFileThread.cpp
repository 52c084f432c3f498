#include "core/LogFileThread.h"

#include "core/ProgramLog.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Job {
    std::function<void()> work;
    bool begun = false;
    bool done = false;
};

} // namespace

// Shared with the thread, which may outlive its owner while held in a file.
struct LogFileThread::State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queue;
    std::shared_ptr<Job> running;
    bool started = false;
    bool ending = false;
    // The work running went on past its caller's deadline.
    bool held = false;

    void Serve() {
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return ending || !queue.empty(); });
            if (queue.empty())
                return;
            running = std::move(queue.front());
            queue.pop_front();
            running->begun = true;
            std::function<void()> work = std::move(running->work);
            guard.unlock();
            work();
            work = nullptr;
            guard.lock();
            running->done = true;
            running.reset();
            held = false;
            changed.notify_all();
        }
    }
};

std::chrono::steady_clock::time_point LogEndWorkDeadline() {
    return std::max(LogEndDeadline(),
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(kLogLineWaitMs));
}

LogFileThread::LogFileThread() : m_pState(std::make_shared<State>()) {}

LogFileThread::~LogFileThread() {
    std::unique_lock guard(m_pState->lock);
    m_pState->ending = true;
    m_pState->changed.notify_all();
}

LogFileThread::Outcome LogFileThread::Run(std::function<void()> work,
                                          std::chrono::steady_clock::time_point deadline,
                                          const std::function<void()>& meanwhile) {
    State& state = *m_pState;
    std::unique_lock guard(state.lock);
    if (state.held || state.ending) {
        guard.unlock();
        if (meanwhile)
            meanwhile();
        return Outcome::NotRun;
    }
    if (!state.started) {
        // Detached: at the process's end it may be inside a file that never answers; the state it
        // uses is its own share.
        std::thread([shared = m_pState] { shared->Serve(); }).detach();
        state.started = true;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    state.queue.push_back(job);
    state.changed.notify_all();
    if (meanwhile) {
        guard.unlock();
        meanwhile();
        guard.lock();
    }
    if (state.changed.wait_until(guard, deadline, [&] { return job->done; }))
        return Outcome::Done;
    if (!job->begun) {
        state.queue.erase(std::find(state.queue.begin(), state.queue.end(), job));
        return Outcome::NotRun;
    }
    state.held = true;
    return Outcome::GoesOn;
}
