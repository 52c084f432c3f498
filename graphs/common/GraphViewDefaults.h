#pragma once

#include "platform/ui/WinTypes.h"

class GraphView;

// The display options of a cell's graph view with the program-wide graph settings as their
// fallback: each getter takes the view (null allowed) and answers the view's own value when it
// is valid, else the setting, read from the program settings at every call.

// "Grid", 1..4 (1 none, 2 horizontal, 3 vertical, 4 both).
int GetGridType(const GraphView* view);
// "BandViewType", 1..3.
int GetBandViewType(const GraphView* view);
// "LimitViewType", 1..3.
int GetLimitViewType(const GraphView* view);
// The limit view shows the limits: as bands (1) or lines (3); 2 is off.
inline bool LimitViewShowsLimits(int limitView) {
    return limitView == 1 || limitView == 3;
}
// "SpecAxeTypeX" and "SpecAxeTypeY", 1..4, with the density graphs' axis settings as fallback.
int GetDensityAxisXType(const GraphView* view);
int GetDensityAxisYType(const GraphView* view);
// The same two members with the spectrum axis settings as fallback.
int GetAxisXType(const GraphView* view);
int GetAxisYType(const GraphView* view);
// "WaterfallAxeZ", 1..3 (1 date and time, 2 and 3 numeric).
int GetWaterfallZAxisKind(const GraphView* view);
// "WaterfallAngle" in degrees, 0..90.
double GetWaterfallAngle(const GraphView* view);
// "WaterfallOverlap" in percent, 0..100.
double GetWaterfallOverlap(const GraphView* view);
// "SpecYdBRange" in dB, anything below INT_MAX.
int GetAxisYDecibelRange(const GraphView* view);

// The snapped legend place of the view's "LegendPos" (the setting when 0) as horizontal and
// vertical alignments (1 left/top, 2 centre, 3 right/bottom); (0, 0), a freely placed legend,
// for any other code or a null view.
void GetLegendAnchor(const GraphView* view, int& horizontal, int& vertical);
// Stores the code of the alignments (1 for any pair outside 1..3) in the view's "LegendPos";
// nothing without a view.
void SetLegendPosCode(int horizontal, int vertical, GraphView* view);

// The waterfall angle and graph height in percent set by a point dragged in the area: 1, or 0
// for an empty area (outputs untouched).
int GetWaterfallGeometryFromPoint(const platform::ui::RECT& area, platform::ui::POINT point, double& angle,
                                  double& heightPercent);

namespace graphview {
// Clockwise from the top to counter-clockwise from the right and back: 450 - a brought into
// 0..360, so that 90 gives 360.
double ConvertClockAngle(double degrees);
} // namespace graphview

// Names other parts of the program use.
inline int GetGridMode(const GraphView* view) {
    return GetGridType(view);
}
inline int GetLimitView(const GraphView* view) {
    return GetLimitViewType(view);
}
inline void GetDensityAxisTypes(const GraphView* view, int& x, int& y) {
    x = GetDensityAxisXType(view);
    y = GetDensityAxisYType(view);
}
inline int GetWaterfallAxeZ(const GraphView* view) {
    return GetWaterfallZAxisKind(view);
}
inline void GetLegendAlignment(const GraphView* view, int& horizontal, int& vertical) {
    GetLegendAnchor(view, horizontal, vertical);
}
inline void StoreLegendPosition(int horizontal, int vertical, GraphView* view) {
    SetLegendPosCode(horizontal, vertical, view);
}
inline int ComputeWaterfallAngleOverlap(const platform::ui::RECT& area, platform::ui::POINT point,
                                        double& angle, double& heightPercent) {
    return GetWaterfallGeometryFromPoint(area, point, angle, heightPercent);
}
