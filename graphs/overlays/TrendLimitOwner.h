#pragma once

#include <cstdint>

class CDataCell;

namespace platform::ui {
class WndBase;
}

// The single-cell trend provider that owns a limit overlay: it writes the overlay's thresholds
// and severity ids into its cell's only active limit pack.
class ITrendLimitOwner {
public:
    virtual ~ITrendLimitOwner() = default;
    // 0 when the cell has not exactly one active pack or the pack's level count differs.
    virtual int StoreTrendLimits() = 0;
    // The cell whose limits the trend shows; null for none.
    virtual CDataCell* GetCell() const = 0;
};

// The N-trend series that owns a limit overlay: it writes the overlay's thresholds and severity
// ids into its cell's only active limit pack. The window is the one the release came from;
// force is 1 for a limit set by value, 0 after a drag. cellId gets the id of the cell written
// to (0 or less for none).
class INTrendLimitSource {
public:
    virtual ~INTrendLimitSource() = default;
    virtual int StoreNTrendLimits(platform::ui::WndBase* window, int force, int32_t* cellId) = 0;
};
