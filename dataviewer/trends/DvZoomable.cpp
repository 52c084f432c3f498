/*
 * Zooms by moving the start of the time axis under the optional data lock, and asks for the
 * repaint once the lock is free.
 */
#include "dataviewer/trends/DvZoomable.h"

#include "controls/Scale.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

void DVZoomableTimeAxis::MoveStart(int direction) {
    {
        std::mutex* lock = ZoomDataLock();
        std::unique_lock<std::mutex> guard;
        if (lock)
            guard = std::unique_lock<std::mutex>(*lock);
        CScale& axis = ZoomTimeAxis();
        const double span = std::fabs(axis.to - axis.from);
        // With from 0 and to 100, direction -1 moves the start to 5 and 1 moves it to -5.
        axis.from = std::min(axis.to, axis.to - (span + direction * 0.05 * span));
    }
    if (QWidget* w = ZoomWindow())
        w->update();
}

void DVZoomableTimeAxis::ResetZoom() {
    ZoomUpdateData(true);
    if (QWidget* w = ZoomWindow())
        w->update();
}
