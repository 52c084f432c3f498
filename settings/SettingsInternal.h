#pragma once

#include <cstdint>

// Shared between the files of the settings object, not for other code.

// Runs the colour-and-font hook, if one is set.
void RunColourFontSaveHook();
// The kept values of "MinGraphWidth" and "MinGraphHeight" (negative until read).
int32_t KeptMinGraphWidth();
int32_t KeptMinGraphHeight();
