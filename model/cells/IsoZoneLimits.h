#pragma once

#include <cstdint>
#include <vector>

// The velocity zone boundaries A/B, B/C and C/D in mm/s r.m.s. of a machine's ISO group
// (IsoGroup 3 to 6) and foundation (IsoFoundation 3 rigid, 4 flexible); false, and the
// list untouched, for any other pair.
bool GetIsoVelocityZoneLimits(int32_t group, int32_t foundation, std::vector<double>& limits);
