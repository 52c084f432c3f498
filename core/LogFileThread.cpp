#include "core/LogFileThread.h"

#include "core/ProgramLog.h"
#include "platform/FdIo.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Back-to-back lines meet their other side awake within these: no wake-up between them.
constexpr auto kCallerSpin = std::chrono::microseconds(50);
constexpr auto kWriterSpin = std::chrono::microseconds(100);
// Where the two share a core, each gives it up to the other this many times before it sleeps,
// but only while the other side is awake, in a run of lines: a core given up by a side whose
// other side sleeps goes to whatever else runs there, for that one's whole turn, and a lone
// line would wait for it.
constexpr int kSharedCoreYields = 4;

// A spin only helps while the other side runs on another core: where it waits for the core of
// the spinning side (a process bound to one core, a loaded machine) it takes the very time the
// other side needs. The side's core as it last said, or -1 while it sleeps.
bool OtherSideRunsElsewhere(const std::atomic<int>& otherCpu) {
    const int other = otherCpu.load(std::memory_order_relaxed);
    return other >= 0 && other != ::sched_getcpu();
}

// Written only when it changes: the other side reads it at every line.
void SayCpu(std::atomic<int>& cpu, int now) {
    if (cpu.load(std::memory_order_relaxed) != now)
        cpu.store(now, std::memory_order_relaxed);
}

// Lives in its caller's frame: the caller leaves only once the thread no longer reaches it.
struct Job {
    std::function<void()> work;
    Job* next = nullptr;
    bool begun = false;
    std::atomic<bool> done{false};
};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

// True once ready() holds; false when it still does not at until.
template <class Ready> bool SpinUntil(const Ready& ready, Clock::time_point until) {
    for (unsigned i = 1;; ++i) {
        if (ready())
            return true;
        if (i % 16 == 0 && Clock::now() >= until)
            return ready();
        CpuRelax();
    }
}

} // namespace

// Shared with the thread, which may outlive its owner while held in a file.
struct LogFileThread::State {
    std::mutex lock;
    std::condition_variable workQueued; // waited for by the thread only
    std::condition_variable workDone;   // waited for by callers
    Job* first = nullptr;
    Job* last = nullptr;
    // How many jobs are queued, for the thread's spin, which holds no lock.
    std::atomic<int> queued{0};
    // The work running, or null once its caller has left.
    Job* running = nullptr;
    int doneWaiters = 0;
    bool threadAsleep = false;
    // The cores of the thread (-1 while it sleeps) and of the last caller, for the spins.
    std::atomic<int> threadCpu{-1};
    std::atomic<int> callerCpu{-1};
    bool started = false;
    bool ending = false;
    // The work running went on past its caller's deadline.
    bool held = false;
    // A caller runs its work on its own thread: the thread waits for it.
    bool runningHere = false;

    void Push(Job* job) {
        (last ? last->next : first) = job;
        last = job;
        queued.store(queued.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    Job* Pop() {
        Job* job = first;
        first = job->next;
        if (!first)
            last = nullptr;
        queued.store(queued.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        return job;
    }

    void Remove(Job* job) {
        Job* before = nullptr;
        for (Job* at = first; at != job; at = at->next)
            before = at;
        (before ? before->next : first) = job->next;
        if (last == job)
            last = before;
        queued.store(queued.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }

    // threadIdle: the job woke the sleeping thread (or started it), so nothing runs it yet.
    LogFileThread::Outcome Await(Job& job, Clock::time_point deadline, bool threadIdle) {
        const auto isDone = [&] { return job.done.load(std::memory_order_acquire); };
        if (isDone())
            return Outcome::Done;
        if (threadIdle) {
            // Sleeping at once hands the core to the woken thread.
        } else if (OtherSideRunsElsewhere(threadCpu)) {
            if (SpinUntil(isDone, std::min(deadline, Clock::now() + kCallerSpin)))
                return Outcome::Done;
        } else {
            // The thread shares this core: it runs while this caller gives the core up.
            for (int i = 0; i < kSharedCoreYields; ++i) {
                ::sched_yield();
                if (isDone())
                    return Outcome::Done;
            }
        }
        std::unique_lock guard(lock);
        ++doneWaiters;
        const bool done = workDone.wait_until(guard, deadline, isDone);
        --doneWaiters;
        if (done)
            return Outcome::Done;
        if (!job.begun) {
            Remove(&job);
            return Outcome::NotRun;
        }
        held = true;
        // Nobody is left to tell when it ends.
        running = nullptr;
        return Outcome::GoesOn;
    }

    // here on the caller's thread, with the guard held on entry, when nothing is queued, running or
    // held: true when it did the work (and meanwhile then ran). Otherwise false with the guard held
    // again, so that the caller's work takes its place before anything given meanwhile.
    bool TryHere(std::unique_lock<std::mutex>& guard, const std::function<bool()>& here,
                 const std::function<void()>& meanwhile) {
        if (held || ending || first || running || runningHere)
            return false;
        runningHere = true;
        guard.unlock();
        // What was given meanwhile runs after this, on the thread, in order.
        const auto release = [this] {
            std::unique_lock again(lock);
            runningHere = false;
            const bool wake = threadAsleep && (first || ending);
            again.unlock();
            if (wake)
                workQueued.notify_one();
        };
        bool done = false;
        try {
            done = here();
            if (done && meanwhile)
                meanwhile();
        } catch (...) {
            release();
            throw;
        }
        if (done) {
            release();
            return true;
        }
        guard.lock();
        runningHere = false;
        // Work queued meanwhile found the thread held off by this: it goes on now, not only
        // when the caller queues its own.
        if (threadAsleep && (first || ending))
            workQueued.notify_one();
        return false;
    }

    void Serve() {
        std::unique_lock guard(lock);
        const auto idle = [&] { return runningHere || (!first && !ending); };
        // The caller of the last work went on awake rather than sleeping until it ended.
        bool callerAwake = false;
        for (;;) {
            if (idle()) {
                SayCpu(threadCpu, ::sched_getcpu());
                const auto hasWork = [&] { return queued.load(std::memory_order_acquire) > 0; };
                const bool spin = !runningHere;
                guard.unlock();
                if (!spin) {
                } else if (OtherSideRunsElsewhere(callerCpu)) {
                    SpinUntil(hasWork, Clock::now() + kWriterSpin);
                } else if (callerAwake) {
                    // The caller shares this core: its next line comes while the thread gives
                    // the core up.
                    for (int i = 0; i < kSharedCoreYields && !hasWork(); ++i)
                        ::sched_yield();
                }
                guard.lock();
                if (idle()) {
                    threadAsleep = true;
                    SayCpu(threadCpu, -1);
                    workQueued.wait(guard, [&] { return !idle(); });
                    threadAsleep = false;
                }
            }
            SayCpu(threadCpu, ::sched_getcpu());
            if (!first)
                return;
            Job* job = Pop();
            job->begun = true;
            running = job;
            std::function<void()> work = std::move(job->work);
            guard.unlock();
            work();
            work = nullptr;
            guard.lock();
            held = false;
            if (running) {
                // The last touch of the job: a caller who sees it may leave at once.
                running->done.store(true, std::memory_order_release);
                running = nullptr;
            }
            callerAwake = doneWaiters == 0;
            if (doneWaiters > 0)
                workDone.notify_all();
        }
    }
};

std::chrono::steady_clock::time_point LogEndWorkDeadline() {
    // A work whose file's lock did not come by the end's bound tells its lines on standard error
    // then, which takes up to a line's wait: its caller, who would tell them too, waits for that.
    return std::max(LogEndDeadline() + std::chrono::milliseconds(2 * kLogLineWaitMs),
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(kLogLineWaitMs));
}

LogFileThread::LogFileThread() : m_pState(std::make_shared<State>()) {}

LogFileThread::~LogFileThread() {
    std::unique_lock guard(m_pState->lock);
    m_pState->ending = true;
    m_pState->workQueued.notify_one();
}

LogFileThread::Outcome LogFileThread::Run(std::function<void()> work,
                                          std::chrono::steady_clock::time_point deadline,
                                          const std::function<void()>& meanwhile,
                                          const std::function<bool()>& here) {
    State& state = *m_pState;
    std::unique_lock guard(state.lock);
    if (state.held || state.ending) {
        guard.unlock();
        if (meanwhile)
            meanwhile();
        return Outcome::NotRun;
    }
    if (here && state.TryHere(guard, here, meanwhile))
        return Outcome::Done;
    // A thread that sleeps, or has yet to start, runs nothing: its caller does not wait awake.
    const bool wake = state.threadAsleep;
    bool threadIdle = wake;
    if (!state.started) {
        // Detached: at the process's end it may be inside a file that never answers; the state it
        // uses is its own share.
        std::thread([shared = m_pState] { shared->Serve(); }).detach();
        state.started = true;
        threadIdle = true;
    }
    Job job;
    job.work = std::move(work);
    state.Push(&job);
    SayCpu(state.callerCpu, ::sched_getcpu());
    guard.unlock();
    if (wake)
        state.workQueued.notify_one();
    std::exception_ptr thrown;
    if (meanwhile) {
        // The job lives in this frame: it is waited for even when meanwhile fails.
        try {
            meanwhile();
        } catch (...) {
            thrown = std::current_exception();
        }
    }
    const Outcome outcome = state.Await(job, deadline, threadIdle);
    if (thrown)
        std::rethrow_exception(thrown);
    return outcome;
}

bool LogFileThread::RunHere(const std::function<bool()>& here) {
    std::unique_lock guard(m_pState->lock);
    return m_pState->TryHere(guard, here, {});
}

namespace {

std::atomic<int64_t> g_errorLinesLeftOut{0};
// Of those, the lines not yet told on standard error itself: its next text that goes says so.
std::atomic<int64_t> g_errorLinesUntold{0};

// The lines of a text whose write went on past its caller and has not ended yet.
std::atomic<int64_t> g_errorLinesHeld{0};

constexpr int kWriteRunning = 0;
constexpr int kWriteEnded = 1;
constexpr int kCallerGone = 2;

void CountErrorLinesLeftOut(int64_t lines) {
    g_errorLinesLeftOut.fetch_add(lines, std::memory_order_relaxed);
    g_errorLinesUntold.fetch_add(lines);
}

// Never destroyed: lines are told up to the process's very end, from any thread.
LogFileThread& StandardErrorThread() {
    static auto* thread = new LogFileThread;
    return *thread;
}

} // namespace

bool WriteStandardError(std::string text, std::chrono::steady_clock::time_point deadline) {
    if (text.empty())
        return true;
    const auto lines =
        static_cast<int64_t>(std::max<ptrdiff_t>(1, std::count(text.begin(), text.end(), '\n')));
    // The thread's own: a write that goes on past the deadline outlives this frame. Whichever of
    // the write's end and its caller's leaving comes last counts a text not written; until then a
    // text held in its write is counted as held.
    struct Written {
        std::atomic<bool> ok{false};
        std::atomic<int> state{kWriteRunning};
    };
    auto written = std::make_shared<Written>();
    const LogFileThread::Outcome outcome = StandardErrorThread().Run(
        [written, lines, text = std::move(text)] {
            const int64_t untold = g_errorLinesUntold.exchange(0);
            const std::string told =
                untold > 0 ? std::to_string(untold) + " lines could not be written to standard error\n" + text
                           : text;
            const bool ok =
                platform::WriteFully(STDERR_FILENO, QByteArrayView(told.data(), qsizetype(told.size())));
            if (!ok && untold > 0)
                g_errorLinesUntold.fetch_add(untold);
            written->ok.store(ok);
            if (written->state.exchange(kWriteEnded) == kCallerGone) {
                g_errorLinesHeld.fetch_sub(lines);
                if (!ok)
                    CountErrorLinesLeftOut(lines);
            }
        },
        deadline);
    if (outcome == LogFileThread::Outcome::GoesOn) {
        g_errorLinesHeld.fetch_add(lines);
        if (written->state.exchange(kCallerGone) != kWriteEnded)
            return false;
        g_errorLinesHeld.fetch_sub(lines);
    }
    if (outcome != LogFileThread::Outcome::NotRun && written->ok.load())
        return true;
    CountErrorLinesLeftOut(lines);
    return false;
}

int64_t StandardErrorLinesLeftOut() {
    return g_errorLinesLeftOut.load(std::memory_order_relaxed) + g_errorLinesHeld.load();
}
