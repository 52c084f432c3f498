#pragma once

#include <cstdint>

// An optional lower and upper bound; the HTML reports keep only the records inside.
struct ValueRange {
    int32_t reserved = 0; // not used by the range test
    int32_t useMin = 0;
    double min = 0.0;
    int32_t useMax = 0;
    double max = 0.0;
    void* owner = nullptr; // not used by the range test

    // Inside every bound that is used (bounds included); a NaN fails any used bound.
    bool Contains(double x) const {
        if (useMin && !(x >= min))
            return false;
        if (useMax && !(x <= max))
            return false;
        return true;
    }
};
