#include "core/ProgramKind.h"

#include <atomic>

namespace {
std::atomic<bool> g_Collector{false};
} // namespace

void SetRunningInCollector(bool collector) {
    g_Collector.store(collector, std::memory_order_release);
}

bool IsRunningInCollector() {
    return g_Collector.load(std::memory_order_acquire);
}
