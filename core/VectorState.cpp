#include "core/VectorState.h"

namespace {

bool HasAvx() {
#if defined(__x86_64__) || defined(__i386__)
    // The check includes the system's saving of the wide registers; without it the clear would fault.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

} // namespace

// Out of line: the caller holds no wide register values across the call, whatever its own code.
__attribute__((noinline)) void ClearUpperVectorHalves() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = HasAvx();
    if (avx)
        __asm__ volatile("vzeroupper");
#endif
}
