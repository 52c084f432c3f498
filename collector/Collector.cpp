#include "collector/Collector.h"

#include "core/ActionProgress.h"
#include "core/ProgramTime.h"
#include "core/TickSource.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

std::atomic<I_Db*> CollectorDb{nullptr};
std::atomic<int> StopRequest{0};
std::atomic<int> SaveCutOff{0};
std::atomic<int> StopValuesLost{0};
std::atomic<bool> StopValuesUncounted{false};
std::atomic<int> ValuesGivenUp{0};
std::atomic<int> StopValuesQueued{-1};
std::atomic<uint32_t> LastTransferTick{0};
QString g_CollectorDbName;
QString g_CollectorMode;
QString g_CrashDumpPath;

bool IsStopRequested() {
    return StopRequest.load() != 0;
}

int StopExitCode() {
    return StopValuesLost.load() > 0 || ValuesGivenUp.load() > 0 || StopValuesUncounted.load()
               ? kExitValuesLost
               : 0;
}

int StopValuesLostCount() {
    return StopValuesUncounted.load() ? -1 : StopValuesLost.load() + ValuesGivenUp.load();
}

namespace {

class StopRequestProgress : public IActionProgressObj {
public:
    bool IsCancelled() override { return IsStopRequested(); }
};

std::atomic<CollectorTickFn> g_tick{nullptr};
std::atomic<CollectorTimeFn> g_time{nullptr};

std::mutex g_wakeMutex;
std::condition_variable g_wake;
bool g_wakePending = false;

void Wake() {
    {
        std::lock_guard lock(g_wakeMutex);
        g_wakePending = true;
    }
    g_wake.notify_all();
}

} // namespace

IActionProgressObj& CollectorProgress() {
    static StopRequestProgress progress;
    return progress;
}

IActionProgressObj& fooObj = CollectorProgress();

uint64_t CollectorTickCount64() {
    const CollectorTickFn tick = g_tick.load();
    return tick ? tick() : GetTickCountMs();
}

uint32_t CollectorTickCount() {
    return static_cast<uint32_t>(CollectorTickCount64());
}

double CollectorProgramTime() {
    const CollectorTimeFn time = g_time.load();
    return time ? time() : GetLocalTimeMs();
}

void SetCollectorClocks(CollectorTickFn tick, CollectorTimeFn programTime) {
    g_tick.store(tick);
    g_time.store(programTime);
}

void RequestDownloadNow() {
    LastTransferTick.store(0);
    Wake();
}

void RequestStop() {
    StopRequest.store(1);
    Wake();
}

void WaitForWorkerWake(uint32_t ms) {
    std::unique_lock lock(g_wakeMutex);
    g_wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_wakePending; });
    g_wakePending = false;
}
