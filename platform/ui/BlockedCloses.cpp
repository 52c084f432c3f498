/*
 * Catches X11 close requests for windows blocked by a modal one while CloseHold is active, and
 * carries them out later. The native event filter recognises the request and keeps its window in a
 * list. A timer then polls until the hold has ended, closes the modal windows one a tick and
 * finally the kept windows. The first kept window also asks for the waits to be cut, and that
 * request is withdrawn before the kept windows are closed.
 */
#include "platform/ui/BlockedCloses.h"

#include "platform/CloseHold.h"
#include "platform/ProcessEnd.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::ui {
namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    // The zero asks the server to create the atom if it is missing. The call waits for the reply,
    // which the caller must free; freeing null is harmless.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class BlockedCloseCatcher final : public QObject, public QAbstractNativeEventFilter {
public:
    BlockedCloseCatcher(xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : m_protocols(protocols), m_deleteWindow(deleteWindow) {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { CarryOut(); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (!CloseHold::Active() || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client, as a window manager's close
        // request is. It is masked off: 161 becomes 33, the client message type.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // WM_PROTOCOLS also carries messages other than a close; the first data word tells them
        // apart.
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_deleteWindow)
            return false;
        QWidget* window = TopLevelOf(client->window);
        QWidget* modal = QApplication::activeModalWidget();
        // With no modal window, or when the modal window itself is being closed, Qt handles the
        // request as usual.
        if (!window || !modal || modal->window() == window)
            return false;
        Keep(window);
        return true;
    }

private:
    static QWidget* TopLevelOf(xcb_window_t id) {
        // A widget without a window handle has no native window to match, so it is passed over.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() && widget->windowHandle()->winId() == WId(id))
                return widget;
        return nullptr;
    }

    void Keep(QWidget* window) {
        // Repeated clicks on the close button keep the window once.
        for (const QPointer<QWidget>& kept : m_windows)
            if (kept == window)
                return;
        m_windows.emplace_back(window);
        if (!m_cut) {
            m_cut = true;
            AskWaitsCut();
        }
        m_timer.start();
    }

    // Once the wait is over: the modal windows first, one at a time, then the kept windows.
    void CarryOut() {
        if (CloseHold::Active())
            return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            // One modal window a tick, so that control returns to the event loop between two
            // closes and a nested dialog loop can end.
            return;
        }
        m_timer.stop();
        if (m_cut) {
            m_cut = false;
            EndWaitsCut();
        }
        // The list is emptied first, since closing a window may run code that keeps another one.
        // Windows deleted or hidden meanwhile are skipped.
        for (const QPointer<QWidget>& window : std::exchange(m_windows, {}))
            if (window && window->isVisible())
                window->close();
    }

    const xcb_atom_t m_protocols;
    const xcb_atom_t m_deleteWindow;
    std::vector<QPointer<QWidget>> m_windows;
    // Pairs each AskWaitsCut with one EndWaitsCut, however many windows are kept in between.
    bool m_cut = false;
    QTimer m_timer;
};

} // namespace

void CatchBlockedCloses() {
    static bool installed = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (installed || !app)
        return;
    // Set only once an application exists, so a call made too early does not use up the one
    // installation.
    installed = true;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    auto* catcher = new BlockedCloseCatcher(InternAtom(connection, "WM_PROTOCOLS"),
                                            InternAtom(connection, "WM_DELETE_WINDOW"));
    catcher->setParent(app);
    app->installNativeEventFilter(catcher);
}

} // namespace platform::ui
