#pragma once

#include "platform/CloseHold.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// Handing work to the GUI thread, and the input rules of long operations on it.
namespace platform::ui {

// True on the GUI thread, and without an application.
bool IsGuiThread();

// Runs the function on the GUI thread: at once when called there, otherwise queued, and
// with blocking the caller waits until it has run. Without an application it runs at once.
void RunOnGui(std::function<void()> fn, bool blocking);

// Runs the work on a thread of its own while the GUI thread waits for it in a loop that paints
// and answers the window system, drops the user's input and holds closes (CloseHold): a wait for
// a peer keeps the windows alive. The work touches no widget and ends within a bound of its own.
// Off the GUI thread, or without an application, it runs at once.
void RunAwayFromGui(const std::function<void()>& work);

// The wait cursor while the object lives; nested objects keep it until the outermost ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// While it lives, mouse and key input to every window but the allowed one (and its
// children) is dropped. Without an allowed window all input is dropped. It drops only what a
// loop delivers: a loop run with ExcludeUserInputEvents holds the input back past its end.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* allowed = nullptr);
    ~InputBlocker() override;

    static bool IsUserInput(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_allowed;
};

using platform::CloseHold;

// Runs the pending paint work and drops the queued mouse and key input, of the window and
// its children (null: of every window); other queued work stays queued.
class PaintPump {
public:
    static void Run(QWidget* window = nullptr);
    // Run for a wait of the GUI thread: first the input the window system holds for every
    // window is read, for the blocker to drop, or it would be handed on once the wait is over.
    // Posted work runs then as in a loop, closes and deletes of windows held (CloseHold);
    // timers and socket notifiers wait.
    static void RunInWait(QWidget* window = nullptr);
};

inline void PumpPaintMessages(QWidget* window = nullptr) {
    PaintPump::Run(window);
}

} // namespace platform::ui
