#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

// Graph data that can be rebuilt from the database is held in blocks counted program-wide.
// Above the upper limit the least recently used blocks are freed until the lower limit is
// reached; a freed block is rebuilt the next time it is asked for. Freeing goes to a
// background thread so that the thread that triggered it does not pay for it.
//
// Lock order: a block's lock before the registry's, never the other way round. The limit
// check copies and sorts its candidates under the registry lock, leaves it, and then releases
// them one by one; the queue's lock is taken last and nothing is freed under it.

// An object that the delayed release deletes through its virtual destructor.
class IReleaseObj {
public:
    virtual ~IReleaseObj() = default;
};

// The block of a graph data provider. Blocks come from malloc; SetData takes ownership.
class IFreeAbleMemory {
public:
    IFreeAbleMemory();
    virtual ~IFreeAbleMemory();
    IFreeAbleMemory(const IFreeAbleMemory&) = delete;
    IFreeAbleMemory& operator=(const IFreeAbleMemory&) = delete;

    // Replaces the block (the old one is released first) and runs the limit check.
    virtual void SetData(void* block, uint64_t size);
    // Rebuilds the block, normally by computing it again and calling SetData; true when the
    // block is present afterwards. The base has nothing to rebuild from.
    virtual bool LoadData();

    // A malloc'd copy of the block, which the caller frees with free; the block is rebuilt
    // (LoadData) when it was released. False, block null and size 0, when it can't be.
    bool GetData(void*& block, uint64_t& size);
    bool IsLoaded();
    // Frees the block (on the release thread when it runs); true when there was one.
    bool Release();

    uint64_t GetUseStamp() const { return useStamp.load(std::memory_order_relaxed); }

private:
    friend class Thread_MemoryLimiter;
    bool ReleaseLocked();

    std::mutex lock;
    void* data = nullptr;
    uint64_t size = 0;
    std::atomic<uint64_t> useStamp;
    // Limit checks holding this object as a candidate; guarded by the registry lock. The
    // destructor waits for them, so a check never releases a destroyed object.
    int checksHolding = 0;
};

// The registry of loaded blocks with the limit check; one for the program, with no thread of
// its own. It counts as started between StartMemoryLimiter and StopMemoryLimiter.
class Thread_MemoryLimiter {
public:
    void Register(IFreeAbleMemory* object);
    void Unregister(IFreeAbleMemory* object);
    // Unregisters and waits until no limit check holds the object any more.
    void Forget(IFreeAbleMemory* object);
    // Above the upper limit: releases the least recently used blocks down to the lower limit.
    void Enforce();

    void Start();
    void Stop();
    bool IsStarted();
    size_t RegisteredCount();

private:
    std::mutex lock;
    std::set<IFreeAbleMemory*> registered;
    std::condition_variable released;
    bool started = false;
};

// The background thread that frees queued blocks and deletes queued objects; one for the
// program, running between StartDelayedMemoryRelease and StopDelayedMemoryRelease.
class Thread_DelayedMemoryRelease {
public:
    ~Thread_DelayedMemoryRelease();

    // False when the thread does not run or is stopping: the caller frees at once.
    bool QueueBlock(void* block);
    bool QueueObject(IReleaseObj* object);

    void Start();
    // Stops the thread, then frees what is left in the queue on the calling thread.
    void Stop();
    bool IsRunning();
    size_t QueuedCount();

private:
    struct Entry {
        void* pointer;
        bool rawBlock; // else an IReleaseObj
    };
    bool Queue(const Entry& entry);
    void Run();
    // Takes entries from the front and frees them, the lock left while each is freed.
    void WorkOffQueue(std::unique_lock<std::mutex>& guard, bool stopWhenPaused);
    static void Free(const Entry& entry);

    std::deque<Entry> queue;
    std::mutex lock;
    // The manual-reset wake event: set when work was queued or the thread must stop.
    std::condition_variable wakeEvent;
    bool wakeSignalled = false;
    std::thread thread;
    bool running = false;
    std::atomic<bool> stopping{false};
};

// Creates the limiter when there is none (the main frame, when its window is created).
void StartMemoryLimiter();
// Creates the delayed release and its thread when there is none (after StartMemoryLimiter).
void StartDelayedMemoryRelease();
// Stops the thread; what is still queued is freed on the calling thread.
void StopDelayedMemoryRelease();
// Without the limiter, blocks are only counted.
void StopMemoryLimiter();
// Deletes the object on the release thread, or at once without it.
void QueueDelayedRelease(IReleaseObj* object);
// Hold the release thread off its queue (while a buffer is destroyed), and let it go on.
void SuspendMemoryLimiter();
void ResumeMemoryLimiter();

bool IsMemoryLimiterStarted();
bool IsDelayedMemoryReleaseStarted();
// The name of the release thread, as /proc shows it.
inline constexpr const char* kDelayedReleaseThreadName = "MemoryRelease";
// Bytes held in all loaded blocks.
int64_t GetTotalLoadedBytes();
// Entries waiting on the release thread.
size_t GetDelayedReleaseQueueLength();

// The fixed limits, 1048576000 and 838860800 bytes.
inline constexpr int64_t kMemoryUpperLimit = 1048576000;
inline constexpr int64_t kMemoryLowerLimit = 838860800;
// Tests change the limits so that they need no gigabyte of memory.
void SetMemoryLimitsForTesting(int64_t upper, int64_t lower);
