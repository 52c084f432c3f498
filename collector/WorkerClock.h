#pragma once

#include "platform/WinTime.h"

#include <cstdint>

// The clocks the collector's worker reads. Tests replace them to put the time where a case
// needs it; null restores the real clock.
using CollectorTickFn = uint64_t (*)();        // steady milliseconds
using CollectorLocalTimeFn = SYSTEMTIME (*)(); // local wall-clock time
void SetCollectorTickSource(CollectorTickFn source);
void SetCollectorLocalTimeSource(CollectorLocalTimeFn source);

// Steady millisecond count: the 32-bit form wraps after 49.7 days, and every difference of
// two values is taken in unsigned 32-bit arithmetic.
uint32_t CollectorTickCount();
uint64_t CollectorTickCount64();
SYSTEMTIME CollectorLocalTime();
// The local time as program time.
double CollectorProgramTime();
