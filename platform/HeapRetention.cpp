#include "platform/HeapRetention.h"

#include <malloc.h>

#include <mutex>

namespace platform {

void RetainFreedHeapMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Blocks up to 32 MB (the largest a thread's heap takes) come from the heap, and up to
        // 256 MB of freed memory at its top stays with the process. Fixed values also stop the
        // thresholds from moving with each free.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    });
}

} // namespace platform
