#include "core/gui/KeyState.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QObject>

#include <atomic>

namespace {

std::atomic<bool> g_ctrl{false};
std::atomic<bool> g_shift{false};
std::atomic<bool> g_oem3{false};
std::atomic<bool> g_leftShift{false};
std::atomic<bool> g_rightShift{false};
// Set while a tracker is installed on the current application object.
std::atomic<bool> g_installed{false};

bool IsOem3Key(int key) {
    return key == Qt::Key_QuoteLeft || key == Qt::Key_AsciiTilde;
}

// The X11 keysyms of the two Shift keys.
constexpr quint32 kKeysymShiftLeft = 0xffe1;
constexpr quint32 kKeysymShiftRight = 0xffe2;

void ClearAll() {
    g_ctrl = g_shift = g_oem3 = false;
    g_leftShift = g_rightShift = false;
}

// Shift seen in the modifiers of a mouse event or another key's event: when it is up both
// sides are; when it is down and no side is known, it counts as the left one.
void FollowShiftModifier(bool shift) {
    if (!shift)
        g_leftShift = g_rightShift = false;
    else if (!g_leftShift && !g_rightShift)
        g_leftShift = true;
}

class KeyStateTracker : public QObject {
public:
    using QObject::QObject;
    ~KeyStateTracker() override {
        ClearAll();
        g_installed = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            OnKey(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel: {
            // Modifiers pressed or released while another program had the keyboard.
            const Qt::KeyboardModifiers mods = static_cast<QInputEvent*>(event)->modifiers();
            g_ctrl = mods.testFlag(Qt::ControlModifier);
            g_shift = mods.testFlag(Qt::ShiftModifier);
            FollowShiftModifier(g_shift);
            break;
        }
        case QEvent::ApplicationDeactivate:
            // Releases go to the program that now has the keyboard.
            ClearAll();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void OnKey(const QKeyEvent* key) {
        const bool down = key->type() == QEvent::KeyPress;
        // A modifier's own event may or may not carry it in modifiers(): the key decides.
        g_ctrl = key->key() == Qt::Key_Control ? down : key->modifiers().testFlag(Qt::ControlModifier);
        g_shift = key->key() == Qt::Key_Shift ? down : key->modifiers().testFlag(Qt::ShiftModifier);
        if (key->key() == Qt::Key_Shift) {
            const quint32 keysym = key->nativeVirtualKey();
            if (keysym == kKeysymShiftRight)
                g_rightShift = down;
            else if (keysym == kKeysymShiftLeft)
                g_leftShift = down;
            else if (down)
                g_leftShift = true; // no keysym: any Shift is the left one
            else
                g_leftShift = g_rightShift = false;
        } else {
            FollowShiftModifier(g_shift);
        }
        if (IsOem3Key(key->key()) && !key->isAutoRepeat())
            g_oem3 = down;
    }
};

void InstallKeyStateTracker() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || g_installed.exchange(true))
        return;
    // The tracker lives and filters in the GUI thread.
    QMetaObject::invokeMethod(
        app, [app] { app->installEventFilter(new KeyStateTracker(app)); }, Qt::AutoConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallKeyStateTracker)

bool IsCtrlKeyDown() {
    InstallKeyStateTracker();
    return g_ctrl;
}

bool IsShiftKeyDown() {
    InstallKeyStateTracker();
    return g_shift;
}

bool IsOem3KeyDown() {
    InstallKeyStateTracker();
    return g_oem3;
}

bool IsLeftShiftKeyDown() {
    InstallKeyStateTracker();
    return g_leftShift;
}
