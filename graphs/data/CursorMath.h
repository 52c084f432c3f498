#pragma once

#include "controls/AxisTransform.h"

#include <algorithm>
#include <cmath>

// The rounding the cursors share. A quotient of the mouse and a pattern's spacing may be
// huge or not a number; it is taken in double and range-checked before it becomes an int.
namespace cursor_math {

// Far beyond any pattern index or pixel, yet safe to turn into an int.
constexpr double kIntLimit = 1e9;

// The whole number nearest to v, halves away from zero, still in double.
inline double Whole(double v) {
    return std::round(v);
}

// NaN gives 0.
inline int ClampToInt(double v) {
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -kIntLimit, kIntLimit));
}

inline int Pixel(const ITransform* t, double v) {
    return ClampToInt(Whole(t->Transform(v)));
}

} // namespace cursor_math
