#pragma once

#include <cstdint>
#include <functional>

class cUserGlobalSettings;

// Stores changed machine-wide AI assistant values: directly when the program runs elevated,
// else, after the user agreed, through an elevated instance of the program started with
// "-ai(...)" that the calling thread waits for. The level alone is the caller's business.
void StoreAiSettings(cUserGlobalSettings& settings, int32_t enabled, int32_t userChange, int32_t level);
// Replaces the elevation test (nullptr or empty restores the process's own).
void SetAiElevationQuery(std::function<bool()> query);
// The elevation test in force, for the machine-wide AI values.
bool IsAiStoreElevated();

// Name other parts of the program use.
inline void SetPellanAccess(cUserGlobalSettings& settings, int32_t enabled, int32_t userChange,
                            int32_t level) {
    StoreAiSettings(settings, enabled, userChange, level);
}
