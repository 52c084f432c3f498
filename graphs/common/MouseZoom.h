#pragma once

#include "controls/Scale.h"
#include "graphs/common/GraphGeometry.h"

#include <climits>

class CAreaGraph;
class ITransform;
class QBrush;
class QPen;

namespace platform::ui {
class Dc;
}

// The painters' mouse zoom and pan: the drag states they keep, the zoom band drawn during a
// left-button drag, how the released drag becomes new scale ranges, and the middle-button pan.
// The areas are those of the painter's layout: the whole graph, the X-axis strip below the
// plot, the Y-axis strip left of it, the plot and the axis corner below the Y-axis strip.

// A left-button drag: start and current end, every coordinate INT_MIN when there is none.
struct ZoomDragState {
    platform::ui::POINT start{INT_MIN, INT_MIN};
    platform::ui::POINT end{INT_MIN, INT_MIN};
};

// A middle-button pan: the scales at its start, the start point ((-1, -1) when none), the mode
// (1 X only, 2 Y only, 3 both, 0 none) and whether it is under way.
struct PanDragState {
    CScale xStart{0, 0};
    CScale yStart{0, 0};
    platform::ui::POINT start{-1, -1};
    int panMode = 0;
    int active = 0;
};

// Shorter drags zoom nothing.
constexpr int kMinZoomDragPixels = 15;

// The layout's rectangles as RECTs; the adjusted variant stretches the X-axis strip to the
// plot's right edge and the Y-axis strip up to the plot's top.
struct PainterAreas {
    platform::ui::RECT all;
    platform::ui::RECT axisX;
    platform::ui::RECT axisY;
    platform::ui::RECT plot;
    platform::ui::RECT corner;
};
PainterAreas GetPainterAreas(const CAreaGraph& layout, bool adjusted);

inline void SetRectUnset(ZoomDragState* state) {
    if (state)
        *state = ZoomDragState{};
}

// Shifts the start ranges by the pixels dragged, through the transforms; the X range only
// for a transform that is what its type says. False without an argument, for a start scale
// whose span is not above 0 or a negative start point.
bool PanScalesByDrag(const PanDragState* state, platform::ui::POINT current, const ITransform* transformX,
                     const ITransform* transformY, CScale* x, CScale* y);

// The band of the drag: a filled strip when it started on an axis strip, a filled rectangle
// in the plot, an outline (the second zoom pen) for a drag towards the upper left. Null brush
// and pen take the graph style set's zoom ones. The trim, when given, replaces the plot's top
// and right. 1 when something was drawn; the context is left as it was found.
int DrawZoomBand(const ZoomDragState* state, platform::ui::Dc* dc, const QBrush* brush, const QPen* pen,
                 const CAreaGraph* layout, const platform::ui::RECT* trim);

// Clamps the new end by where the drag started and stores it as the drag's end.
void ConstrainDragEnd(ZoomDragState* state, platform::ui::POINT* end, const CAreaGraph* layout);

// The released drag as new ranges: 1 when it was taken (autoFit 1 when a drag towards the
// upper left of the plot switched both scales to fitting), 0 otherwise. The drag is cleared
// unless keepDrag.
int ZoomByDragRect(ZoomDragState* state, const ITransform* transformX, const ITransform* transformY,
                   const CAreaGraph* layout, CScale* x, CScale* y, int* autoFit, int adjustedAreas,
                   int keepDrag);
// The same on the normal areas, always clearing; after an axis zoom the other scale's span
// becomes a tenth of the zoomed one's about its own centre.
int ZoomPolarByDragRect(ZoomDragState* state, const ITransform* transformX, const ITransform* transformY,
                        const CAreaGraph* layout, CScale* x, CScale* y, int* autoFit);

// Records the start of a pan and its mode by the area under the point; 1, or 0 without a
// scale, point or layout (state untouched).
int BeginPanDrag(PanDragState* state, const CScale* x, const CScale* y, const platform::ui::POINT* start,
                 const CAreaGraph* layout);
// Resets the ranges, the start and the active flag; the mode stays.
void EndPanDrag(PanDragState* state);

// The span becomes the nice value above span x 1.1 x 1.1, about the same centre.
void WidenScaleToNiceSpan(CScale* scale);

// Names other parts of the program use.
inline int ApplyDragZoom(ZoomDragState* state, const ITransform* transformX, const ITransform* transformY,
                         const CAreaGraph* layout, CScale* x, CScale* y, int* autoFit, int waterfall,
                         int keepDrag) {
    return ZoomByDragRect(state, transformX, transformY, layout, x, y, autoFit, waterfall, keepDrag);
}
inline int ApplyDragZoomPolar(ZoomDragState* state, const ITransform* transformX,
                              const ITransform* transformY, const CAreaGraph* layout, CScale* x, CScale* y,
                              int* autoFit) {
    return ZoomPolarByDragRect(state, transformX, transformY, layout, x, y, autoFit);
}
inline void ClearDragRectangle(ZoomDragState* state) {
    SetRectUnset(state);
}
inline int IsDragRectangleSet(const ZoomDragState* state) {
    return state ? IsPointSet(state->start) : 0;
}
inline void UpdateDragRectangle(ZoomDragState* state, platform::ui::POINT* end, const CAreaGraph* layout) {
    ConstrainDragEnd(state, end, layout);
}
inline int DrawDragRectangle(const ZoomDragState* state, platform::ui::Dc* dc, const QBrush* brush,
                             const QPen* pen, const CAreaGraph* layout, const platform::ui::RECT* trim) {
    return DrawZoomBand(state, dc, brush, pen, layout, trim);
}
inline int StartPan(PanDragState* state, const CScale* x, const CScale* y, const platform::ui::POINT* start,
                    const CAreaGraph* layout) {
    return BeginPanDrag(state, x, y, start, layout);
}
inline void EndPan(PanDragState* state) {
    EndPanDrag(state);
}
inline bool PanRangesByDrag(const PanDragState* state, platform::ui::POINT current,
                            const ITransform* transformX, const ITransform* transformY, CScale* x,
                            CScale* y) {
    return PanScalesByDrag(state, current, transformX, transformY, x, y);
}
