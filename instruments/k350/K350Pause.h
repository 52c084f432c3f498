#pragma once

#include <cstdint>

// Every fixed pause of the collector link and its protocol goes through this one function, so
// that tests record the pauses and return at once; the time-outs stay real.
using K350PauseFn = void (*)(uint32_t ms);

void K350Pause(uint32_t ms);
// Null restores the real sleep; gives the function it replaces (null for the real one).
K350PauseFn SetK350PauseFunction(K350PauseFn pause);

// How long the abort sequence after a failed upload block may send its filler bytes: 2000 ms.
// Tests may shorten it; 0 restores the real limit. Gives the limit it replaces.
uint32_t K350FillerLimitMs();
uint32_t SetK350FillerLimitMs(uint32_t ms);
