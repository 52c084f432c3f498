#pragma once

// The monotonic clock moved on by what a test adds, so that a mouse press is held long (a drag,
// not a short click) without waiting for it.
#include "core/TickSource.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace heldpress_test {

inline std::atomic<uint64_t>& AddedMs() {
    static std::atomic<uint64_t> added{0};
    return added;
}
inline uint64_t HeldPressTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + AddedMs().load();
}
// The clock as the painters read it while the object lives.
class HeldPressClock {
public:
    HeldPressClock() { SetTickSource(&HeldPressTicks); }
    ~HeldPressClock() { SetTickSource(nullptr); }
    HeldPressClock(const HeldPressClock&) = delete;
    HeldPressClock& operator=(const HeldPressClock&) = delete;
    // The button held for half a second more than it was.
    void HoldLong() { AddedMs() += 500; }
};

// A mouse move to a point of the widget, with the buttons held.
inline void MoveMouse(QWidget* widget, QPoint to, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}
// The mouse over from, pressed, moved to to and let go there half a second after the press;
// idle runs after the press (a painter takes moves once the update the press asked for is
// drawn) and after the release.
inline void DragHeld(QWidget* widget, QPoint from, QPoint to, HeldPressClock& clock,
                     const std::function<void()>& idle) {
    MoveMouse(widget, from, Qt::NoButton);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    idle();
    MoveMouse(widget, to, Qt::LeftButton);
    clock.HoldLong();
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    idle();
}

} // namespace heldpress_test
