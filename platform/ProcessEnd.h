#pragma once

#include <cstdint>

// The program's end asked for by a termination signal. Work that waits (a sleep of a worker,
// a loop of the GUI thread) ends its wait early once it is asked, so that the end keeps its
// bound whatever wait is under way.
namespace platform {

// Safe in a signal handler: it only stores a flag.
void AskProcessEnd();
bool ProcessEndAsked();
// Sleeps ms; false when the end was asked before or during the sleep, which then ends early.
bool SleepUnlessEndAsked(int64_t ms);

} // namespace platform
