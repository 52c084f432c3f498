/*
 * Makes two scales use the same units per pixel over a plot rectangle by widening one of them
 * about its center.
 */
#include "controls/Scale.h"

#include "platform/ui/WinTypes.h"

#include <cmath>

void CScale::FitAspect(CScale* x, CScale* y, const platform::ui::RECT* plot) {
    if (!x || !y || !plot)
        return;
    const double w = plot->right - plot->left;
    const double h = plot->bottom - plot->top;
    const double ySpan = y->GetSpan();
    if (w <= 0 || h <= 0 || !(ySpan > 0))
        return;
    const double xSpan = x->GetSpan();
    if (std::fabs(w / h - xSpan / ySpan) < 1e-6)
        return;
    // Widen, never narrow: the range that would have to shrink keeps its span.
    const double wantedY = xSpan * h / w;
    // A plot of 200 by 100 with spans 10 and 4 wants 5 for y, so y grows.
    if (wantedY >= ySpan)
        y->SetSpanKeepCenter(wantedY);
    else
        x->SetSpanKeepCenter(ySpan * w / h);
}
