#pragma once

#include <cstdint>

// Every fixed pause of the collector link and its protocol goes through this one function, so
// that tests record the pauses and return at once; the time-outs stay real.
using K350PauseFn = void (*)(uint32_t ms);

void K350Pause(uint32_t ms);
// Null restores the real sleep; gives the function it replaces (null for the real one).
K350PauseFn SetK350PauseFunction(K350PauseFn pause);
