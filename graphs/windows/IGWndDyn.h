#pragma once

#include "core/k220/PhysicalUnit.h"

// A graph window of spectra whose cursor another window can take over: it gives its cursor
// position and sideband spacing in the unit the taking window shows.
class IGWndDyn {
public:
    virtual ~IGWndDyn() = default;
    // The cursor position and spacing converted from the window's frequency unit into the
    // unit; 0 when the cursor mode has no position, the window's unit is undefined or a
    // conversion fails.
    virtual int GetCursorInUnit(double* position, double* spacing, const k220::PhysicalUnit& unit) = 0;
};
