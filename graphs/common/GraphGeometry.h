#pragma once

#include "platform/ui/WinTypes.h"

#include <climits>
#include <cmath>

// Small rectangle, point and vector helpers of the painters' mouse handling and layouts.
// INT_MIN in a coordinate marks it as not set.

// A point or vector of two doubles.
struct DoublePair {
    double x = 0;
    double y = 0;
};

// A rectangle as left, top, width and height.
struct RectXYWH {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline void SetDoublePair(DoublePair& pair, double x, double y) {
    pair.x = x;
    pair.y = y;
}
inline void ClearDoublePair(DoublePair& pair) {
    pair = DoublePair{};
}
inline DoublePair SubtractPoints(const DoublePair& a, const DoublePair& b) {
    return {a.x - b.x, a.y - b.y};
}
inline double VectorLength(const DoublePair& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
// The direction from a to b in degrees, atan2 of the differences (pixels: y grows downwards).
inline double AngleDegrees(const DoublePair& a, const DoublePair& b) {
    return std::atan2(b.y - a.y, b.x - a.x) * 57.29577951308232;
}
inline RectXYWH RectToXYWH(const platform::ui::RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// right - left + 1 and bottom - top + 1; 0 for a null rectangle.
inline int GetRectWidthInclusive(const platform::ui::RECT* r) {
    return r ? r->right - r->left + 1 : 0;
}
inline int GetRectHeightInclusive(const platform::ui::RECT* r) {
    return r ? r->bottom - r->top + 1 : 0;
}
// 1 when the point lies in the rectangle with all four edges included; 0 otherwise or when
// either is null.
inline int IsPointInRectInclusive(const platform::ui::RECT* r, const platform::ui::POINT* p) {
    if (!r || !p)
        return 0;
    return p->x >= r->left && p->x <= r->right && p->y >= r->top && p->y <= r->bottom ? 1 : 0;
}
inline void SetRectUnset(platform::ui::RECT* r) {
    if (r)
        *r = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
}
inline int IsPointSet(const platform::ui::POINT& p) {
    return p.x != INT_MIN && p.y != INT_MIN ? 1 : 0;
}

// Names other parts of the program use.
inline RectXYWH RectToBox(const platform::ui::RECT& r) {
    return RectToXYWH(r);
}
inline double PointAngleDeg(const DoublePair& a, const DoublePair& b) {
    return AngleDegrees(a, b);
}
inline int PointInRectInclusive(const platform::ui::RECT* r, const platform::ui::POINT* p) {
    return IsPointInRectInclusive(r, p);
}
inline void Vec2Set(DoublePair& pair, double x, double y) {
    SetDoublePair(pair, x, y);
}
inline DoublePair Vec2Sub(const DoublePair& a, const DoublePair& b) {
    return SubtractPoints(a, b);
}
inline double Vec2Length(const DoublePair& v) {
    return VectorLength(v);
}
inline void Vec2Clear(DoublePair& pair) {
    ClearDoublePair(pair);
}
