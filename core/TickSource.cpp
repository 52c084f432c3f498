#include "core/TickSource.h"

#include <atomic>
#include <chrono>

namespace {

uint64_t MonotonicMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<TickSourceFn> g_Source{&MonotonicMs};

} // namespace

uint64_t GetTickCountMs() {
    return g_Source.load(std::memory_order_acquire)();
}

void SetTickSource(TickSourceFn source) {
    g_Source.store(source ? source : &MonotonicMs, std::memory_order_release);
}
