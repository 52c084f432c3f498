#pragma once

#include <QByteArray>
#include <QRect>

class QWidget;

namespace platform::ui {

// The rectangle moved into the area, then shrunk to it where it is still larger.
QRect FitRectIntoArea(const QRect& rect, const QRect& area);

// Keeps a top-level window's frame, its decoration included as far as the platform window
// knows it, inside the available geometry of the screen it lies on; a maximised or
// full-screen window is left as it is.
void KeepFrameOnScreen(QWidget* window);

// Whether a placement written by QWidget::saveGeometry is that of a maximised window. Qt's own
// restore refuses a placement from a screen of quite another width, and with it the state.
bool SavedGeometryIsMaximized(const QByteArray& geometry);

} // namespace platform::ui
