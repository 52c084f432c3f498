/*
 * Does the arithmetic on an axis range given by two bounds. Most operations change the bounds in
 * place, and nothing here touches the autoFit flag. Some work in either direction by testing which
 * bound is larger, while others simply treat `from` as the lower one, so a caller with a reversed
 * range has to know which kind it uses.
 */
#include "controls/Scale.h"

#include <cfloat>
#include <cmath>
#include <utility>

CScale::CScale() : from(DBL_MIN), to(DBL_MAX) {}

CScale::CScale(double from, double to) : from(from), to(to) {}

CScale::~CScale() = default;

double CScale::GetSpan() const {
    return std::fabs(to - from);
}

double CScale::GetCenter() const {
    return from + std::fabs(to - from) / 2;
}

int CScale::IsUnbounded() const {
    return from <= -DBL_MAX || to >= DBL_MAX ? 1 : 0;
}

int CScale::Contains(double x) const {
    if (from > to)
        return to <= x && x <= from ? 1 : 0;
    return from <= x && x <= to ? 1 : 0;
}

int CScale::IsEqual(const CScale& other) const {
    return from == other.from && to == other.to ? 1 : 0;
}

void CScale::SetUnbounded() {
    from = -DBL_MAX;
    to = DBL_MAX;
}

int CScale::SetAscending(double a, double b) {
    if (a < b)
        SetRange(a, b);
    else if (a > b)
        SetRange(b, a);
    else
        return 0;
    return 1;
}

int CScale::SetDescending(double a, double b) {
    if (a > b)
        SetRange(a, b);
    else if (a < b)
        SetRange(b, a);
    else
        return 0;
    return 1;
}

void CScale::CopyRange(const CScale& other) {
    from = other.from;
    to = other.to;
}

void CScale::Normalize() {
    // Written as a negation so that NaN bounds are swapped too; for equal bounds the swap has no
    // effect.
    if (!(from < to))
        std::swap(from, to);
}

void CScale::CenterOn(double x) {
    // The distance to the farther bound, so that an ascending or reversed range still covers all
    // it did when x lies inside: 0 .. 10 about 3 gives d = 7 and the range -4 .. 10.
    const double d = std::fmax(std::fabs(from - x), std::fabs(x - to));
    if (from < to)
        SetRange(x - d, x + d);
    else if (from > to)
        SetRange(x + d, x - d);
}

void CScale::ExtendToCenterOn(double x) {
    const double a = std::fabs(x - from);
    const double b = std::fabs(to - x);
    if (a == b)
        return;
    // The bound nearer to x is the one that moves. For 0 .. 10 and x = 3, a is 3 and b is 7, so
    // `from` becomes 10 - 14 = -4 and 3 is the middle.
    if (a > b)
        to = from + 2 * a;
    else
        from = to - 2 * b;
}

double CScale::SetSpanKeepCenter(double span) {
    // Read before the bounds change, as GetCenter is computed from both.
    const double c = GetCenter();
    from = c - span / 2;
    to = c + span / 2;
    return from;
}

void CScale::ExpandByFactor(double k) {
    // For 0 .. 10 and k = 0.2, d is 1 and the result -1 .. 11. Equal bounds give d = 0 and stay.
    const double d = std::fabs(to - from) * k * 0.5;
    if (to > from) {
        to += d;
        from -= d;
    } else {
        to -= d;
        from += d;
    }
}

int CScale::ZoomAt(double fraction, double x, int keepFrom) {
    const int s = to >= from ? 1 : -1;
    const double e = std::fabs(to - from);
    // An empty range must leave here, because the span is a divisor below.
    if (e <= 0)
        return s;
    // n is the new span and f the part of it between `from` and x. For 0 .. 10, fraction 0.5 and x
    // = 2, n is 5 and f is 1, which gives 1 .. 6: x still lies a fifth of the way along.
    const double n = e - e * fraction;
    const double f = std::fabs(x - from) / e * n;
    if (!keepFrom)
        from = x - s * f;
    to = x + s * (n - f);
    return s;
}

void CScale::ExtendTo(double x) {
    if (x < from)
        from = x;
    if (x > to)
        to = x;
}

void CScale::Clamp(double* x) const {
    if (*x < from)
        *x = from;
    else if (*x > to)
        *x = to;
}

void CScale::Union(const CScale& other) {
    if (other.from < from)
        from = other.from;
    if (other.to > to)
        to = other.to;
}

// Both ranges are taken by value, so out may point to one of the ranges passed in. For 10 .. 0 and
// 5 .. 20 it receives 0 .. 20.
int CScale::UnionOf(CScale a, CScale b, CScale* out) {
    const double bounds[] = {a.from, a.to, b.from, b.to};
    double least = bounds[0];
    double greatest = bounds[0];
    for (double bound : bounds) {
        if (bound < least)
            least = bound;
        if (bound > greatest)
            greatest = bound;
    }
    out->from = least;
    out->to = greatest;
    return 1;
}
