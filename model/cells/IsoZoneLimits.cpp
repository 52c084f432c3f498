/*
 * Looks up three ascending zone limits in a fixed table by machine group, foundation and unit
 * column. GetIsoZoneLimits does the lookup, and the other two functions narrow it to mm/s and then
 * to the outer two limits.
 */
#include "model/cells/IsoZoneLimits.h"

namespace {

struct IsoZoneRow {
    double mmPerS[3];
    double inPerS[3];
    double um[3];
};

// Large machines rigid and flexible, then medium-sized machines rigid and flexible.
constexpr IsoZoneRow kIsoZoneRows[4] = {
    {{2.3, 4.5, 7.1}, {0.09, 0.18, 0.28}, {29, 57, 90}},
    {{3.5, 7.1, 11.0}, {0.14, 0.28, 0.43}, {45, 90, 140}},
    {{1.4, 2.8, 4.5}, {0.06, 0.11, 0.18}, {22, 45, 71}},
    {{2.3, 4.5, 7.1}, {0.09, 0.18, 0.28}, {37, 71, 113}},
};

} // namespace

bool GetIsoZoneLimits(int32_t group, int32_t foundation, IsoZoneColumn column, std::vector<double>& limits) {
    if (group < 3 || group > 6 || (foundation != 3 && foundation != 4))
        return false;
    // Groups 3 and 5 share the large-machine row, 4 and 6 the medium-sized one.
    const bool large = group == 3 || group == 5;
    // Medium-sized groups start at row 2 and foundation 4 adds one: group 6 on foundation 4 gives
    // row 3.
    const IsoZoneRow& row = kIsoZoneRows[(large ? 0 : 2) + (foundation == 4 ? 1 : 0)];
    const double* values = nullptr;
    switch (column) {
    case ISO_ZONE_VELOCITY_MM_S:
        values = row.mmPerS;
        break;
    case ISO_ZONE_VELOCITY_IN_S:
        values = row.inPerS;
        break;
    case ISO_ZONE_DISPLACEMENT_UM:
        values = row.um;
        break;
    default:
        return false;
    }
    // The caller's vector is replaced only here, so a refused call leaves it unchanged.
    limits.assign(values, values + 3);
    return true;
}

bool GetIsoVelocityZoneLimits(int32_t group, int32_t foundation, std::vector<double>& limits) {
    return GetIsoZoneLimits(group, foundation, ISO_ZONE_VELOCITY_MM_S, limits);
}

bool GetIsoAdvisorVelLimits(int32_t group, int32_t foundation, double& warning, double& danger) {
    std::vector<double> zones;
    if (!GetIsoVelocityZoneLimits(group, foundation, zones))
        return false;
    // Group 3 on foundation 3 gives a warning at 2.3 and danger at 7.1; the middle limit, 4.5, is
    // not passed on.
    warning = zones.front();
    danger = zones.back();
    return true;
}
