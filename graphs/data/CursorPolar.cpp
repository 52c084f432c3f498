/*
 * Picks and draws the cursors of plots in the plane. A pick turns the mouse point into the key of
 * the provider's nearest point and stores that key as the position. Drawing asks the provider for
 * the point at the stored key again, so a cursor holds no coordinates and follows the data and the
 * transforms as they are at that moment. The dynamic cursor adds an arrow that shows which way the
 * curve runs, and the static one can draw lines across the whole rectangle for one point or for
 * both ends of a range.
 */
#include "graphs/data/CursorPolar.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "graphs/data/CursorMath.h"
#include "graphs/data/ProviderPolar.h"

#include <cmath>
#include <vector>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;
using namespace cursor_math;

namespace {

// Compared with the distance from the start sample, not with the path length along the curve.
constexpr int kDirectionDistance = 10; // pixels ahead of the cursor's point
constexpr int kDirectionSearch = 100;  // points looked at
constexpr int kArrowLength = 30;

// Pixel limits each coordinate to 1e9 either way, so the difference of two pixels stays within 2e9
// and still fits a 32-bit int. The direction code relies on this when it subtracts before
// converting to double.
POINT PixelOf(const ITransform* x, const ITransform* y, double px, double py) {
    return {Pixel(x, px), Pixel(y, py)};
}

// A trend point is plotted with z across and y up; its x is the key and takes no part in the
// pixel.
POINT PlottedPixel(const ITransform* x, const ITransform* y, const NTrendPoint& point) {
    return PixelOf(x, y, point.z, point.y);
}

// An empty rectangle is refused like a null argument, so the drawing methods return false before
// they use the dc.
bool DrawArgumentsOk(Dc* dc, const void* provider, const ITransform* x, const ITransform* y,
                     const RECT* rect) {
    return dc && provider && x && y && rect && rect->Width() > 0 && rect->Height() > 0;
}

// The pixel of the provider's point at the key; false when it has none.
bool PointPixelAtKey(IProviderPolarData* provider, const ITransform* x, const ITransform* y, double key,
                     POINT& p) {
    std::pair<double, double> zy{0, 0};
    if (!provider->GetPointAtTime(key, zy))
        return false;
    p = PixelOf(x, y, zy.first, zy.second);
    return true;
}

// The cross marker at the cursor's point.
void DrawCursorCross(Dc* dc, POINT at) {
    DrawMarkerShape(dc, 1, at, 8, g_GraphStyleSet.clrLabelFont, g_GraphStyleSet.clrCursor, 1.0f);
}

// The point whose key is the position, else the one with the nearest key (the first on a
// tie); -1 without points.
int StartIndexByKey(const std::vector<NTrendPoint>& points, double position) {
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double distance = std::abs(points[i].x - position);
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
        // An exact hit cannot be beaten, so the scan stops. Otherwise the strict comparison above
        // keeps the earlier point: keys 10 and 20 with position 15 give index 0.
        if (distance == 0)
            break;
    }
    return best;
}

} // namespace

// Finds the sample under the position, then walks forward until a sample lies far enough away on
// screen. Measuring in pixels keeps the direction steady where neighbouring samples fall on almost
// the same pixel. False means that no start sample could be determined.
bool ICursorPolar::FindDirectionPoint(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                                      double position, std::pair<double, double>& out) {
    if (!provider || !x || !y)
        return false;
    std::vector<NTrendPoint> points;
    int start = -1;
    if (auto* orbit = dynamic_cast<IProviderOrbit*>(provider)) {
        double interval = 0;
        // Written as a negated comparison so that an interval that is not a number is refused
        // along with zero and negative ones.
        if (!orbit->GetSampleInterval(interval) || !(interval > 0))
            return false;
        if (!orbit->GetOrbitPoints(points, nullptr) || points.empty())
            return false;
        // Orbit samples are evenly spaced, so the index is computed instead of searched: interval
        // 0.5 and position 3.2 give 6.4, hence sample 6. A position outside the data is held to
        // the first or last sample, and ClampToInt turns a NaN into 0.
        const double index = std::trunc(position / interval);
        start = ClampToInt(std::clamp(index, 0.0, double(points.size() - 1)));
    } else {
        // Here the points carry their own keys, so the start is found by comparing them with the
        // position.
        auto* polar = dynamic_cast<IProviderPolar*>(provider);
        if (!polar || !polar->GetOrbitPoints(points, nullptr))
            return false;
        start = StartIndexByKey(points, position);
    }
    const int n = int(points.size());
    // Catches the -1 that StartIndexByKey gives for an empty list.
    if (start < 0 || start >= n)
        return false;
    const POINT s = PlottedPixel(x, y, points[size_t(start)]);
    for (int i = 0; i < kDirectionSearch; ++i) {
        const int j = start + i + 1;
        // The curve is not treated as closed: from the last sample there is nothing ahead, and out
        // keeps the caller's value.
        if (j >= n)
            break;
        const POINT q = PlottedPixel(x, y, points[size_t(j)]);
        const double dx = q.x - s.x;
        const double dy = q.y - s.y;
        // Offsets of 6 and 8 pixels give a distance of 10 and are accepted; 9.9 is cut to 9 and
        // the walk goes on.
        if (int(std::sqrt(dx * dx + dy * dy)) >= kDirectionDistance) {
            out = {points[size_t(j)].z, points[size_t(j)].y};
            return true;
        }
    }
    return true;
}

// --- dynamic ---------------------------------------------------------------------------

void CCursorDynPolar::PickNearest(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                                  const CScale* keyRange, const RECT*, POINT point) {
    if (!provider || !x || !y || m_Mode != kCursorSingle)
        return;
    // The mouse is converted to plot values first, so nearness is judged in the units of the axes.
    // The static cursor compares pixels instead.
    double key = 0;
    if (provider->FindNearestByValue(keyRange, x->InverseTransform(point.x), y->InverseTransform(point.y),
                                     key))
        SetPosition(key, true);
}

int CCursorDynPolar::PreparePick() {
    // The grab applies only while the button is down in single mode, but the drag state is reset
    // in every case.
    if (m_pressed && m_Mode == kCursorSingle)
        m_Grabbed = 0;
    m_dragState = 0;
    return 0;
}

bool CCursorDynPolar::Draw(Dc* dc, IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                           const RECT* rect) {
    if (!DrawArgumentsOk(dc, provider, x, y, rect))
        return false;
    // Nothing to draw in the other modes counts as success; false is kept for bad arguments or a
    // position without a point.
    if (m_Mode != kCursorSingle)
        return true;
    std::pair<double, double> at{0, 0};
    if (!provider->GetPointAtTime(m_Position, at))
        return false;
    const POINT p = PixelOf(x, y, at.first, at.second);
    double cx = 0, cy = 0;
    provider->GetCentre(cx, cy);
    // The line and the arrow come before the cross, so that the marker stays on top of both.
    DrawLineWithColor(dc, PixelOf(x, y, cx, cy), p, g_GraphStyleSet.clrCursor);
    // Without a sample far enough ahead the search leaves the cursor's own point: no arrow.
    std::pair<double, double> ahead = at;
    if (HasDirection() && FindDirectionPoint(provider, x, y, m_Position, ahead)) {
        const POINT q = PixelOf(x, y, ahead.first, ahead.second);
        // On the cursor's own pixel the direction is unknown: no arrow.
        if (q != p) {
            const double dx = q.x - p.x;
            const double dy = q.y - p.y;
            // Scales the offset to the fixed arrow length whatever the sample's distance: offsets
            // 6 and 8 give 30 / 10 = 3, so the tip lies 18 and 24 pixels away. The test above
            // keeps the divisor from being zero.
            const double w = kArrowLength / std::sqrt(dx * dx + dy * dy);
            const POINT tip{ClampToInt(Whole(p.x + dx * w)), ClampToInt(Whole(p.y + dy * w))};
            DrawArrow(dc, 35.0f, 7, p, tip, &g_GraphStyleSet.penCursor.Get());
        }
    }
    DrawCursorCross(dc, p);
    return true;
}

// --- static ----------------------------------------------------------------------------

void CCursorStatPolar::PickNearest(IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                                   const CScale* keyRange, const RECT*, POINT point) {
    if (!provider || !x || !y || m_Mode != kCursorSingle)
        return;
    double key = 0;
    // The providers only read the transforms.
    if (provider->FindNearestOnScreen(keyRange, const_cast<ITransform*>(x), const_cast<ITransform*>(y),
                                      point.x, point.y, key))
        SetPosition(key, true);
}

bool CCursorStatPolar::Draw(Dc* dc, IProviderPolarData* provider, const ITransform* x, const ITransform* y,
                            const RECT* rect) {
    if (!DrawArgumentsOk(dc, provider, x, y, rect))
        return false;
    if (m_Mode != kCursorSingle)
        return true;
    POINT p;
    if (!PointPixelAtKey(provider, x, y, m_Position, p))
        return false;
    // The line starts at the plot's origin, where the dynamic cursor starts at the centre its
    // provider reports.
    DrawLineWithColor(dc, PixelOf(x, y, 0, 0), p, g_GraphStyleSet.clrCursor);
    DrawCursorCross(dc, p);
    return true;
}

bool CCursorStatPolar::DrawRangeLines(Dc* dc, IProviderPolarData* provider, const ITransform* x,
                                      const ITransform* y, const RECT* rect) {
    // Unlike Draw, a mode without lines gives false here.
    if (!DrawArgumentsOk(dc, provider, x, y, rect) || (m_Mode != kCursorSingle && m_Mode != kCursorDeltaRms))
        return false;
    NTrendPoint point{};
    if (!provider->FindPointAtTime(m_Position, point))
        return false;
    const QPen pen = MakeGdiPen(PS_SOLID, 1, g_GraphStyleSet.clrCursor);
    const auto crossing = [&](const NTrendPoint& at) {
        DrawHorizontalLine(dc, *rect, Pixel(y, at.y), &pen);
        DrawVerticalLine(dc, *rect, Pixel(x, at.z), &pen);
    };
    if (point.IsPair()) {
        // Both values of a pair share one vertical line at the mean z, with a horizontal line and
        // a marker for each y.
        const int xv = Pixel(x, point.GetZPart(NTrendPoint::kMeanPart));
        const int y1 = Pixel(y, point.GetYPart(NTrendPoint::kFirstPart));
        const int y2 = Pixel(y, point.GetYPart(NTrendPoint::kSecondPart));
        DrawHorizontalLine(dc, *rect, y1, &pen);
        DrawHorizontalLine(dc, *rect, y2, &pen);
        DrawVerticalLine(dc, *rect, xv, &pen);
        for (int yv : {y1, y2})
            DrawMarkerShape(dc, 2, {xv, yv}, 8, g_GraphStyleSet.clrCursor, g_GraphStyleSet.clrBackground,
                            1.0f);
    } else {
        crossing(point);
    }
    // In this mode the position is one end of the range and m_RangeEnd holds the key of the other.
    if (m_Mode == kCursorDeltaRms) {
        NTrendPoint end{};
        if (!provider->FindPointAtTime(m_RangeEnd, end))
            return false;
        crossing(end);
    }
    return true;
}
