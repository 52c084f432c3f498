#pragma once

#include <cstdint>

// The program's end asked for by a termination signal. Work that waits (a sleep of a worker,
// a loop of the GUI thread) ends its wait early once it is asked, so that the end keeps its
// bound whatever wait is under way.
namespace platform {

// Safe in a signal handler: it only stores a flag.
void AskProcessEnd();
bool ProcessEndAsked();

// A close of a window the user asked while the GUI thread waits, until it is carried out: the
// waits that end early for the program's end end for it too. Counted, one end for each ask.
void AskWaitsCut();
void EndWaitsCut();
// The program's end asked, or a close of the user pending.
bool WaitsCutAsked();
// Why the waits are cut short, as a message tells it: "the program ends" or "the window closes".
const char* WaitsCutReason();

// Sleeps ms; false when the end or a close was asked before or during the sleep, which then
// ends early.
bool SleepUnlessEndAsked(int64_t ms);

} // namespace platform
