/*
 * Sets a scale's from and to bounds to rounded values: symmetric about a center, on a side left
 * open, or outward from zero.
 */
#include "controls/Scale.h"

#include "controls/DrawPrimitivesTicks.h"
#include "core/NiceNumbers.h"

#include <cfloat>
#include <cmath>

void CScale::CenterOnWithMargin(double c, double margin) {
    // DBL_MAX stands for "no center given"; the middle of the range is used then.
    if (c >= DBL_MAX)
        c = from + std::fabs(to - from) / 2;
    // The farther bound decides the half width: 0 to 10 about 4 with margin 0.1 gives 6.6 before
    // rounding.
    const double h = std::fmax(std::fabs(to - c), std::fabs(from - c)) * (1 + margin);
    double n = 0;
    NiceValueAbove(h, n);
    from = c - n;
    to = c + n;
}

void CScale::SetRangeWithMargin(double a, double b) {
    const bool hasFrom = a > -DBL_MAX;
    const bool hasTo = b < DBL_MAX;
    if (hasFrom)
        from = a;
    if (hasTo)
        to = b;
    if (hasFrom && hasTo)
        return;
    // The margin of the range as it is once the given bound is set.
    const double m = 0.1 * std::fabs(to - from);
    double nice = 0;
    if (!hasTo)
        to = NiceValueAbove(to + m, nice);
    // With both bounds open, to has already moved here, but m still measures the old range.
    if (!hasFrom)
        from = NiceValueBelow(from - m, nice);
}

void CScale::SetNiceRangeFromZero(double margin) {
    const auto below = [](double x) { return -NiceNumber(std::fabs(x), NiceRangeValues, false); };
    double f = from > 0 ? 0.0 : from < 0 ? below(from) : -NiceRangeValues.front();
    double t = NiceNumber(to, NiceRangeValues, true);
    if (margin > 0) {
        const double base = std::fmin(from, 0.0);
        const double extra = std::fabs(to - base) * margin;
        if (f < 0 && std::fabs(f - base) < extra)
            f = below(f - extra);
        if (std::fabs(t - to) < extra)
            t = NiceNumber(t + extra, NiceRangeValues, true);
    }
    from = f;
    to = t;
}
