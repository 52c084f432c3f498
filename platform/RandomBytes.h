#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills the buffer from the system's random source (getrandom), waiting for it to be
// seeded; false when it fails.
bool FillRandomBytes(uint8_t* buffer, size_t size);

} // namespace platform
