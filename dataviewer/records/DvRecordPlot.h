#pragma once

#include "controls/Scale.h"
#include "platform/ColorRef.h"
#include "platform/ui/WinTypes.h"

#include <QString>

namespace platform::ui {
class Dc;
}
class CFont;
class DVIGraph;

// One curve of a record widget over a value axis and a horizontal axis (time or frequency),
// as the spectrum and the time-signal widgets draw it, in full and in compact form.
struct DvRecordPlot {
    const double* values = nullptr;
    int count = 0;
    double step = 0;  // horizontal distance of two values
    double start = 0; // horizontal place of the first value
    CScale valueRange{0, 1};
    CScale xRange{0, 1};
    double time = 0; // the record's time, program time
    QString caption; // the value scale's caption (full form)
    QString description;
    bool legend = false; // the description box, even for an empty description
    // The record time above the plot's top right, beside the value scale's caption, where that
    // row has room: a curve that fills the plot's height (a waveform) would run through it.
    bool timeAbove = false;
    int gridWidth = 1;
};

// The styles of the widget the plot is drawn for.
struct DvRecordPlotStyle {
    COLORREF color = 0;
    COLORREF background = 0xFFFFFF;
    COLORREF plotBackground = 0xFFFFFF;
    COLORREF plotColor = 0;
    COLORREF gridColor = 0xC8C8C8;
    int lineSize = 1;
    int borderSize = 0;
    int gridLineSize = 1;
    bool grid = true;
    const CFont* font = nullptr;
};
DvRecordPlotStyle DvReadRecordPlotStyle(const DVIGraph& graph);

// Where the full graph put its description's box (empty at the plot's corner when it drew none)
// and the record time.
struct DvRecordPlotPlaces {
    platform::ui::RECT legend{};
    platform::ui::RECT time{};
};

// The full graph: value labels at the left, the horizontal labels below (in two lines with
// the flag), grid, curve, scales, description and the record time at the plot's top right,
// below the description's box when the two would meet. False when the area leaves no room
// for the layout.
bool DvDrawRecordPlot(platform::ui::Dc* dc, const platform::ui::RECT& area, const DvRecordPlot& plot,
                      const DvRecordPlotStyle& style, bool twoLineStrip,
                      DvRecordPlotPlaces* placed = nullptr);

// The compact graph: value ticks at a fixed step, the curve in the plot colour, the value and
// horizontal unit texts and the record's date and time inside the plot. False when the labels
// cannot be measured.
bool DvDrawCompactRecordPlot(platform::ui::Dc* dc, const platform::ui::RECT& area, const DvRecordPlot& plot,
                             const DvRecordPlotStyle& style, double valueStep, const QString& valueText,
                             const QString& xUnitText);

// The state text boxed on the area's centre for a state other than OK; for OK without values
// the common "No Data" text wrapped in the area.
void DvDrawStateOrNoData(platform::ui::Dc* dc, const platform::ui::RECT& area, const DvRecordPlotStyle& style,
                         int state, bool hasValues);
