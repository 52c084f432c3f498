#include "platform/ui/GuiThread.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace platform::ui {
namespace {

constexpr QEvent::Type kInputEvents[] = {
    QEvent::MouseButtonPress,
    QEvent::MouseButtonRelease,
    QEvent::MouseButtonDblClick,
    QEvent::MouseMove,
    QEvent::KeyPress,
    QEvent::KeyRelease,
    QEvent::Wheel,
    QEvent::ContextMenu,
    QEvent::TouchBegin,
    QEvent::TouchUpdate,
    QEvent::TouchEnd,
    QEvent::TabletPress,
    QEvent::TabletRelease,
    QEvent::TabletMove,
    QEvent::ShortcutOverride,
    QEvent::NonClientAreaMouseButtonPress,
    QEvent::NonClientAreaMouseButtonRelease,
    QEvent::NonClientAreaMouseButtonDblClick,
};

bool Inside(const QWidget* allowed, const QObject* target) {
    if (!allowed)
        return false;
    if (const auto* widget = qobject_cast<const QWidget*>(target))
        return widget == allowed || allowed->isAncestorOf(widget);
    if (const auto* window = qobject_cast<const QWindow*>(target))
        return allowed->window()->windowHandle() == window;
    return false;
}

// The closes held during a wait, carried out when this object's deferred delete comes: that is
// only once control is back in the loop the wait was called from.
class HeldCloses final : public QObject {
public:
    explicit HeldCloses(std::vector<QPointer<QObject>> targets) : m_targets(std::move(targets)) {
        Pending().push_back(this);
    }
    ~HeldCloses() override { std::erase(Pending(), this); }

    // A window asked to close more than once during waits is closed once.
    static bool IsPending(QObject* target) {
        for (const HeldCloses* held : Pending())
            if (std::find(held->m_targets.begin(), held->m_targets.end(), target) != held->m_targets.end())
                return true;
        return false;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete) {
            // Closing one window may close or delete the others.
            for (const QPointer<QObject>& target : std::exchange(m_targets, {})) {
                if (auto* window = qobject_cast<QWindow*>(target.data()); window && window->isVisible())
                    window->close();
                else if (auto* widget = qobject_cast<QWidget*>(target.data()); widget && widget->isVisible())
                    widget->close();
            }
        }
        return QObject::event(event);
    }

private:
    static std::vector<HeldCloses*>& Pending() {
        static std::vector<HeldCloses*> pending;
        return pending;
    }

    std::vector<QPointer<QObject>> m_targets;
};

void Remember(std::vector<QPointer<QObject>>& list, QObject* object) {
    if (std::find(list.begin(), list.end(), object) == list.end())
        list.emplace_back(object);
}

} // namespace

bool IsGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnGui(std::function<void()> fn, bool blocking) {
    if (IsGuiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn),
                              blocking ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

InputBlocker::InputBlocker(QWidget* allowed) : m_allowed(allowed) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool InputBlocker::IsUserInput(const QEvent* event) {
    for (QEvent::Type type : kInputEvents)
        if (event->type() == type)
            return true;
    return false;
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    return IsUserInput(event) && !Inside(m_allowed, watched);
}

CloseHold::CloseHold() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

CloseHold::~CloseHold() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // Posted from the waiting code's own level, these wait for the return to its loop.
    for (const QPointer<QObject>& object : m_deletes)
        if (object)
            object->deleteLater();
    std::erase_if(m_closes, [](const QPointer<QObject>& target) {
        return !target || HeldCloses::IsPending(target.data());
    });
    if (m_closes.empty())
        return;
    (new HeldCloses(std::move(m_closes)))->deleteLater();
}

bool CloseHold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && (watched->isWidgetType() || watched->isWindowType())) {
        event->ignore();
        Remember(m_closes, watched);
        return true;
    }
    if (event->type() == QEvent::DeferredDelete &&
        (watched->isWidgetType() || dynamic_cast<HeldCloses*>(watched))) {
        Remember(m_deletes, watched);
        return true;
    }
    return false;
}

void PaintPump::RunInWait(QWidget* window) {
    QPointer<QWidget> guard(window);
    {
        InputBlocker blocker;
        CloseHold hold;
        // The window system keeps the input made since the last loop until a loop reads it.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    }
    if (window && !guard)
        return;
    Run(window);
}

void PaintPump::Run(QWidget* window) {
    // Input still arriving while the paint work runs is dropped as well.
    InputBlocker blocker;
    if (window) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets)
            for (QEvent::Type type : kInputEvents)
                QCoreApplication::removePostedEvents(widget, type);
        QPointer<QWidget> top = window->window();
        // A window that was never exposed cannot paint, and its first expose only arrives
        // through the event loop: let the loop run once, input still dropped.
        if (QWindow* handle = top->windowHandle(); handle && top->isVisible() && !handle->isExposed()) {
            CloseHold hold;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::ExcludeSocketNotifiers);
        }
        if (!top)
            return;
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateLater);
        return;
    }
    for (QEvent::Type type : kInputEvents)
        QCoreApplication::removePostedEvents(nullptr, type);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

} // namespace platform::ui
