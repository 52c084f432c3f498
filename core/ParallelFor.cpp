#include "core/ParallelFor.h"

#include "core/ThreadHandOver.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class DefaultPool : public QThreadPool {
public:
    DefaultPool() {
        const int hw = int(std::thread::hardware_concurrency());
        setMaxThreadCount(std::max(1, hw - 1));
    }
};

Q_GLOBAL_STATIC(DefaultPool, g_defaultPool)

// What the calling thread and its helpers share. Helpers hold it by shared pointer, so
// it outlives the last helper even if the caller has already returned.
struct LoopState {
    LoopState(qsizetype n, const std::function<void(qsizetype)>& b) : count(n), body(b) {}

    const qsizetype count;
    const std::function<void(qsizetype)>& body;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};

    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    std::exception_ptr error;

    void Work() {
        while (!failed.load(std::memory_order_relaxed)) {
            const qsizetype i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                break;
            // The error is kept only once its catch has ended, and the caller takes it out of the
            // state: the exception ends on the caller's thread, not on a helper's that outlives
            // the loop (its count of references is atomic inside the C++ runtime, where the
            // thread sanitizer cannot see it).
            std::exception_ptr caught;
            try {
                body(i);
            } catch (...) {
                caught = std::current_exception();
            }
            if (caught) {
                std::lock_guard lock(mutex);
                if (!error)
                    error = std::move(caught);
                failed = true;
            }
        }
    }
};

class Helper : public QRunnable {
public:
    explicit Helper(std::shared_ptr<LoopState> state) : m_state(std::move(state)) { setAutoDelete(false); }

    void run() override {
        PoolThreadIdleEnd();
        // The pool hands the helper over under its own lock, inside Qt Core, which the thread
        // sanitizer cannot see: without this it reads everything the caller wrote before the
        // loop (a database's rows and tree when it is opened again) as a race with the helpers.
        ThreadHandOverAcquire(this);
        {
            const std::shared_ptr<LoopState> state = m_state;
            state->Work();
            std::lock_guard lock(state->mutex);
            if (--state->running == 0)
                state->done.notify_all();
        }
        PoolThreadIdleBegin();
    }

private:
    std::shared_ptr<LoopState> m_state;
};

} // namespace

QThreadPool* ParallelDefaultPool() {
    return g_defaultPool();
}

void ParallelFor(qsizetype count, const std::function<void(qsizetype)>& body, QThreadPool* pool) {
    if (count <= 0)
        return;
    if (count == 1) {
        body(0);
        return;
    }
    if (!pool)
        pool = ParallelDefaultPool();

    auto state = std::make_shared<LoopState>(count, body);
    // Helpers are only started on threads that are free now; nothing is queued, so the
    // caller never waits for work that has not begun.
    std::vector<std::unique_ptr<Helper>> helpers;
    const qsizetype wanted = std::min<qsizetype>(count - 1, std::max(0, pool->maxThreadCount()));
    for (qsizetype h = 0; h < wanted; ++h) {
        auto helper = std::make_unique<Helper>(state);
        {
            std::lock_guard lock(state->mutex);
            ++state->running;
        }
        ThreadHandOverRelease(helper.get());
        if (!pool->tryStart(helper.get())) {
            std::lock_guard lock(state->mutex);
            --state->running;
            break;
        }
        helpers.push_back(std::move(helper));
    }

    state->Work();

    std::unique_lock lock(state->mutex);
    state->done.wait(lock, [&] { return state->running == 0; });
    std::exception_ptr error = std::move(state->error);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}
