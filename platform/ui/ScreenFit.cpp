#include "platform/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform::ui {

QRect FitRectIntoArea(const QRect& rect, const QRect& area) {
    QRect fitted = rect;
    fitted.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
    fitted.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
    fitted.setWidth(std::min(fitted.width(), area.width()));
    fitted.setHeight(std::min(fitted.height(), area.height()));
    return fitted;
}

void KeepFrameOnScreen(QWidget* window) {
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    // The platform window knows its frame before it is shown; the widget only after.
    QMargins margins;
    if (const QWindow* handle = window->windowHandle())
        margins = handle->frameMargins();
    const QRect frame = window->geometry().marginsAdded(margins);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect fitted = FitRectIntoArea(frame, screen->availableGeometry());
    if (fitted != frame)
        window->setGeometry(fitted.marginsRemoved(margins));
}

} // namespace platform::ui
