/*
 * Carries work to and from the GUI thread and keeps user input from the windows during a wait.
 * RunOnGui brings a call to the GUI thread; RunAwayFromGui moves one off it while a local event
 * loop keeps the windows painting; PaintPump delivers pending paints at once. The waits and the
 * pump share InputBlocker, an application-wide event filter that works for as long as its scope
 * lasts.
 */
#include "platform/ui/GuiThread.h"

#include "platform/ui/BlockedCloses.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::ui {
namespace {

// Used both to filter events on delivery and to remove posted ones, so a type left out here passes
// both.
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

// Without an allowed widget nothing counts as inside, and all listed input is dropped. Input
// reaches the native window before any widget, so the allowed widget's window must pass as well;
// siblings in it are still stopped when the event goes on to them.
bool Inside(const QWidget* allowed, const QObject* target) {
    if (!allowed)
        return false;
    if (const auto* widget = qobject_cast<const QWidget*>(target))
        return widget == allowed || allowed->isAncestorOf(widget);
    if (const auto* window = qobject_cast<const QWindow*>(target))
        return allowed->window()->windowHandle() == window;
    return false;
}

} // namespace

bool IsGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application the caller counts as the GUI thread, so RunOnGui calls directly and
    // never posts to a null object.
    return !app || QThread::currentThread() == app->thread();
}

void RunOnGui(std::function<void()> fn, bool blocking) {
    if (IsGuiThread()) {
        fn();
        return;
    }
    // A blocking call returns after fn has run, so the GUI thread must be processing events; a
    // queued one returns at once, so fn must not refer to the caller's locals.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn),
                              blocking ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

WaitCursor::WaitCursor() {
    // Override cursors stack, so nested waits each undo their own.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

InputBlocker::InputBlocker(QWidget* allowed) : m_allowed(allowed) {
    // The waits that drop input hold closes too, those of blocked windows included.
    CatchBlockedCloses();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void RunAwayFromGui(const std::function<void()>& work) {
    if (!QCoreApplication::instance() || !IsGuiThread()) {
        work();
        return;
    }
    WaitCursor wait;
    InputBlocker blocker;
    CloseHold hold;
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&] {
            work();
            // Queued, so that work finishing before exec() starts still ends the loop: the quit
            // waits until the loop runs.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // No thread could be started, so the work runs here, with cursor and blocker still in
        // place.
        work();
        return;
    }
    loop.exec();
    // The worker refers to the loop and to work, so it must have ended before this function
    // returns.
    worker.join();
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

void PaintPump::RunInWait(QWidget* window) {
    QPointer<QWidget> guard(window);
    {
        InputBlocker blocker;
        CloseHold hold;
        // The window system keeps the input made since the last loop until a loop reads it.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    }
    // A null window is a valid request for all windows; this catches one that was deleted while
    // events ran.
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
        // Posted events are kept by receiver, so each descendant is cleared as well as the window.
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
        // Sends the pending update requests now instead of leaving them to the next loop.
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateLater);
        return;
    }
    // A null receiver stands for every object.
    for (QEvent::Type type : kInputEvents)
        QCoreApplication::removePostedEvents(nullptr, type);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

} // namespace platform::ui
