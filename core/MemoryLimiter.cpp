/*
 * Counts the bytes of loaded blocks program-wide and frees the least recently used ones when the
 * count passes a limit. SetData stores a block, adds its size, registers it and then runs Enforce,
 * which orders the candidates by use stamp and releases them. A release lowers the count at once
 * and offers the memory to the delayed release queue; when that refuses, the releasing thread
 * frees it itself. The limiter and the queue have a lock each, and g_releasePaused is how a limit
 * check or a suspend call holds the release thread back.
 */
#include "core/MemoryLimiter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pthread.h>

namespace {

// More than 2 GiB may be held at once, so the total is a 64-bit count.
std::atomic<int64_t> g_totalLoadedBytes{0};
std::atomic<uint64_t> g_useCounter{0};
std::atomic<int64_t> g_upperLimit{kMemoryUpperLimit};
std::atomic<int64_t> g_lowerLimit{kMemoryLowerLimit};
// Read by the release thread without a lock.
std::atomic<bool> g_releasePaused{false};

// The two program-wide instances are never deleted, so a thread that meets a stop (or a block
// destroyed at exit) never touches a deleted object; started and stopped, they behave as
// created and deleted.
Thread_MemoryLimiter& Limiter() {
    static auto* limiter = new Thread_MemoryLimiter;
    return *limiter;
}

Thread_DelayedMemoryRelease& DelayedRelease() {
    static auto* release = new Thread_DelayedMemoryRelease;
    return *release;
}

uint64_t NextUseStamp() {
    return g_useCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// ---- IFreeAbleMemory ----

IFreeAbleMemory::IFreeAbleMemory() : useStamp(NextUseStamp()) {}

IFreeAbleMemory::~IFreeAbleMemory() {
    // Forget comes before the block's own lock is taken: a running check may be inside Release
    // waiting for that lock, so waiting for the check with the lock held would deadlock.
    Limiter().Forget(this);
    std::lock_guard<std::mutex> guard(lock);
    ReleaseLocked();
}

void IFreeAbleMemory::SetData(void* block, uint64_t blockSize) {
    {
        std::lock_guard<std::mutex> guard(lock);
        ReleaseLocked();
        // A null block just drops the old one: nothing is counted or registered, and no check
        // follows.
        if (!block)
            return;
        data = block;
        size = blockSize;
        g_totalLoadedBytes.fetch_add(int64_t(blockSize));
        useStamp.store(NextUseStamp(), std::memory_order_relaxed);
        Limiter().Register(this);
    }
    // After leaving the block's lock: the check takes the locks of the blocks it releases.
    Limiter().Enforce();
}

bool IFreeAbleMemory::LoadData() {
    return false;
}

bool IFreeAbleMemory::GetData(void*& block, uint64_t& blockSize) {
    block = nullptr;
    blockSize = 0;
    std::unique_lock<std::mutex> guard(lock);
    // LoadData sets the block through SetData, which takes the lock itself, and may take other
    // locks (a record's) first: it runs without this one. A block freed again before the copy
    // is loaded once more.
    for (int attempt = 0; !data; ++attempt) {
        guard.unlock();
        // Attempts 0 and 1 may each load the block; attempt 2 gives up, so a block that keeps
        // being freed can't hold the caller in an endless loop.
        if (attempt == 2 || !LoadData())
            return false;
        guard.lock();
    }
    useStamp.store(NextUseStamp(), std::memory_order_relaxed);
    // Size 0 still asks for one byte, so that a null pointer from malloc means failure alone. The
    // copy is made under the lock, which keeps a release from freeing data midway.
    void* copy = std::malloc(size ? size_t(size) : 1);
    if (!copy)
        return false;
    std::memcpy(copy, data, size_t(size));
    block = copy;
    blockSize = size;
    return true;
}

bool IFreeAbleMemory::IsLoaded() {
    std::lock_guard<std::mutex> guard(lock);
    return data != nullptr;
}

bool IFreeAbleMemory::Release() {
    std::lock_guard<std::mutex> guard(lock);
    return ReleaseLocked();
}

// The caller holds the block's lock. The count drops when the block is handed over, not when the
// thread gets to free it, so the loop in Enforce sees its progress at once.
bool IFreeAbleMemory::ReleaseLocked() {
    if (!data)
        return false;
    Limiter().Unregister(this);
    if (!DelayedRelease().QueueBlock(data))
        std::free(data);
    g_totalLoadedBytes.fetch_sub(int64_t(size));
    data = nullptr;
    size = 0;
    return true;
}

// ---- Thread_MemoryLimiter ----

void Thread_MemoryLimiter::Register(IFreeAbleMemory* object) {
    std::lock_guard<std::mutex> guard(lock);
    if (started)
        registered.insert(object);
}

void Thread_MemoryLimiter::Unregister(IFreeAbleMemory* object) {
    std::lock_guard<std::mutex> guard(lock);
    registered.erase(object);
}

void Thread_MemoryLimiter::Forget(IFreeAbleMemory* object) {
    std::unique_lock<std::mutex> guard(lock);
    registered.erase(object);
    released.wait(guard, [object] { return object->checksHolding == 0; });
}

void Thread_MemoryLimiter::Enforce() {
    if (g_totalLoadedBytes.load() <= g_upperLimit.load())
        return;
    std::vector<IFreeAbleMemory*> candidates;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Tested again under the lock, because another thread may have brought the total down
        // since the first test.
        if (!started || g_totalLoadedBytes.load() <= g_upperLimit.load())
            return;
        // Each candidate is marked as held before the lock is left, so Forget keeps its destructor
        // waiting while the loops below use the pointer.
        candidates.assign(registered.begin(), registered.end());
        for (IFreeAbleMemory* object : candidates)
            ++object->checksHolding;
    }
    // The stamps may move on meanwhile; the order of this moment is good enough.
    std::vector<std::pair<uint64_t, IFreeAbleMemory*>> byUse;
    byUse.reserve(candidates.size());
    for (IFreeAbleMemory* object : candidates)
        byUse.emplace_back(object->GetUseStamp(), object);
    std::sort(byUse.begin(), byUse.end());

    const bool pause = DelayedRelease().IsRunning();
    if (pause)
        g_releasePaused = true;
    // With limits 1000 and 800, a total of 1050 and blocks of 100, three releases leave 950, 850
    // and 750, and the other blocks are kept. The loop still visits those to give back their hold;
    // otherwise Forget would wait for good. Once the hold is given back and the lock left, the
    // object may be destroyed, so it isn't touched again.
    for (const auto& [stamp, object] : byUse) {
        if (g_totalLoadedBytes.load() > g_lowerLimit.load())
            object->Release();
        std::lock_guard<std::mutex> guard(lock);
        if (--object->checksHolding == 0)
            released.notify_all();
    }
    if (pause)
        g_releasePaused = false;
}

void Thread_MemoryLimiter::Start() {
    std::lock_guard<std::mutex> guard(lock);
    // Blocks loaded before this point are not picked up here; they enter the registry at their
    // next SetData.
    started = true;
}

void Thread_MemoryLimiter::Stop() {
    std::lock_guard<std::mutex> guard(lock);
    started = false;
    // Loaded blocks keep their data and stay in the byte count; they merely stop being candidates
    // for a check.
    registered.clear();
}

bool Thread_MemoryLimiter::IsStarted() {
    std::lock_guard<std::mutex> guard(lock);
    return started;
}

size_t Thread_MemoryLimiter::RegisteredCount() {
    std::lock_guard<std::mutex> guard(lock);
    return registered.size();
}

// ---- Thread_DelayedMemoryRelease ----

Thread_DelayedMemoryRelease::~Thread_DelayedMemoryRelease() {
    Stop();
}

bool Thread_DelayedMemoryRelease::QueueBlock(void* block) {
    return Queue({block, true});
}

bool Thread_DelayedMemoryRelease::QueueObject(IReleaseObj* object) {
    return Queue({object, false});
}

bool Thread_DelayedMemoryRelease::Queue(const Entry& entry) {
    std::lock_guard<std::mutex> guard(lock);
    if (!running || stopping)
        return false;
    queue.push_back(entry);
    wakeSignalled = true;
    wakeEvent.notify_one();
    return true;
}

void Thread_DelayedMemoryRelease::Free(const Entry& entry) {
    if (entry.rawBlock)
        std::free(entry.pointer);
    else
        delete static_cast<IReleaseObj*>(entry.pointer);
}

void Thread_DelayedMemoryRelease::WorkOffQueue(std::unique_lock<std::mutex>& guard, bool stopWhenPaused) {
    while (!queue.empty()) {
        const Entry entry = queue.front();
        queue.pop_front();
        // Freed outside the lock: a deleted object may queue blocks of its own.
        guard.unlock();
        Free(entry);
        guard.lock();
        if (stopWhenPaused && g_releasePaused)
            break;
    }
}

void Thread_DelayedMemoryRelease::Run() {
    // Linux refuses thread names of more than 15 characters; this one has 13.
    pthread_setname_np(pthread_self(), kDelayedReleaseThreadName);
    std::unique_lock<std::mutex> guard(lock);
    while (!stopping) {
        wakeEvent.wait(guard, [this] { return wakeSignalled; });
        if (stopping)
            break;
        if (g_releasePaused) {
            // The event stays set: look again in 50 ms.
            guard.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            guard.lock();
            continue;
        }
        WorkOffQueue(guard, true);
        // Entries left over by a pause keep the event set, so the next round comes back to them.
        // If Stop came in while the lock was open, clearing the event does no harm: the loop tests
        // stopping before it waits again.
        if (queue.empty())
            wakeSignalled = false;
    }
}

void Thread_DelayedMemoryRelease::Start() {
    std::lock_guard<std::mutex> guard(lock);
    if (running)
        return;
    stopping = false;
    wakeSignalled = false;
    running = true;
    thread = std::thread([this] { Run(); });
}

void Thread_DelayedMemoryRelease::Stop() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!running || stopping)
            return;
        stopping = true;
        wakeSignalled = true;
        wakeEvent.notify_one();
        // The handle is moved out so that the join runs without the lock, which the worker needs
        // to see stopping and leave its loop.
        worker = std::move(thread);
    }
    if (worker.joinable())
        worker.join();
    std::unique_lock<std::mutex> guard(lock);
    // stopping is still true here, so a block queued by the destructor of an object deleted in
    // this pass is refused and freed by its caller. The flags are cleared after the queue is
    // empty.
    WorkOffQueue(guard, false);
    running = false;
    stopping = false;
    wakeSignalled = false;
}

bool Thread_DelayedMemoryRelease::IsRunning() {
    std::lock_guard<std::mutex> guard(lock);
    return running && !stopping;
}

size_t Thread_DelayedMemoryRelease::QueuedCount() {
    std::lock_guard<std::mutex> guard(lock);
    return queue.size();
}

// ---- program-wide operations ----

void StartMemoryLimiter() {
    Limiter().Start();
}

void StartDelayedMemoryRelease() {
    DelayedRelease().Start();
}

void StopDelayedMemoryRelease() {
    DelayedRelease().Stop();
}

void StopMemoryLimiter() {
    Limiter().Stop();
}

void QueueDelayedRelease(IReleaseObj* object) {
    if (object && !DelayedRelease().QueueObject(object))
        delete object;
}

void SuspendMemoryLimiter() {
    if (DelayedRelease().IsRunning())
        g_releasePaused = true;
}

void ResumeMemoryLimiter() {
    if (DelayedRelease().IsRunning())
        g_releasePaused = false;
}

bool IsMemoryLimiterStarted() {
    return Limiter().IsStarted();
}

bool IsDelayedMemoryReleaseStarted() {
    return DelayedRelease().IsRunning();
}

int64_t GetTotalLoadedBytes() {
    return g_totalLoadedBytes.load();
}

size_t GetDelayedReleaseQueueLength() {
    return DelayedRelease().QueuedCount();
}

void SetMemoryLimitsForTesting(int64_t upper, int64_t lower) {
    g_upperLimit = upper;
    g_lowerLimit = lower;
}
