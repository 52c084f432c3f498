#pragma once

#include "core/ThreadHandOver.h"

#include <QEvent>

#include <cstdint>

class QObject;

// A private window message as a posted event: its number and its two parameters.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam);
    ~PostedMessageEvent() override;
    static QEvent::Type EventType();
    // Queues the event for the receiver's thread. Qt's event queue hands it over under a lock
    // of its own, which the thread sanitizer cannot see: the hand-over is announced to it here
    // and taken in the accessors and the destructor.
    static void Post(QObject* receiver, PostedMessageEvent* event);

    uint32_t message() const {
        Received();
        return m_message;
    }
    uintptr_t wParam() const {
        Received();
        return m_wParam;
    }
    intptr_t lParam() const {
        Received();
        return m_lParam;
    }

protected:
    void Received() const { ThreadHandOverAcquire(this); }

private:
    uint32_t m_message;
    uintptr_t m_wParam;
    intptr_t m_lParam;
};

// Queues the message for the receiver's thread; callable from any thread.
void PostMessageTo(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam);
