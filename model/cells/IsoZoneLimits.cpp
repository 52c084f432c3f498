#include "model/cells/IsoZoneLimits.h"

bool GetIsoVelocityZoneLimits(int32_t group, int32_t foundation, std::vector<double>& limits) {
    if (group < 3 || group > 6 || (foundation != 3 && foundation != 4))
        return false;
    // Groups 3 and 5 share the large-machine row, 4 and 6 the medium-sized one.
    const bool large = group == 3 || group == 5;
    if (foundation == 4)
        limits = large ? std::vector<double>{3.5, 7.1, 11.0} : std::vector<double>{2.3, 4.5, 7.1};
    else
        limits = large ? std::vector<double>{2.3, 4.5, 7.1} : std::vector<double>{1.4, 2.8, 4.5};
    return true;
}
