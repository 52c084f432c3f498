#include "platform/ui/ScreenFit.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

namespace {

QMargins FrameMargins(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle())
        return handle->frameMargins();
    return {};
}

} // namespace

void CentreInWorkArea(QWidget* window, const QRect& over) {
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    QScreen* screen = over.isValid() ? QGuiApplication::screenAt(over.center()) : nullptr;
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = FrameMargins(window);
    QRect frame(QPoint(), window->size().grownBy(margins));
    frame.moveCenter((over.isValid() ? over : area).center());
    const QRect fitted = FitRectIntoArea(frame, area);
    if (fitted.size() != frame.size())
        window->resize(fitted.size().shrunkBy(margins));
    // A top-level window's position is that of its frame.
    window->move(fitted.topLeft());
}

namespace {

void FitFrameIntoScreen(QWidget* window, const QMargins& margins) {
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

// A window manager frames a window only after it is shown: until then the platform window
// knows no decoration, and a window as high as the screen gets its title bar above the
// screen's top. The watcher fits the frame again once the decoration is known, within a bound
// (a screen without a manager never frames it).
class FrameWatcher : public QObject {
public:
    static constexpr int kFrameWaitMs = 5000;
    explicit FrameWatcher(QWidget* window) : QObject(window), m_Window(window) {
        setObjectName(QStringLiteral("FrameWatcher"));
        window->installEventFilter(this);
        QTimer::singleShot(kFrameWaitMs, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        const QMargins margins = m_Window ? FrameMargins(m_Window) : QMargins();
        if (!m_Window || margins.isNull() || m_Done)
            return false;
        m_Done = true;
        if (!m_Window->isMaximized() && !m_Window->isFullScreen())
            FitFrameIntoScreen(m_Window, margins);
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_Window;
    bool m_Done = false;
};

} // namespace

void KeepFrameOnScreen(QWidget* window) {
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    // The platform window knows its frame before it is shown; the widget only after.
    const QMargins margins = FrameMargins(window);
    FitFrameIntoScreen(window, margins);
    if (margins.isNull() && window->isVisible() &&
        !window->findChild<QObject*>(QStringLiteral("FrameWatcher"), Qt::FindDirectChildrenOnly))
        new FrameWatcher(window);
}

std::optional<SavedGeometry> ReadSavedGeometry(const QByteArray& geometry) {
    // The layout QWidget::saveGeometry has written since its first version: magic number,
    // version, frame and normal rectangles, screen number, then the maximised flag.
    constexpr quint32 kMagic = 0x1D9D0CB;
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    qint32 screen = 0;
    quint8 maximized = 0;
    stream >> magic >> major >> minor;
    if (magic != kMagic || major < 1)
        return std::nullopt;
    stream >> frame >> normal >> screen >> maximized;
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    return SavedGeometry{normal, maximized != 0};
}

bool SavedGeometryIsMaximized(const QByteArray& geometry) {
    const std::optional<SavedGeometry> saved = ReadSavedGeometry(geometry);
    return saved && saved->maximized;
}

} // namespace platform::ui
