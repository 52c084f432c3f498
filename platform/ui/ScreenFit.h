#pragma once

#include <QByteArray>
#include <QRect>

#include <optional>

class QWidget;

namespace platform::ui {

// The rectangle moved into the area, then shrunk to it where it is still larger.
QRect FitRectIntoArea(const QRect& rect, const QRect& area);

// Places a top-level window itself, so that no window manager puts it where it likes: its
// frame centred over `over` (the work area of the window's screen when empty), then kept
// inside the work area of the screen that holds `over`, shrunk where it is larger.
void CentreInWorkArea(QWidget* window, const QRect& over = QRect());

// Keeps a top-level window's frame, its decoration included as far as the platform window
// knows it, inside the available geometry of the screen it lies on; a maximised or
// full-screen window is left as it is. A shown window whose decoration is not known yet is
// fitted again once its window manager has framed it (within a few seconds).
void KeepFrameOnScreen(QWidget* window);

// What a placement written by QWidget::saveGeometry holds of the window's normal state.
struct SavedGeometry {
    QRect normal;
    bool maximized = false;
};
std::optional<SavedGeometry> ReadSavedGeometry(const QByteArray& geometry);

// Whether a placement written by QWidget::saveGeometry is that of a maximised window. Qt's own
// restore refuses a placement from a screen of quite another width, and with it the state.
bool SavedGeometryIsMaximized(const QByteArray& geometry);

} // namespace platform::ui
