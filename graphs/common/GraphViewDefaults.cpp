/*
 * Resolves a graph view's display options against the program-wide settings and converts legend
 * and waterfall positions between their stored and geometric forms. Most getters are one call of
 * ViewOr, which differs only in the member, the valid range and the setting to fall back on. The
 * two legend functions use tables that are inverse to each other and must be changed together.
 */
#include "graphs/common/GraphViewDefaults.h"

#include "core/NumericUtils.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A value outside low..high counts as not set: a Grid of 0 or 5 yields the setting. The fallback
// itself is returned without a range check.
int ViewOr(const GraphView* view, int GraphView::*member, int low, int high, int fallback) {
    if (view) {
        const int value = view->*member;
        if (value >= low && value <= high)
            return value;
    }
    return fallback;
}

// The member's type selects this overload. A NaN fails both comparisons and so yields the fallback
// too.
double ViewOr(const GraphView* view, double GraphView::*member, double low, double high, double fallback) {
    if (view) {
        const double value = view->*member;
        if (value >= low && value <= high)
            return value;
    }
    return fallback;
}

} // namespace

int GetGridType(const GraphView* view) {
    return ViewOr(view, &GraphView::Grid, 1, 4, g_UserGlobalSettings.Grid);
}

int GetBandViewType(const GraphView* view) {
    return ViewOr(view, &GraphView::BandViewType, 1, 3, g_UserGlobalSettings.BandViewType);
}

int GetLimitViewType(const GraphView* view) {
    return ViewOr(view, &GraphView::LimitViewType, 1, 3, g_UserGlobalSettings.LimitView);
}

int GetDensityAxisXType(const GraphView* view) {
    return ViewOr(view, &GraphView::SpecAxeTypeX, 1, 4, g_UserGlobalSettings.DensityAxeTypeX);
}

int GetDensityAxisYType(const GraphView* view) {
    return ViewOr(view, &GraphView::SpecAxeTypeY, 1, 4, g_UserGlobalSettings.DensityAxeTypeY);
}

int GetAxisXType(const GraphView* view) {
    return ViewOr(view, &GraphView::SpecAxeTypeX, 1, 4, g_UserGlobalSettings.SpecTpAxeTypeX);
}

int GetAxisYType(const GraphView* view) {
    return ViewOr(view, &GraphView::SpecAxeTypeY, 1, 4, g_UserGlobalSettings.SpecTpAxeTypeY);
}

int GetWaterfallZAxisKind(const GraphView* view) {
    // SortMeasBy is returned as it is, so its values have to share the numbering of WaterfallAxeZ.
    return ViewOr(view, &GraphView::WaterfallAxeZ, 1, 3, g_UserGlobalSettings.SortMeasBy);
}

double GetWaterfallAngle(const GraphView* view) {
    return ViewOr(view, &GraphView::WaterfallAngle, 0.0, 90.0, g_UserGlobalSettings.WaterfallAngle);
}

double GetWaterfallOverlap(const GraphView* view) {
    return ViewOr(view, &GraphView::WaterfallOverlap, 0.0, 100.0, g_UserGlobalSettings.WaterfallOverlap);
}

int GetAxisYDecibelRange(const GraphView* view) {
    // INT_MAX is the one value that selects the setting; zero and negative ranges are taken from
    // the view.
    return ViewOr(view, &GraphView::SpecYdBRange, INT_MIN, INT_MAX - 1, g_UserGlobalSettings.DecibelRange);
}

void GetLegendAnchor(const GraphView* view, int& horizontal, int& vertical) {
    horizontal = 0;
    vertical = 0;
    if (!view)
        return;
    const int code = view->LegendPos != 0 ? view->LegendPos : g_UserGlobalSettings.LegendAlign;
    // Codes 2..10, clockwise from the upper left corner, then the centre.
    static const int kAnchors[9][2] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3},
                                       {2, 3}, {1, 3}, {1, 2}, {2, 2}};
    // Code 6, for example, reads entry 4, {3, 3}, the lower right corner; SetLegendPosCode turns 3
    // and 3 back into 6.
    if (code >= 2 && code <= 10) {
        horizontal = kAnchors[code - 2][0];
        vertical = kAnchors[code - 2][1];
    }
}

void SetLegendPosCode(int horizontal, int vertical, GraphView* view) {
    if (!view)
        return;
    static const int kCodes[3][3] = {{2, 3, 4}, {9, 10, 5}, {8, 7, 6}}; // [v - 1][h - 1]
    if (horizontal >= 1 && horizontal <= 3 && vertical >= 1 && vertical <= 3)
        view->LegendPos = kCodes[vertical - 1][horizontal - 1];
    else
        view->LegendPos = 1;
}

int GetWaterfallGeometryFromPoint(const platform::ui::RECT& area, platform::ui::POINT point, double& angle,
                                  double& heightPercent) {
    if (area.right <= area.left || area.bottom <= area.top)
        return 0;
    // Clamping keeps the height within 0..100 and dx from going negative; the check above
    // guarantees the ordered bounds that std::clamp requires.
    const int y = std::clamp(point.y, area.top, area.bottom);
    const int x = std::clamp(point.x, area.left, area.right);
    // Measured from the top edge in whole percent, as the division is an integer one: 100 of 300
    // pixels give 33.
    heightPercent = double((y - area.top) * 100 / (area.bottom - area.top));
    const int dx = x - area.left;
    // The angle at the lower left corner between the bottom edge and the point: 100 pixels right
    // and 100 up give 45 degrees. On the left edge dx is 0, and 90 is set without dividing.
    angle = dx > 0 ? std::atan(double(area.bottom - y) / dx) * 180.0 / M_PI : 90.0;
    if (heightPercent >= 100 && angle <= 0)
        angle = 90;
    return 1;
}

namespace graphview {

// The inner call limits the difference to 90..450, which the outer one brings back into range. A
// clock angle of 180 gives 270, and 270 gives 180 again.
double ConvertClockAngle(double degrees) {
    return NormalizeAngle360Keeping360(450 - NormalizeAngle360Keeping360(degrees));
}

} // namespace graphview
