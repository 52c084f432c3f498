#pragma once

#include <cstdint>

// The tick walk of a date or time axis: the axis code chooses the step and the first tick and
// advances; this record holds where it stands. It owns nothing and copies freely.
struct TimeTickStepper {
    // Whole years and whole months; any other kind steps by stepMs.
    static constexpr int32_t kYears = 0;
    static constexpr int32_t kMonths = 1;

    double currentTick = 0; // program time, ms since 2000-01-01 00:00 local time
    double stepMs = 1.0;
    int32_t stepKind = 6;
    int32_t multiple = 1; // years or months per step
};
