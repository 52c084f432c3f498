/*
 * Defines the marker for an empty double and integrates or derives a sine given as amplitude and
 * phase, leaving a marked amplitude or phase untouched by the arithmetic.
 */
#include "core/k220/NoValue.h"

#include <cfloat>
#include <cmath>

namespace k220 {

double NoValue() {
    return DBL_MAX;
}

bool IsNoValue(double x) {
    // Positive infinity also counts as no value; large negative numbers do not.
    return x >= DBL_MAX || x == static_cast<double>(FLT_MAX);
}

void SetNoValue(double* out) {
    *out = DBL_MAX;
}

namespace {

double WrapPhase(double degrees) {
    // fmod keeps huge phases from looping; the result lies in (-360, 360).
    double r = std::fmod(degrees, 360.0);
    // 170 + 90 = 260 becomes -100, and -180 becomes 180, so each angle has one form.
    if (r > 180.0)
        r -= 360.0;
    else if (r <= -180.0)
        r += 360.0;
    return r;
}

} // namespace

bool IntegrateAmplitudePhase(double& amplitude, double& phase, double omega, int32_t order, bool phaseLags) {
    if (order == 0)
        return true;
    // Written as a negated comparison so that a NaN omega fails too.
    if (!(omega > DBL_MIN) || IsNoValue(omega)) {
        SetNoValue(&amplitude);
        SetNoValue(&phase);
        return false;
    }
    double shift = 0.0;
    switch (order) {
    case 1:
        shift = 90.0;
        break;
    case 2:
        shift = 180.0;
        break;
    case -1:
        shift = -90.0;
        break;
    case -2:
        shift = -180.0;
        break;
    default:
        break; // no shift, but the phase is still wrapped before the order fails
    }
    if (!phaseLags)
        shift = -shift;
    if (!IsNoValue(phase))
        phase = WrapPhase(phase + shift);
    // Only an unsupported order leaves the shift at zero; a negated zero compares equal as well.
    if (shift == 0.0)
        return false;
    if (!IsNoValue(amplitude)) {
        if (order == 1)
            amplitude /= omega;
        else if (order == 2)
            amplitude /= omega * omega;
        else if (order == -1)
            amplitude *= omega;
        else
            amplitude *= omega * omega;
    }
    return true;
}

} // namespace k220
