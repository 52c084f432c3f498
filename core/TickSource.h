#pragma once

#include <cstdint>

// A 64-bit millisecond tick count that only moves forward (the monotonic clock), for pauses
// and durations. Tests replace the source to put the count where they need it.
uint64_t GetTickCountMs();

using TickSourceFn = uint64_t (*)();
// Null restores the monotonic clock.
void SetTickSource(TickSourceFn source);
