#pragma once

#include <cstdint>
#include <vector>

// The columns of the zone boundary table: r.m.s. velocity in mm/s and in in/s, r.m.s.
// displacement in µm.
enum IsoZoneColumn : int32_t {
    ISO_ZONE_VELOCITY_MM_S = 0,
    ISO_ZONE_VELOCITY_IN_S = 1,
    ISO_ZONE_DISPLACEMENT_UM = 2,
};

// The zone boundaries A/B, B/C and C/D of a machine's ISO group (IsoGroup 3 to 6) and
// foundation (IsoFoundation 3 rigid, 4 flexible) in one column of the table; false, and
// the list untouched, for any other pair or column.
bool GetIsoZoneLimits(int32_t group, int32_t foundation, IsoZoneColumn column, std::vector<double>& limits);

// The velocity zone boundaries in mm/s r.m.s.
bool GetIsoVelocityZoneLimits(int32_t group, int32_t foundation, std::vector<double>& limits);

// The advisor's velocity limits of a machine group in mm/s r.m.s.: the warning at the A/B
// boundary and the danger at the C/D boundary, where the machine-group alarm limits put the
// reports' second level (warning) and their last (danger), so that the advisor's words for a
// value name the level the reports show for it.
bool GetIsoAdvisorVelLimits(int32_t group, int32_t foundation, double& warning, double& danger);
