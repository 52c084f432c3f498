#pragma once

#include <cstdint>

// The zoom and cursor window over a sampled axis: the allowed index range, the visible part of
// it and a cursor, with the axis itself (count, step, start: abscissa = start + index x step).
namespace k220 {

struct SampleWindow {
    int32_t firstVisible = 0;
    int32_t lastVisible = 0;
    int32_t rangeFirst = 0; // lowest allowed index
    int32_t rangeLast = 0;  // highest allowed index
    int32_t count = 0;
    double step = 0.0;
    double start = 0.0;
    int32_t cursor = 0;
    int32_t width = -1;
    int32_t spare = 0;

    // A new axis: the allowed range becomes the whole axis; the cursor and width keep their
    // abscissa and span across a change of step or start. Returns the cursor.
    int32_t SetAxis(int32_t newCount, double newStep, double newStart);
    // The allowed range [low, high], limited to the axis and never inverted.
    void SetLimits(int32_t low, int32_t high);
    // Moves the visible range and the cursor inside the allowed range. Returns the cursor.
    int32_t Clamp();
};

// The same record under the name of the signal code.
using SignalRange = SampleWindow;

inline void SetIndexRange(SignalRange& range, int32_t low, int32_t high) {
    range.SetLimits(low, high);
}

} // namespace k220
