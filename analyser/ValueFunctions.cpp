#include "analyser/ValueFunctions.h"

#include <cfloat>
#include <cmath>

namespace k220 {

bool IsValue(double x) {
    return x < DBL_MAX && x != static_cast<double>(FLT_MAX);
}

bool IsPositiveValue(double x) {
    return x > 0.0 && IsValue(x);
}

bool DoublesEqual(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool ConvertAmplitudePhase(double& amplitude, double& phase, double x, int32_t kind, bool inverted) {
    // The same step as the unit conversion's: an inverted phase sign is the lagging convention.
    return IntegrateAmplitudePhase(amplitude, phase, x, kind, inverted);
}

double NormalizePhase(double degrees) {
    if (IsNoValue(degrees))
        return degrees;
    double r = std::fmod(degrees, 360.0);
    if (r > 180.0)
        r -= 360.0;
    else if (r <= -180.0)
        r += 360.0;
    return r;
}

void PolarToCartesian(double amplitude, double phaseDegrees, double& x, double& y) {
    if (IsNoValue(amplitude) || IsNoValue(phaseDegrees)) {
        x = NoValue();
        y = NoValue();
        return;
    }
    const double radians = phaseDegrees * M_PI / 180.0;
    x = amplitude * std::cos(radians);
    y = amplitude * std::sin(radians);
}

bool ArraysEqual(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

double ArrayMinMax(const double* values, size_t n, double& minimum, double& maximum) {
    if (values == nullptr || n == 0) {
        minimum = maximum = NoValue();
        return minimum;
    }
    minimum = maximum = values[0];
    for (size_t i = 1; i < n; ++i) {
        if (values[i] < minimum)
            minimum = values[i];
        if (values[i] > maximum)
            maximum = values[i];
    }
    return minimum;
}

bool CheckByteCondition(const LimitCondition& condition, uint8_t value) {
    const double v = value;
    switch (condition.mode) {
    case 0:
        return true;
    case 1:
        return value == 0;
    case 2:
        return value != 0;
    case 4:
        return condition.firstLimit <= v && v <= condition.secondLimit;
    default:
        return false;
    }
}

bool CheckValueCondition(const LimitCondition& condition, double value) {
    switch (condition.mode) {
    case 0:
        return true;
    case 1:
        return IsValue(value) && value <= condition.firstLimit;
    case 2:
        return IsValue(value) && value >= condition.firstLimit;
    case 4:
        return IsValue(value) && condition.firstLimit <= value && value <= condition.secondLimit;
    default:
        return false;
    }
}

bool UsesStandardUnitItems(int32_t dataType) {
    return dataType != 6 && dataType != 15 && dataType != 16 && dataType != 18 && dataType != 26;
}

bool IsBinaryInputType(int32_t dataType) {
    return dataType == 18;
}

bool UsesShortUnitItems(int32_t dataType) {
    return dataType == 15 || dataType == 16;
}

bool IsDataType26(int32_t dataType) {
    return dataType == 26;
}

bool IsDataType6(int32_t dataType) {
    return dataType == 6;
}

} // namespace k220
